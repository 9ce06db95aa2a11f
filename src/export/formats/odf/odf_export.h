#pragma once

#include <QImage>
#include <QString>

#include "export/layout/sheet_setup.h"
#include "export/layout/table_export.h"
#include "platform/print_settings.h"

struct TfrxExportFormat;

// The OpenDocument exports: every exported page laid out by the layout
// matrix as one table (a column per grid column, a row per grid row, a cell
// per grid cell with spans), cell styles made from the matrix styles,
// pictures as image files inside the package, and empty rows that force page
// breaks. The document is built as a folder of files (content, styles,
// meta data, manifest, media type, pictures, thumbnail) in a private
// temporary folder, packed into a zip package and written to the target,
// which is replaced only when the whole package was written. The folder is
// removed afterwards, also after a failure.
//
// The two filters differ in their document type: a spreadsheet (.ods) or a
// text document (.odt) holding the table.
class TfrxODFExport : public TfrxTableExport {
 public:
  ~TfrxODFExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Pictures are written as metafiles (".emf"); otherwise as bitmaps
  // (".bmp").
  bool ExportEMF = true;
  // Kept with the settings; the document is the same either way.
  bool ExportStyles = true;
  // A page-break row where each exported page ends.
  bool ExportPageBreaks = true;
  bool OpenAfterExport = false;
  // Objects closer than half a pixel share a column or row; 10 pixels when
  // false.
  bool Wysiwyg = true;
  // Let the page background into the layout.
  bool Background = true;
  // The initial creator of the document's meta data.
  QString Creator = QStringLiteral("Folioforge");
  // Keep grid rows without objects (false also drops page breaks).
  bool EmptyLines = true;

  // "spreadsheet" or "text".
  const QString& ExportType() const { return FExportType; }

  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

 protected:
  // Type: the document type; Ext: the default extension with its dot;
  // Desc: the save dialog's file type.
  TfrxODFExport(const char* Type, const char* Ext, const char* Desc);

 private:
  class TDocumentWriter;

  void SetType(const char* Type, const char* Ext, const char* Desc);

  QString FExportType;
  bool FFirstPage = true;
  int FPageCount = 0;
  // The first exported page: its size in pixels, margins in millimetres.
  double FPageWidth = 0, FPageHeight = 0;
  TfrxSheetSetup FSheetSetup;
  // The first page drawn at a fifth of its size.
  QImage FThumbnail;
};

// The spreadsheet ("Hoja de Cálculo OpenOffice", .ods).
class TfrxODSExport : public TfrxODFExport {
 public:
  TfrxODSExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("ods"); }
};

// The text document ("Texto OpenOffice", .odt).
class TfrxODTExport : public TfrxODFExport {
 public:
  TfrxODTExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("odt"); }
};

// Lets the command line make the filters by their short names "ods" and
// "odt".

// A cell text as an element value: a final CR LF removed, & " < > as
// entities, line feeds dropped (carriage returns stay).
QString frxODFCellText(const QString& Text);

// The format as the window and the command line offer it (odf_registration.cpp).
TfrxExportFormat frxODTExportFormat();
TfrxExportFormat frxODSExportFormat();
