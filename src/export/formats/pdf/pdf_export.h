#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "export/core/export_filter.h"
#include "export/formats/pdf/pdf_security.h"

struct TfrxExportFormat;

class TfrxCustomOutline;
class TfrxPDFFonts;
class TfrxPDFObjectWriter;
class TfrxPDFPageWriter;

// The PDF export filter. The file is written in one pass: each page's
// annotations, content stream and page object as the page ends, then the
// fonts, the page tree, the document information, the outline, the catalog
// and the cross-reference table.
class TfrxPDFExport : public TfrxCustomExportFilter {
 public:
  TfrxPDFExport();
  ~TfrxPDFExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool Compressed = true;
  bool EmbeddedFonts = false;
  // Replaces EmbeddedFonts for a protected document.
  bool EmbedFontsIfProtected = true;
  bool OpenAfterExport = false;
  bool PrintOptimized = false;
  bool Outline = true;
  bool Background = false;
  bool HTMLTags = true;
  // Empty: the report's name, else the name of the file written without
  // its extension.
  QString Title;
  QString Author = QStringLiteral("Folioforge");
  QString Subject = QStringLiteral("Folioforge PDF export");
  QString Keywords;
  QString Creator;
  QString Producer;
  // Written to the file only as the security values derived from them;
  // characters outside the system code page do not survive.
  QString UserPassword;
  QString OwnerPassword;
  bool HideToolbar = false;
  bool HideMenubar = false;
  bool HideWindowUI = false;
  bool FitWindow = false;
  bool CenterWindow = false;
  bool PrintScaling = false;
  // Memos with markup become PDF text instead of pictures.
  bool RichTextAsText = false;
  // Barcodes as vector bars and text instead of pictures.
  bool BarcodesAsVectors = false;

  // Sum of TfrxPDFProtection flags; the permission value follows it.
  int ProtectionFlags() const { return FProtectionFlags; }
  void SetProtectionFlags(int Value);
  int PermissionValue() const { return FEncBits; }

  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("pdf"); }
  int ShowModal() override;
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

 private:
  struct TPdfPage {
    int ReportIndex = 0;
    double Height = 0;  // points
    int Number = 0;     // object number of the page object
  };
  struct TOutlineNode;

  void Clear();
  bool Protected() const { return FSecurity != nullptr; }
  // A text string of the document information or the outline in object Number.
  QByteArray TextString(const QString& Text, int Number) const;
  const TPdfPage* ExportedPage(int ReportIndex) const;
  // Everything after the last page: fonts, page tree, information,
  // outline, destinations, catalog, cross-reference table and trailer.
  void WriteDocumentEnd();
  void WriteInfo(int Number);
  int WriteOutline();
  void BuildOutline(TOutlineNode& Parent, const QStringList& Selection);
  void WriteOutlineNode(const TOutlineNode& Node);
  int WriteDestinations();
  void WriteCatalog(int Number, int OutlineRoot, int Destinations);

  int FProtectionFlags = ePrint | eModify | eCopy | eAnnot;
  int FEncBits = TfrxPDFSecurity::PermissionValue(ePrint | eModify | eCopy | eAnnot);

  // Working state of one export.
  std::unique_ptr<TfrxPDFObjectWriter> FFile;
  std::unique_ptr<TfrxPDFFonts> FFonts;
  std::unique_ptr<TfrxPDFPageWriter> FPageWriter;
  std::unique_ptr<TfrxPDFSecurity> FSecurity;
  std::vector<TPdfPage> FPages;
  std::map<int, std::size_t> FPageOfReportIndex;
  QByteArray FFileID;
  // The title this export writes: Title or what stands in for it.
  QString FTitle;
  bool FEmbedding = false;
  TfrxCustomOutline* FOutline = nullptr;
};

// The format as the window and the command line offer it (pdf_registration.cpp).
TfrxExportFormat frxPDFExportFormat();
