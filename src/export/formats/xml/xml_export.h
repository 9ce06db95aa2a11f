#pragma once

#include <QByteArray>
#include <QString>

#include "export/layout/sheet_setup.h"
#include "export/layout/table_export.h"
#include "platform/print_settings.h"
#include "platform/property_builder.h"

struct TfrxExportFormat;

// When the XML spreadsheet starts a new worksheet.
enum TfrxSplitToSheet { ssNotSplit, ssRPages, ssPrintOnPrev, ssRowsCount };

template <>
const TEnumInfo& EnumInfoOf<TfrxSplitToSheet>();

// The XML spreadsheet export: the pages laid out by the layout matrix and
// written as one worksheet table (or several) of the spreadsheet XML
// dialect, with a style per matrix style, merged cells, page breaks and
// numbers. Pictures are not written.
class TfrxXMLExport : public TfrxTableExport {
 public:
  TfrxXMLExport();
  ~TfrxXMLExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool ExportStyles = true;
  bool ExportPageBreaks = true;
  bool OpenExcelAfterExport = false;
  // Objects closer than half a pixel share a column; 10 pixels when false.
  bool Wysiwyg = true;
  bool Background = true;
  QString Creator = QStringLiteral("Folioforge");
  // False removes empty rows and writes no page breaks.
  bool EmptyLines = true;
  // Rows per worksheet; setting it also sets Split.
  int RowsCount() const { return FRowsCount; }
  void SetRowsCount(int Value);
  TfrxSplitToSheet Split = ssNotSplit;

  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("xml"); }
  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

 private:
  class TWorkbookWriter;

  int FRowsCount = 0;
  bool FFirstPage = true;
  // The first page's margins (millimetres) and orientation, for every sheet.
  TfrxSheetSetup FSheetSetup;
};

// Lets the command line make the filter by its short name "xml".

// Text escaped for the spreadsheet XML: & " < > as entities, a CR LF pair
// as "&#10;", other line feeds dropped, and the digits that directly follow
// a line break as character references.
QString frxXmlText(const QString& Text);

// The spreadsheet number format of a display format string such as "%2.2f".
QString frxNumberFormatOf(const QString& Format);

// The format as the window and the command line offer it (xml_registration.cpp).
TfrxExportFormat frxXMLExportFormat();
