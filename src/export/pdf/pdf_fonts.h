#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

#include "export/pdf/pdf_font.h"

class TfrxPDFObjectWriter;
class TfrxPDFSecurity;

// The fonts of one document in order of first use. Every page names all
// fonts used so far, so one list serves the pages and the document; a
// font's top-level object number is reserved at the end of the first page
// that uses it and the font objects are written after the last page.
class TfrxPDFFonts {
 public:
  void Clear() { FFonts.clear(); }
  int Count() const { return int(FFonts.size()); }
  TfrxPDFFont& Font(int Index) { return *FFonts.at(std::size_t(Index)); }

  // The index of the document font with Font's face name and style,
  // created on first use. Size and colour do not matter.
  int Lookup(const TFont& Font);
  // Reserves the top-level number of every font that has none yet.
  void ReserveReferences(TfrxPDFObjectWriter& File);
  // "/Font << /F0 n 0 R ... >>" for a page's resources.
  QByteArray PageResources() const;
  // The objects of every font; streams are encrypted when Security is set.
  void Write(TfrxPDFObjectWriter& File, bool Embedded, bool Compressed, const TfrxPDFSecurity* Security);

 private:
  void WriteFont(TfrxPDFObjectWriter& File, TfrxPDFFont& Font, bool Embedded, bool Compressed,
                 const TfrxPDFSecurity* Security);

  std::vector<std::unique_ptr<TfrxPDFFont>> FFonts;
};
