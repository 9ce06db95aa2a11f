// The invoice's workbook as other programs read it: unzip checks the
// archive, openpyxl reads merged ranges, row heights, fonts, fills and
// pictures, LibreOffice converts it to CSV. What they read is compared with
// what the filter asked of the application (recorded in a first run).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <set>

#include "export/core/preview_pages_export.h"
#include "export/formats/xlsx/excel_automation.h"
#include "export/formats/xlsx/recording_automation.h"
#include "export/formats/xlsx/xls_export.h"
#include "objects/class_registration.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

#include "run_program.h"

namespace {

// Reads the workbook and LibreOffice's CSV of it; prints one JSON object.
const char* const kReader = R"(
import csv, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = {
  "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
  "heights": {str(r): d.height for r, d in sheet.row_dimensions.items() if d.height is not None},
  "bold": sorted(c.coordinate for row in sheet.iter_rows() for c in row if c.font is not None and c.font.b),
  "filled": {c.coordinate: c.fill.fgColor.rgb for row in sheet.iter_rows() for c in row
             if c.fill is not None and c.fill.fill_type == "solid"},
  "images": len(sheet._images),
  "csv": list(csv.reader(open(sys.argv[2], encoding="utf-8", newline=""), delimiter=";")),
}
print(json.dumps(out))
)";

class XlsInteropTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureFontDatabase();
    frxRegisterClasses();
  }
  // Exports the invoice through the application registered now.
  void ExportInvoice(const QString& FileName) {
    TfrxReport report;
    ASSERT_TRUE(report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true));
    report.EngineOptions.NewSilentMode = simReThrow;
    TfrxXLSExport filter;
    filter.FileName = FileName;
    filter.ShowDialog = filter.ShowProgress = false;
    ASSERT_TRUE(Export(report, &filter));
  }
  QTemporaryDir FDir;
};

TEST_F(XlsInteropTest, InvoiceWorkbookReadsBackAsTheFilterFilledIt) {
  std::shared_ptr<TAutomationLog> asked;
  {
    TRecordingExcel excel;
    ExportInvoice(FDir.filePath("recorded.xlsx"));
    asked = excel.Log;
  }
  frxRegisterExcelAutomation();
  const QString workbook = FDir.filePath("invoice.xlsx");
  ExportInvoice(workbook);

  const auto unzip = RunProgram("unzip", {"-t", workbook});
  ASSERT_EQ(unzip.Exit, 0) << unzip.Bytes.toStdString();

  const auto soffice =
      RunProgram("soffice", {"-env:UserInstallation=file://" + FDir.filePath("profile"), "--headless", "--convert-to",
                             "csv:Text - txt - csv (StarCalc):59,34,76", "--outdir", FDir.filePath("lo"), workbook});
  ASSERT_EQ(soffice.Exit, 0) << soffice.Bytes.toStdString();
  const auto python = RunProgram("/usr/bin/python3", {"-c", kReader, workbook, FDir.filePath("lo/invoice.csv")});
  ASSERT_EQ(python.Exit, 0) << python.Bytes.toStdString();
  const QJsonObject read = QJsonDocument::fromJson(python.Bytes).object();
  ASSERT_FALSE(read.isEmpty()) << python.Bytes.toStdString();

  // Merged ranges: exactly the ones asked for.
  std::set<QString> merges;
  for (const QString& line : asked->With(".MergeCells=-1"))
    for (const QString& a : line.section("Range(", 1).section(')', 0, 0).split(';')) merges.insert(a);
  std::set<QString> merged;
  for (const QJsonValue& v : read["merged"].toArray()) merged.insert(v.toString());
  EXPECT_GT(merges.size(), 10u);
  EXPECT_EQ(merged, merges);

  // Row heights: the common height everywhere, the others where asked.
  std::map<int, double> heights;
  for (const QString& line : asked->With(".RowHeight=")) {
    const double h = line.section('=', -1).toDouble();
    for (const QString& a : line.section("Range(", 1).section(')', 0, 0).split(';')) {
      const int first = a.section(':', 0, 0).mid(1).toInt();
      const int last = a.contains(':') ? a.section(':', 1).mid(1).toInt() : first;
      for (int r = first; r <= last; ++r) heights[r] = h;
    }
  }
  ASSERT_GT(heights.size(), 50u);
  const QJsonObject written = read["heights"].toObject();
  for (const auto& [row, h] : heights) {
    if (written.contains(QString::number(row))) {  // rows past the last value may be left out
      EXPECT_DOUBLE_EQ(written[QString::number(row)].toDouble(), h) << "row " << row;
    }
  }
  EXPECT_GT(written.size(), 50);

  // Bold and filled styles reach the cells that carry them.
  std::map<QString, QString> styleOf;  // address -> style name
  for (const QString& line : asked->With(".Style="))
    for (const QString& a : line.section("Range(", 1).section(')', 0, 0).split(';'))
      styleOf[a.section(':', 0, 0)] = line.section('=', -1);
  std::set<QString> boldStyles, filledStyles;
  for (const QString& line : asked->With(".Font.Bold=-1"))
    boldStyles.insert(line.section("Styles.Add(", 1).section(')', 0, 0));
  for (const QString& line : asked->With(".Interior.Color="))
    filledStyles.insert(line.section("Styles.Add(", 1).section(')', 0, 0));
  const QJsonArray bold = read["bold"].toArray();
  const QJsonObject filled = read["filled"].toObject();
  int boldCells = 0, filledCells = 0;
  for (const auto& [address, style] : styleOf) {
    if (boldStyles.count(style)) {
      ++boldCells;
      EXPECT_TRUE(bold.contains(address)) << address.toStdString();
    }
    if (filledStyles.count(style)) {
      ++filledCells;
      EXPECT_TRUE(filled.contains(address)) << address.toStdString();
    }
  }
  EXPECT_GT(boldCells + filledCells, 0) << "the invoice has bold or filled cells";
  EXPECT_EQ(read["images"].toInt(), asked->Pictures);

  // LibreOffice shows every text in the cell the matrix gave it.
  const QJsonArray csv = read["csv"].toArray();
  const QVariantList rows = asked->Value.toList();
  int texts = 0;
  for (int y = 0; y < rows.size(); ++y) {
    const QVariantList row = rows[y].toList();
    for (int x = 0; x < row.size(); ++x) {
      const QString value = row[x].toString();
      if (!value.startsWith('\'') || value.size() < 2) continue;
      ++texts;
      EXPECT_EQ(csv[y].toArray()[x].toString(), value.mid(1)) << "row " << y + 1 << " column " << x + 1;
    }
  }
  EXPECT_GT(texts, 300);
}

}  // namespace
