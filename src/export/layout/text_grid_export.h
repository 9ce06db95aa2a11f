#pragma once

#include <memory>
#include <string>

#include "export/layout/table_export.h"

// Base of the exports that write each page's texts as 8-bit text (CSV and
// plain text): one layout matrix per export holding one page at a time,
// with wrapped texts and no pictures; the output opened at Start and
// committed at Finish.
class TfrxTextGridExport : public TfrxTableExport {
 public:
  using TfrxTableExport::TfrxTableExport;
  ~TfrxTextGridExport() override;

  // Texts in the system's OEM code page instead of its ANSI one.
  bool OEMCodepage = false;
  bool OpenAfterExport = false;

  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void Finish() override;

 protected:
  TfrxIEMatrix& Matrix() const { return *FMatrix; }
  // A text in the target code page.
  std::string Encode(const QString& Text) const;
  void Write(const std::string& Bytes);
};
