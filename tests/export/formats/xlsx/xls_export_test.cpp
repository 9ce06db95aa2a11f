/*
 * Tests the spreadsheet export driven through an automation interface, in three layers. Helpers
 * that build cell and range addresses, join address lists, and turn display texts and formats into
 * the sheet's forms are checked directly. The filter is then run against TRecordingExcel, which
 * logs each property write and call as a dotted path. The helpers below read back both those lines
 * and the last value array with its address. Finally the registered application is used on its own
 * and through the filter, checking that it stores, reads back and saves what it is given and
 * raises errors that name the problem.
 */
#include "export/formats/xlsx/xls_export.h"
#include "export/formats/formats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "export/formats/xlsx/excel_automation.h"
#include "export/formats/xlsx/recording_automation.h"
#include "export/layout/page_top_watch.h"
#include "export/table_report.h"
#include "platform/automation.h"

namespace {

// --- the pieces ---

TEST(frxXLSAddress, ColumnsAreLettersUpToColumn255) {
  const struct {
    int Column, Row;
    const char* Address;
  } cells[] = {{1, 1, "A1"},     {26, 3, "Z3"},   {27, 1, "AA1"},  {52, 1, "AZ1"},
               {53, 12, "BA12"}, {255, 1, "IU1"}, {256, 2, "IU2"}, {1000, 1, "IU1"}};
  // Columns past 255 are clamped to IU rather than rejected: 256 and 1000 both give IU, and the
  // row is kept.
  for (const auto& c : cells) EXPECT_EQ(frxXLSCellAddress(c.Column, c.Row), c.Address) << c.Column;

  // Matrix rectangles: 0-based origin and spans.
  const struct {
    int x, y, dx, dy;
    const char* Address;
  } ranges[] = {
      {0, 0, 1, 1, "A1"},        {0, 0, 3, 2, "A1:C2"},     {26, 4, 1, 3, "AA5:AA7"},
      {252, 0, 5, 1, "IS1:IU1"}, {254, 0, 3, 2, "IU1:IU2"}, {300, 9, 4, 1, "IU10"},
  };
  // Each end is clamped on its own and equal ends collapse to one cell: x=300, dx=4 is columns 301
  // to 304, both IU, so IU10; x=252, dx=5 ends at 257 and becomes IS1:IU1.
  for (const auto& r : ranges)
    EXPECT_EQ(frxXLSRangeAddress(r.x, r.y, r.dx, r.dy), r.Address) << r.x << "," << r.y << " " << r.dx << "x" << r.dy;
}

TEST(frxXLSAddress, ListsAreJoinedIntoTextsOfAtMost255Characters) {
  QStringList addresses;
  // Sixty 11-character addresses; with semicolons between them at most 21 fit in 255 characters
  // (21 x 11 + 20 = 251), so three texts come out.
  for (int i = 0; i < 60; ++i) addresses << QStringLiteral("A%1:A%2").arg(1000 + 3 * i).arg(1001 + 3 * i);
  const QStringList joined = frxXLSJoinRanges(addresses);
  ASSERT_GT(joined.size(), 2);
  for (const QString& text : joined) EXPECT_LE(text.size(), 255);
  // Nothing lost, nothing reordered, and each text is as full as it can be.
  EXPECT_EQ(joined.join(';').split(';'), addresses);
  // A full text of 251 characters plus a separator and one more 11-character address would be 263,
  // so none could take another.
  for (int i = 0; i + 1 < joined.size(); ++i) EXPECT_GT(joined[i].size() + 1 + addresses[0].size(), 255);
  EXPECT_TRUE(frxXLSJoinRanges({}).isEmpty());
}

TEST(frxXLSNumberValue, RemovesThousandsAndMakesTheDecimalAPoint) {
  const struct {
    const char* Text;
    const char* Thousands;
    const char* Decimal;
    const char* Value;
  } cases[] = {
      {"1.234,56", ".", ",", "1234.56"},
      {"1,234.56", ",", ".", "1234.56"},
      {"-12.345.678,9", ".", ",", "-12345678.9"},
      // A thousands separator that is the decimal separator itself stays.
      {"1234,56", ",", ",", "1234.56"},
      {"", ".", ",", ""},
  };
  // Thousands separators are dropped, then the decimal one becomes a point; when both are the
  // comma only the decimal rule applies.
  for (const auto& c : cases) EXPECT_EQ(frxXLSNumberValue(c.Text, c.Thousands, c.Decimal), c.Value) << c.Text;
}

TEST(frxXLSNumberFormat, FollowsTheFormatsLetterAndDecimals) {
  const struct {
    const char* Format;
    const char* Expected;
  } cases[] = {{"%2.2n", "#,##0.00"}, {"%2.0n", "#,##0"}, {"%3.1f", "0.0"}, {"%f", "0"},
               {"%2.3d", "#.###"},    {"%g", ""},         {"", ""}};
  // n gives grouping, f none, the precision gives the decimals; %g and an empty format give no
  // pattern.
  for (const auto& c : cases) EXPECT_EQ(frxXLSNumberFormat(c.Format), c.Expected) << c.Format;
}

// --- the filter against a recording application ---

struct TXLSRun {
  // Shared with the recorder, so the log outlives the TRecordingExcel that wrote it.
  std::shared_ptr<TAutomationLog> Log;
  // The value array given to the sheet, by 0-based row and column.
  QString Cell(int Row, int Col) const {
    const QVariantList rows = Log->Value.toList();
    // Rows hold columns as nested lists; a row or column past the array gives an empty string, not
    // an error.
    return Row < rows.size() ? rows[Row].toList().value(Col).toString() : QString();
  }
  QStringList Values() const {
    QStringList all;
    for (const QVariant& row : Log->Value.toList())
      for (const QVariant& v : row.toList())
        if (!v.toString().isEmpty()) all << v.toString();
    return all;
  }
};

// Readies a run without dialogs or progress whose failures are raised.
void Ready(TTableReport& Report, TfrxXLSExport& Filter, const QString& FileName) {
  Filter.FileName = FileName;
  Filter.ShowDialog = false;
  Filter.ShowProgress = false;
  // simReThrow makes failures propagate as exceptions, which Failure turns into their message.
  Report.Report.EngineOptions.NewSilentMode = simReThrow;
}

// The message the export fails with; empty when it succeeds.
QString Failure(TTableReport& Report, TfrxXLSExport& Filter) {
  try {
    // A run that does not throw must still return true.
    EXPECT_TRUE(::Export(Report.Pages, &Filter));
    return {};
  } catch (const Exception& e) {
    return e.Message();
  }
}

// Exports the report through the filter with the recording application in
// place of the real one.
TXLSRun Record(TTableReport& Report, TfrxXLSExport& Filter) {
  // Registered only for this call; its destructor puts the real application back before the log is
  // returned.
  TRecordingExcel excel;
  Ready(Report, Filter, QStringLiteral("/tmp/recorded.xlsx"));
  EXPECT_EQ(Failure(Report, Filter), "");
  return {excel.Log};
}

// The value of the last write of Property, by the range it went to.
std::map<QString, QString> Writes(const TAutomationLog& Log, const QString& Property) {
  std::map<QString, QString> found;
  const QRegularExpression pattern(QStringLiteral("Range\\(([^)]*)\\)\\.%1=(.*)$").arg(Property));
  for (const QString& line : Log.Lines)
    if (const auto m = pattern.match(line); m.hasMatch()) found[m.captured(1)] = m.captured(2);
  return found;
}

TEST(TfrxXLSExport, OpensTheApplicationFillsTheSheetAndSaves) {
  TTableReport report({{{"Título", 0, 0, 300, 40, TfrxFormatKind::fkText, TfrxHAlign::haLeft, ftLeft | ftTop},
                        {"Nota", 300, 0, 50, 20},
                        {"A", 0, 40, 100, 20}}});
  TfrxXLSExport filter;
  const TXLSRun run = Record(report, filter);
  const QStringList& lines = run.Log->Lines;
  ASSERT_GE(lines.size(), 6);
  // Screen updating and alerts are turned off before the workbook is added and back on just before
  // Quit.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"ScreenUpdating=0", "DisplayAlerts=0", "WorkBooks.Add()"}));
  // The title spans three columns and two rows: merged, styled, framed.
  // Columns at 0, 100, 300 and 350 pixels; rows at 0.5, 20.5, 40.5 and
  // 60.5 (the page starts half a pixel down).
  EXPECT_EQ(run.Log->With("Range(A1:B2).MergeCells=-1").size(), 1) << lines.join('\n').toStdString();
  EXPECT_EQ(Writes(*run.Log, "Style").count("A1:B2"), 1u);
  // Only the two frame sides the title has show up, as Borders 7 and 8; 9 and 10 appear nowhere.
  EXPECT_EQ(run.Log->With("Range(A1:B2).Cells.Borders(7).LineStyle=1").size(), 1);
  EXPECT_EQ(run.Log->With("Range(A1:B2).Cells.Borders(8).LineStyle=1").size(), 1);
  EXPECT_TRUE(run.Log->With("Borders(9)").isEmpty());
  EXPECT_TRUE(run.Log->With("Borders(10)").isEmpty());
  // Values: a text gets an apostrophe, in the row and column of its cell.
  EXPECT_EQ(run.Log->ValueAddress, "Range(A1:D4)");
  EXPECT_EQ(run.Cell(0, 0), "'Título");
  EXPECT_EQ(run.Cell(0, 2), "'Nota");
  EXPECT_EQ(run.Cell(2, 0), "'A");
  // Only three values: the other cells under the merged title stay empty.
  EXPECT_EQ(run.Values().size(), 3);
  // Saved as the application's own format, then the application quits.
  const QStringList tail = lines.mid(lines.size() - 5);
  EXPECT_EQ(tail[0], "WorkBooks.Add().WorkSheets(1).Range(A1).Select()");
  EXPECT_EQ(tail[1], "WorkBooks.Add().SaveAs(/tmp/recorded.xlsx,-4143,-,-,-,-,1,-,-,-)");
  EXPECT_EQ(tail.mid(2), (QStringList{"DisplayAlerts=-1", "ScreenUpdating=-1", "Quit()"}));
}

TEST(TfrxXLSExport, PagesStartHalfAPixelDownWithoutBeingMoved) {
  TTableReport report({{{"Uno", 0, 0, 100, 20}}, {{"Dos", 0, 0, 100, 20}}});
  TPageTopWatch<TfrxXLSExport> filter;
  const TXLSRun run = Record(report, filter);
  // Rows 0.5 to 20.5, then a half-pixel row, then 21 to 41: page two's
  // text is in the third row.
  EXPECT_EQ(run.Cell(0, 0), "'Uno");
  EXPECT_EQ(run.Cell(2, 0), "'Dos");
  // TPageTopWatch records each page's top; both stay 0, so the half-pixel offset lives in the
  // rows, not in moved pages.
  EXPECT_EQ(filter.Tops, (std::vector<double>{0, 0}));
}

TEST(TfrxXLSExport, ColumnsPastTheSheetsLastAddressAreCut) {
  std::vector<TMemoSpec> memos;
  // 300 texts two pixels wide side by side, one column each.
  for (int i = 0; i < 300; ++i) memos.push_back({QStringLiteral("c%1").arg(i), 2.0 * i, 0, 2, 20});
  TTableReport report({memos});
  TfrxXLSExport filter;
  const TXLSRun run = Record(report, filter);
  EXPECT_EQ(run.Log->ValueAddress, "Range(A1:IU2)");
  const QVariantList rows = run.Log->Value.toList();
  ASSERT_EQ(rows.size(), 2);
  // Each row is cut to 255 values; the last kept is c254.
  EXPECT_EQ(rows[0].toList().size(), 255);
  EXPECT_EQ(run.Cell(0, 254), "'c254");
  // Styles of the objects past it land on the last column.
  EXPECT_FALSE(run.Log->With(";IU1").filter(".Style=S").isEmpty());
  EXPECT_TRUE(run.Log->Lines.filter(QRegularExpression("[(;:]I[V-Z]\\d")).isEmpty());
}

TEST(TfrxXLSExport, TheMostFrequentRowHeightIsSetOnceAndTheOthersByJoinedRanges) {
  // Rows of 13.5 points (17.7525 pixels) with an isolated 22.75-point row
  // after every second one: a hundred separate groups, too many for one
  // address text.
  std::vector<TMemoSpec> memos;
  double top = 0;
  for (int i = 0; i < 300; ++i) {
    // Every third row (index 2, 5, 8...) is 30 pixels; the others are 17.7525.
    const double height = i % 3 == 2 ? 30 : 13.5 * 1.315;
    memos.push_back({QString::number(i), 0, top, 80, height});
    top += height;
  }
  TTableReport report({memos}, "Page1", {210, 2000});
  TfrxXLSExport filter;
  const TXLSRun run = Record(report, filter);

  const QStringList all = run.Log->With(".RowHeight=");
  const QStringList majority = all.filter(QRegularExpression("RowHeight=13.5$"));
  // The 200 short rows outnumber the 100 tall ones, so 13.5 is written once over the whole sheet.
  ASSERT_EQ(majority.size(), 1) << all.join('\n').toStdString();
  // 301 row boundaries.
  EXPECT_TRUE(majority[0].endsWith("Range(A1:A301).RowHeight=13.5")) << majority[0].toStdString();
  const QStringList tall = all.filter(QRegularExpression("RowHeight=22.75$"));
  ASSERT_GT(tall.size(), 1);
  QStringList rows;
  for (const QString& line : tall) {
    // The address between Range( and the first closing parenthesis; each must fit 255 characters.
    const QString address = line.section("Range(", 1).section(')', 0, 0);
    EXPECT_LE(address.size(), 255);
    rows += address.split(';');
  }
  QStringList expected;
  // Sheet rows 3, 6, ..., 300: 100 addresses of 364 characters plus 99 semicolons, 463 in all, so
  // at least two texts.
  for (int i = 2; i < 300; i += 3) expected << QStringLiteral("A%1").arg(i + 1);
  EXPECT_EQ(rows, expected);
}

TEST(TfrxXLSExport, NumbersLoseTheirSeparatorsUnlessGivenAsText) {
  // Gives the first object a comma decimal separator and a grouped two-decimal format.
  const auto comma = [](TfrxMemoView& m) {
    m.DisplayFormat().DecimalSeparator = QStringLiteral(",");
    m.DisplayFormat().FormatStr = QStringLiteral("%2.2n");
  };
  const QString thousand = QLocale::system().groupSeparator();
  // Shown with the system's thousands separator where it is not a comma.
  const QString shown = thousand == "," ? QStringLiteral("1234,56") : "1" + thousand + "234,56";
  const auto specs = [&] {
    return std::vector<std::vector<TMemoSpec>>{
        {{shown, 0, 0, 100, 20, TfrxFormatKind::fkNumeric, TfrxHAlign::haRight, 0, comma},
         {"007", 100, 0, 100, 20},
         {QString(1000, 'x'), 200, 0, 100, 20}}};
  };
  {
    TTableReport report(specs());
    TfrxXLSExport filter;
    const TXLSRun run = Record(report, filter);
    // Stripped to 1234.56 with no apostrophe, so it is stored as a number; 007 keeps its
    // apostrophe and stays text.
    EXPECT_EQ(run.Cell(0, 0), "1234.56");
    EXPECT_EQ(run.Cell(0, 1), "'007");
    // The 1000-character text is cut to its first 900.
    EXPECT_EQ(run.Cell(0, 2), "'" + QString(900, 'x'));
    EXPECT_EQ(Writes(*run.Log, "NumberFormat"), (std::map<QString, QString>{{"A1", "#,##0.00"}}));
  }
  {
    TTableReport report(specs());
    TfrxXLSExport filter;
    // AsText stores every value as shown, apostrophe first, and writes no number formats.
    filter.AsText = true;
    const TXLSRun run = Record(report, filter);
    EXPECT_EQ(run.Cell(0, 0), "'" + shown);
    EXPECT_EQ(run.Cell(0, 2), "'" + QString(900, 'x'));
    EXPECT_TRUE(Writes(*run.Log, "NumberFormat").empty());
  }
}

TEST(TfrxXLSExport, StylesCarryFontFillAlignmentAndRotation) {
  const auto rotated = [](int Degrees) { return [Degrees](TfrxMemoView& m) { m.SetRotation(Degrees); }; };
  TTableReport report({{{"a", 0, 0, 50, 50, TfrxFormatKind::fkText, TfrxHAlign::haLeft, 0, rotated(45)},
                        {"b", 50, 0, 50, 50, TfrxFormatKind::fkText, TfrxHAlign::haLeft, 0, rotated(270)},
                        {"c", 100, 0, 50, 50, TfrxFormatKind::fkText, TfrxHAlign::haLeft, 0, rotated(300)},
                        {"d", 150, 0, 50, 50, TfrxFormatKind::fkText, TfrxHAlign::haCenter, 0,
                         [](TfrxMemoView& m) {
                           m.SetRotation(180);
                           m.SetParentFont(false);
                           m.Font().Style = fsBold;
                           m.SetColor(0x00FFFF);
                         }},
                        {"e", 200, 0, 50, 50, TfrxFormatKind::fkText, TfrxHAlign::haRight, 0,
                         [](TfrxMemoView& m) { m.SetColor(clWhite); }}}});
  TfrxXLSExport filter;
  const TXLSRun run = Record(report, filter);
  QStringList orientations;
  for (const QString& line : run.Log->With(".Orientation="))
    if (line.contains("Styles.Add(")) orientations << line.section('=', 1);
  // Angles over 180 are written as negatives, 270 as -90 and 300 as -60; the 180-degree and
  // unrotated objects write none.
  EXPECT_EQ(orientations, (QStringList{"45", "-90", "-60"}));
  // The bold yellow centred text: its style, named after its index.
  const QString style = Writes(*run.Log, "Style").at("D1");
  const QString prefix = "Styles.Add(" + style + ")";
  const auto set = [&](const QString& What) {
    const QStringList found = run.Log->With(prefix + "." + What + "=");
    // The last value written to that property of this style, or empty when none was.
    return found.isEmpty() ? QString() : found.back().section('=', -1);
  };
  EXPECT_EQ(set("Font.Bold"), "-1");
  EXPECT_EQ(set("Font.Italic"), "0");
  EXPECT_EQ(set("Interior.Color"), QString::number(0x00FFFF));
  // -4108 is what the centred object gets; the right-aligned one below gets -4152.
  EXPECT_EQ(set("HorizontalAlignment"), "-4108");
  EXPECT_EQ(set("VerticalAlignment"), "-4160");
  // A white fill is the sheet's own: not set.
  const QString white = Writes(*run.Log, "Style").at("E1");
  EXPECT_TRUE(run.Log->With("Styles.Add(" + white + ").Interior").isEmpty());
  EXPECT_EQ(run.Log->With("Styles.Add(" + white + ").HorizontalAlignment=-4152").size(), 1);
}

TEST(TfrxXLSExport, PagesBreakBetweenThemAndPicturesArePasted) {
  TTableReport report(
      {{{"Uno", 0, 0, 100, 20}, {"", 0, 30, 69, 138, {}, {}, 0, nullptr, {}, 0x0000FF}}, {{"Dos", 0, 0, 100, 20}}});
  TfrxXLSExport filter;
  const TXLSRun run = Record(report, filter);
  EXPECT_EQ(run.Log->With("PageBreak=").size(), 1) << "none after the last page";
  const QStringList breaks = run.Log->With("PageBreak=-4135");
  ASSERT_EQ(breaks.size(), 1);
  // The break sits above the row where the second page's text is.
  const int row = breaks[0].section("Rows(", 1).section(')', 0, 0).toInt();
  EXPECT_EQ(run.Cell(row - 1, 0), "'Dos");
  EXPECT_EQ(run.Cell(row - 2, 0), "");

  EXPECT_EQ(run.Log->Pictures, 1);
  EXPECT_EQ(run.Log->With("Clipboard=<picture>").size(), 1);
  // Pasted at about 50 x 100, within one unit each.
  EXPECT_NEAR(run.Log->With("Pictures(1).Width=").value(0).section('=', 1).toDouble(), 50, 1);
  EXPECT_NEAR(run.Log->With("Pictures(1).Height=").value(0).section('=', 1).toDouble(), 100, 1);

  // Without pictures nothing is pasted.
  TTableReport again({{{"", 0, 30, 69, 138, {}, {}, 0, nullptr, {}, 0x0000FF}}});
  TfrxXLSExport plain;
  plain.ExportPictures = false;
  EXPECT_EQ(Record(again, plain).Log->Pictures, 0);
}

TEST(TfrxXLSExport, SlowFillingFormatsObjectByObject) {
  TTableReport report(
      {{{"Marco", 0, 0, 200, 20, TfrxFormatKind::fkText, TfrxHAlign::haLeft, ftLeft | ftRight | ftTop | ftBottom},
        {"B", 0, 20, 100, 20}}});
  TfrxXLSExport filter;
  // FastExport off writes each object's formatting on its own.
  filter.FastExport = false;
  const TXLSRun run = Record(report, filter);
  // Every row its own height, one call each.
  EXPECT_TRUE(run.Log->With("Range(A1:").filter("RowHeight").isEmpty());
  // Two rows, each with its own Rows(n) write; no range starting at A1 gets one.
  EXPECT_EQ(run.Log->With(".RowHeight=").size(), 2);
  EXPECT_EQ(run.Log->With("Rows(2).RowHeight=").size(), 1);
  // Sides through the cells, top and bottom around the range.
  for (const char* line :
       {"Range(A1:B1).Cells.Borders(7).LineStyle=1", "Range(A1:B1).Cells.Borders(10).LineStyle=1",
        "Range(A1:B1).Borders(8).LineStyle=1", "Range(A1:B1).Borders(9).LineStyle=1", "Range(A1:B1).MergeCells=-1"})
    EXPECT_EQ(run.Log->With(line).size(), 1) << line;
  // Texts as they are, in 0-based rows and columns of the array.
  EXPECT_EQ(run.Cell(0, 0), "Marco");
  EXPECT_EQ(run.Cell(1, 0), "B");
}

TEST(TfrxXLSExport, RefusedFormattingIsSkippedAndTheWorkbookStillSaved) {
  TTableReport report({{{"A", 0, 0, 200, 20}, {"B", 0, 20, 100, 20}}});
  TfrxXLSExport filter;
  TRecordingExcel excel;
  // The recorder logs, then throws, on merges, style assignments and font names.
  excel.Log->FailOn = QRegularExpression("MergeCells|\\.Style=|Font\\.Name");
  Ready(report, filter, QStringLiteral("/tmp/refused.xlsx"));
  EXPECT_EQ(Failure(report, filter), "");
  EXPECT_EQ(excel.Log->With("SaveAs(").size(), 1);
  // The application is still closed last.
  EXPECT_EQ(excel.Log->Lines.back(), "Quit()");
}

TEST(TfrxXLSExport, FailuresEndWithAClearErrorAndTheApplicationClosed) {
  // No application at all.
  {
    // A null factory leaves the ProgID without a server, so creating the application fails.
    RegisterAutomationServer(QStringLiteral("Excel.Application"), nullptr);
    TTableReport report({{{"A", 0, 0, 100, 20}}});
    TfrxXLSExport filter;
    QTemporaryDir dir;
    Ready(report, filter, dir.filePath("a.xlsx"));
    const QString error = Failure(report, filter);
    EXPECT_TRUE(error.contains("Microsoft Excel must be installed on this computer!")) << error.toStdString();
    EXPECT_TRUE(error.contains("Invalid class string")) << error.toStdString();
    // Nothing is created in the target folder, not even a hidden entry.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    frxRegisterExcelAutomation();
    // Silently: the export fails without raising.
    report.Report.EngineOptions.NewSilentMode = simSilent;
    RegisterAutomationServer(QStringLiteral("Excel.Application"), nullptr);
    // In silent mode the same failure is a false return instead of an exception.
    EXPECT_FALSE(::Export(report.Pages, &filter));
    frxRegisterExcelAutomation();
  }
  // A range that selects no page, and a save the application refuses.
  const struct {
    const char* Pages;
    const char* Refuse;
    const char* Message;
  } cases[] = {{"5-3", "(?!)", "selects no page"}, {"", "SaveAs", "Refused"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pages);
    TTableReport report({{{"A", 0, 0, 100, 20}}});
    TfrxXLSExport filter;
    TRecordingExcel excel;
    excel.Log->FailOn = QRegularExpression(c.Refuse);
    Ready(report, filter, QStringLiteral("/tmp/never.xlsx"));
    filter.PageNumbers = c.Pages;
    const QString error = Failure(report, filter);
    EXPECT_TRUE(error.contains(c.Message)) << error.toStdString();
    // However the export fails, Quit is the last call.
    EXPECT_EQ(excel.Log->Lines.back(), "Quit()");
  }
}

// --- the real application ---

TAutomationRef Obj(const QVariant& Value) { return ToObject(Value); }

struct TSheet {
  // Members initialise in declaration order, so the application exists before the workbook is
  // added and the workbook before its sheet is fetched.
  TAutomationRef App = CreateOleObject(QStringLiteral("Excel.Application"));
  TAutomationRef Book = Obj(Obj(App->Get("Workbooks"))->Call("Add"));
  TAutomationRef Sheet = Obj(Book->Get("WorkSheets", {1}));
  TAutomationRef Range(const QString& Address) { return Obj(Sheet->Get("Range", {Address})); }
};

TEST(ExcelAutomation, RangesTakeWhatIsSetAndReadItBack) {
  frxRegisterExcelAutomation();
  TSheet s;
  // Each semicolon-separated part is set: rows 1 to 3 and 5 get 20.5, row 4 keeps 15.
  s.Range("A1:B3;D5")->Set("RowHeight", 20.5);
  EXPECT_EQ(s.Range("A2")->Get("RowHeight").toDouble(), 20.5);
  EXPECT_EQ(s.Range("A5")->Get("RowHeight").toDouble(), 20.5);
  EXPECT_EQ(s.Range("A4")->Get("RowHeight").toDouble(), 15);
  // Values fill only the range: the first row's third value would fall in D2, outside B2:C3, and
  // is dropped.
  s.Range("B2:C3")->Set("Value", QVariantList{QVariantList{"'07", 2.5, "x"}, QVariantList{"y"}});
  EXPECT_EQ(s.Range("B2")->Get("Value").toString(), "'07");
  EXPECT_EQ(s.Range("C2")->Get("Value").toDouble(), 2.5);
  EXPECT_FALSE(s.Range("D2")->Get("Value").isValid()) << "outside the range";
  EXPECT_EQ(s.Range("B3")->Get("Value").toString(), "y");
  s.Range("B2:C3")->Set("MergeCells", -1);
  EXPECT_EQ(s.Range("C3")->Get("MergeCells").toInt(), -1);
  EXPECT_EQ(s.Range("A1")->Get("MergeCells").toInt(), 0);
  // A merge replaces the merges it overlaps; large ranges are looked up
  // through the list of merges, small ones through their cells.
  s.Range("C3:D4")->Set("MergeCells", -1);
  EXPECT_EQ(s.Range("B2")->Get("MergeCells").toInt(), 0);
  EXPECT_EQ(s.Range("D4")->Get("MergeCells").toInt(), -1);
  EXPECT_EQ(s.Range("A1:Z100")->Get("MergeCells").toInt(), -1);
  s.Range("D4")->Set("MergeCells", 0);
  // After D4 is unmerged no merge lies in A1:Z100, so it reports 0.
  EXPECT_EQ(s.Range("A1:Z100")->Get("MergeCells").toInt(), 0);
  EXPECT_EQ(s.Range("C3")->Get("MergeCells").toInt(), 0);
  // A style must be added to the workbook before a range can take its name.
  TAutomationRef style = Obj(Obj(s.Book->Get("Styles"))->Call("Add", {"S0"}));
  Obj(style->Get("Font"))->Set("Bold", -1);
  // A comma list sets only A1 and B2; A2 keeps Normal.
  s.Range("A1,B2")->Set("Style", "S0");
  EXPECT_EQ(s.Range("A1")->Get("Style").toString(), "S0");
  EXPECT_EQ(s.Range("A2")->Get("Style").toString(), "Normal");
  Obj(s.Range("A1:B1")->Get("Borders", {9}))->Set("LineStyle", 1);
  EXPECT_EQ(Obj(s.Range("B1")->Get("Borders", {9}))->Get("LineStyle").toInt(), 1);
  Obj(s.Sheet->Get("Rows", {7}))->Set("PageBreak", -4135);
  EXPECT_EQ(Obj(s.Sheet->Get("Rows", {7}))->Get("PageBreak").toInt(), -4135);
}

TEST(ExcelAutomation, BadCallsRaiseErrorsNamingWhatWasWrong) {
  frxRegisterExcelAutomation();
  TSheet s;
  const struct {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { s.Range("A0"); }, "Invalid range address"},
      {[&] { s.Range("A1:"); }, "Invalid range address"},
      {[&] { s.Range("XFE1"); }, "Invalid range address"},
      {[&] { s.Range(QStringList(60, "A1:B2").join(';')); }, "longer than 255"},
      {[&] { s.Range("A1")->Set("Frobnicate", 1); }, "Unknown name \"Frobnicate\""},
      {[&] { s.Range("A1")->Set("Style", "Missing"); }, "no style \"Missing\""},
      {[&] { s.Range("A1")->Set("RowHeight", 500); }, "out of range"},
      {[&] { s.Range("A1")->Call("PasteSpecial"); }, "no picture"},
      {[&] { s.Sheet->Get("Pictures", {1}); }, "Pictures(1) does not exist"},
      {[&] { CreateOleObject("No.Such.Server"); }, "Invalid class string, ProgID: \"No.Such.Server\""},
  };
  for (const auto& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const EOleError& e) {
      // Only EOleError is caught; any other exception escapes the loop and fails the test.
      EXPECT_TRUE(e.Message().contains(c.Message)) << e.what();
    }
  }
}

TEST(ExcelAutomation, SaveAsWritesTheWholeWorkbookOrNothing) {
  frxRegisterExcelAutomation();
  QTemporaryDir dir;
  TSheet s;
  s.Range("A1")->Set("Value", "Hola");
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture goes through the application's Clipboard, is pasted at B2 and becomes Pictures(1).
  s.App->Set("Clipboard", picture);
  s.Range("B2")->Call("PasteSpecial");
  Obj(s.Sheet->Get("Pictures", {1}))->Set("Width", 30);
  const QString target = dir.filePath("libro.xlsx");
  s.Book->Call("SaveAs", {target, -4143});
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An xlsx workbook is a zip archive, which starts with PK.
  EXPECT_TRUE(file.read(2) == "PK");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"libro.xlsx"});

  // A folder that does not exist, or is a file: an error naming the file,
  // and nothing written.
  for (const QString& bad : {dir.filePath("missing/libro.xlsx"), target + "/libro.xlsx"}) {
    try {
      s.Book->Call("SaveAs", {bad, -4143});
      ADD_FAILURE() << "saved " << bad.toStdString();
    } catch (const EOleError& e) {
      EXPECT_TRUE(e.Message().contains("Cannot save \"" + bad + "\"")) << e.what();
    }
  }
  // Both failed saves leave the folder as it was.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"libro.xlsx"});
}

TEST(TfrxXLSExport, WritesTheWorkbookThroughTheRealApplication) {
  // The format's entry installs the real application.
  ASSERT_NE(frxFindExportFormat("xlsx"), nullptr);
  QTemporaryDir dir;
  TTableReport report({{{"Título", 0, 0, 300, 40}, {"", 0, 40, 50, 50, {}, {}, 0, nullptr, {}, 0x00FF00}}});
  TfrxXLSExport filter;
  EXPECT_EQ(filter.DefaultExt, ".xlsx");
  EXPECT_EQ(filter.GetDescription(), "Tabla Excel (OLE)");
  Ready(report, filter, dir.filePath("informe.xlsx"));
  // An empty message means the workbook was written.
  ASSERT_EQ(Failure(report, filter), "");
  QFile file(filter.FileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(2) == "PK");

  // A stream receives the same kind of workbook, and no file is left.
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  // With a stream set the workbook goes to it instead of FileName.
  filter.Stream = &stream;
  ASSERT_EQ(Failure(report, filter), "");
  EXPECT_TRUE(stream.data().startsWith("PK"));
  EXPECT_GT(stream.data().size(), 1000);
  filter.Stream = nullptr;
  // Only the first run's file is there: the stream run leaves nothing behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"informe.xlsx"});

  // The format registry gives the same filter.
  const TfrxExportFormat* format = frxFindExportFormat("xlsx");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Make()->ClassInfo().ClassName, "TfrxXLSExport");

  // Into a folder that does not exist: an error, and no file.
  filter.FileName = dir.filePath("no/such/informe.xlsx");
  // The SaveAs error reaches the caller with the file's path in it.
  EXPECT_TRUE(Failure(report, filter).contains("Cannot save \"" + filter.FileName + "\""));
  EXPECT_FALSE(QFile::exists(filter.FileName));
}

}  // namespace
