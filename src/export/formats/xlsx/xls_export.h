#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "export/layout/sheet_setup.h"
#include "export/layout/table_export.h"
#include "platform/print_settings.h"

struct TfrxExportFormat;
class TfrxExcel;

// The workbook export through spreadsheet automation: the pages are laid
// out by the layout matrix and the first worksheet of a new workbook of the
// "Excel.Application" automation server is filled with them, late bound:
// row heights, column widths, one named style per matrix style, values,
// merged cells, borders, number formats, pictures, page breaks; then the
// workbook is saved. The fast filling collects the values in one array and
// formats joined ranges; the slow one formats object by object.
class TfrxXLSExport : public TfrxTableExport {
 public:
  TfrxXLSExport();
  ~TfrxXLSExport() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Named cell styles and borders.
  bool ExportStyles = true;
  // Objects that are not text go in as pictures.
  bool ExportPictures = true;
  // The cells an object spans are merged.
  bool MergeCells = true;
  // Objects closer than half a pixel share a column; 10 pixels when false.
  bool Wysiwyg = true;
  // Every value is given with an apostrophe in front, so it stays a text.
  bool AsText = false;
  bool Background = true;
  bool FastExport = true;
  // A manual page break where each exported page ends.
  bool PageBreaks = true;
  // False removes grid rows without objects.
  bool EmptyLines = true;
  bool ExportEMF = true;
  bool OpenExcelAfterExport = false;

  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("xlsx"); }
  int ShowModal() override { return ShowFileDialog(); }
  bool Start() override;
  void StartPage(TfrxComponent& Page, int Index) override;
  void ExportObject(TfrxComponent& Obj) override;
  void FinishPage(TfrxComponent& Page, int Index) override;
  void Finish() override;

 private:
  class TSheetFiller;

  std::unique_ptr<TfrxExcel> FExcel;
  bool FFirstPage = true;
  // The first exported page's margins (millimetres) and orientation.
  TfrxSheetSetup FSheetSetup;
};

// Lets the command line make the filter by its short name "xlsx"; also
// registers the automation server it drives.

// --- the pieces of the filling, for the filter and its tests ---

// The address of the cell at a 1-based column and row ("AA7"); columns
// above 255 become 255.
QString frxXLSCellAddress(int Column, int Row);
// The address of the cells of a matrix rectangle (0-based x, y and spans):
// one cell, or first ":" last; a rectangle starting past column 255 starts
// at 255, and one reaching past it ends there.
QString frxXLSRangeAddress(int x, int y, int dx, int dy);
// Addresses joined by ";" into texts of at most 255 characters each.
QStringList frxXLSJoinRanges(const QStringList& Addresses);
// A numeric cell's text as the spreadsheet reads numbers: the thousands
// separator removed, the decimal separator made a point. The thousands
// separator is kept when it is the decimal separator itself.
QString frxXLSNumberValue(const QString& Text, const QString& Thousands, const QString& Decimal);
// The number format of a display format string ("%2.2n" -> "#,##0.00");
// empty when the format has none.
QString frxXLSNumberFormat(const QString& FormatStr);

// The format as the window and the command line offer it (xls_registration.cpp).
TfrxExportFormat frxXLSExportFormat();
