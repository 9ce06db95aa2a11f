#pragma once

#include <memory>
#include <string>

#include "export/layout/table_export.h"

// How the texts of CSV and plain text become bytes: the system's ANSI code
// page (Windows-1252), its OEM code page (850), or UTF-8.
enum TfrxTextEncoding { teANSI, teOEM, teUTF8 };

// Base of the exports that write each page's texts as 8-bit text (CSV and
// plain text): one layout matrix per export holding one page at a time,
// with wrapped texts and no pictures; the output opened at Start and
// committed at Finish.
class TfrxTextGridExport : public TfrxTableExport {
 public:
  using TfrxTableExport::TfrxTableExport;
  ~TfrxTextGridExport() override;

  TfrxTextEncoding Encoding = teANSI;
  // A UTF-8 file starts with a byte order mark, which some spreadsheet
  // programs need to recognise UTF-8.
  bool UTF8BOM = false;
  // The older switch for the OEM code page, kept as a view of Encoding:
  // on means OEM; off turns OEM back into ANSI and leaves UTF-8 as it is.
  bool OEMCodepage() const { return Encoding == teOEM; }
  void SetOEMCodepage(bool Value);
  bool OpenAfterExport = false;

  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void Finish() override;

 protected:
  TfrxIEMatrix& Matrix() const { return *FMatrix; }
  // A text in the target encoding.
  std::string Encode(const QString& Text) const;
  void Write(const std::string& Bytes);
};
