#pragma once

#include <QByteArray>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "export/formats/pdf/pdf_font.h"
#include "export/formats/pdf/pdf_simple_encodings.h"

class TfrxPDFObjectWriter;
class TfrxPDFSecurity;

// A piece of a text line shown with one PDF font: the font's resource name
// and the end of its codes, as hexadecimal text, in the line's code buffer
// (each run starts where the one before it ends).
struct TfrxPDFTextRun {
  const QByteArray* Name = nullptr;
  qsizetype End = 0;
};

// The fonts of one document in order of first use. Every page names all
// fonts used so far, so one list serves the pages and the document; a
// font's top-level object number is reserved at the end of the first page
// that uses it and the font objects are written after the last page.
//
// With embedded fonts every face is one composite font (Identity-H) that
// names glyphs by their indices in the embedded file. Without them a face
// is shown through simple TrueType fonts whose one-byte codes stand for
// characters (the Windows encoding, and further fonts with glyph names for
// characters beyond it), so that readers draw the glyphs from their own
// copy of the face; only text that needs the shaper's glyphs (joined
// scripts, ligatures, marks) or a symbolic face goes to a composite font
// with an embedded subset of the face, as glyph indices mean nothing
// without the font program.
class TfrxPDFFonts {
 public:
  explicit TfrxPDFFonts(bool Embedded = false) : FEmbedded(Embedded) {}
  void Clear() { FFaces.clear(); }
  int Count() const { return int(FFaces.size()); }
  TfrxPDFFont& Font(int Index) { return *FFaces.at(std::size_t(Index))->Font; }

  // The index of the document font with Font's face name and style,
  // created on first use. Size and colour do not matter.
  int Lookup(const TFont& Font);
  // The codes of Line in font Index, in visual order, appended to Hex as
  // hexadecimal text, and the runs of Hex that each PDF font shows. Runs
  // and Hex are emptied first.
  void Encode(int Index, const QString& Line, bool RTL, std::vector<TfrxPDFTextRun>& Runs, QByteArray& Hex);
  // Reserves the top-level number of every font that has none yet.
  void ReserveReferences(TfrxPDFObjectWriter& File);
  // "/Font << /F0 n 0 R ... >>" for a page's resources.
  QByteArray PageResources() const;
  // The objects of every font; streams are encrypted when Security is set.
  void Write(TfrxPDFObjectWriter& File, bool Compressed, const TfrxPDFSecurity* Security);

 private:
  // One PDF font of a face: the composite one, or a simple one showing
  // the codes of one slot of the face's simple encodings.
  struct TResource {
    QByteArray Name;
    int Reference = 0;
    int Slot = -1;  // -1: the composite font
  };
  struct TFace {
    std::unique_ptr<TfrxPDFFont> Font;
    TfrxPDFSimpleEncodings Simple;
    std::deque<TResource> Resources;  // in order of first use; runs point at the names
    std::vector<int> SlotResource;    // per slot: index in Resources, or -1
    int Composite = -1;               // index in Resources, or -1
  };
  int Resource(TFace& Face, int Slot);
  void WriteComposite(TfrxPDFObjectWriter& File, TFace& Face, const TResource& Resource, int Index, bool Compressed,
                      const TfrxPDFSecurity* Security);
  void WriteSimple(TfrxPDFObjectWriter& File, TFace& Face, bool Compressed, const TfrxPDFSecurity* Security);

  bool FEmbedded;
  std::vector<std::unique_ptr<TFace>> FFaces;
  std::u32string FCharacters;  // scratch of Encode
};
