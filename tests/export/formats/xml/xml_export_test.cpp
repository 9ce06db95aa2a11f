/*
 * Tests the XML spreadsheet export from its text escaping and number formats up to whole documents
 * built from small table reports. Most checks pull captured values out of the written XML with a
 * regular expression and first make sure the document parses. Documents are checked for their
 * merged cells, typed data, row heights, worksheet names and the page breaks that appear or are
 * left out depending on the filter's settings.
 */
#include "export/formats/xml/xml_export.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "export/layout/page_top_watch.h"
#include "export/table_report.h"
#include "test_printers.h"

namespace {

// A lone line feed is dropped and a CR LF pair becomes one numeric reference; digits right after a
// break are written as references too, but only the run that follows the break directly, so the 1
// after b stays plain.
TEST(frxXmlText, EscapesMarkupBreaksAndDigitsAfterABreak) {
  const struct {
    const char* Text;
    const char* Escaped;
  } cases[] = {
      {"a&b \"c\" <d>", "a&amp;b &quot;c&quot; &lt;d&gt;"},
      {"Año\r\n2026 x", "Año&#10;&#50;&#48;&#50;&#54; x"},
      {"x\ny", "xy"},
      {"7\r\nb1", "7&#10;b1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(frxXmlText(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Escaped)) << c.Text;
}

// The last letter chooses the pattern (f has no grouping, n and m are grouped, g gives optional
// decimals, d gets two fixed decimals), and the number after the dot gives the count of decimals.
TEST(frxNumberFormatOf, FollowsTheFormatsLastLetterAndDecimals) {
  const struct {
    const char* Format;
    const char* Expected;
  } cases[] = {
      {"%2.2f", "0.00"}, {"%2.0f", "0"},        {"%g", "0.##"},     {"%2.3n", "#,##0.000"},
      {"%n", "#,##0"},   {"%2.2m", "#,##0.00"}, {"%d", "#,##0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(frxNumberFormatOf(c.Format), c.Expected) << c.Format;
}

// Collects capture group 1 of each match in document order; the result is empty when nothing
// matches.
QStringList Matches(const QString& Text, const QString& Pattern) {
  QStringList found;
  auto it = QRegularExpression(Pattern).globalMatch(Text);
  while (it.hasNext()) found << it.next().captured(1);
  return found;
}

// Reads every token, and hasError reports any parse error met along the way.
bool WellFormed(const QString& Xml) {
  QXmlStreamReader reader(Xml);
  while (!reader.atEnd()) reader.readNext();
  return !reader.hasError();
}

TEST(TfrxXMLExport, WritesMergedCellsOnceAndTheirTexts) {
  // A title over three columns and two rows (a note beside it splits its
  // height in two rows), then three cells below it.
  TTableReport report({{{"Título", 0, 0, 300, 40},
                        {"Nota", 300, 0, 50, 20},
                        {"A", 0, 40, 100, 20},
                        {"B", 100, 40, 100, 20},
                        {"C", 200, 40, 100, 20}}});
  TfrxXMLExport filter;
  const QString xml = QString::fromUtf8(report.Export(filter));
  ASSERT_TRUE(WellFormed(xml)) << xml.toStdString();
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"));
  // Column boundaries fall at 0, 100, 200, 300 and 350, and row boundaries at 0, 20 and 40, so the
  // 300 by 40 title covers three columns and two rows, which gives MergeAcross 2 and MergeDown 1.
  EXPECT_TRUE(
      xml.contains("<Cell ss:Index=\"1\" ss:MergeAcross=\"2\" ss:MergeDown=\"1\" ss:StyleID=\"s0\">\r\n"
                   "<Data ss:Type=\"String\">Título</Data>\r\n</Cell>"))
      << xml.toStdString();
  // Each text appears once, so the merged title is written only in its first cell and not again in
  // the cells it covers.
  EXPECT_EQ(Matches(xml, "<Data ss:Type=\"String\">([^<]*)</Data>"), (QStringList{"Título", "Nota", "A", "B", "C"}));
  EXPECT_EQ(Matches(xml, "<Worksheet ss:Name=\"([^\"]*)\">"), QStringList{"Page1"});
  EXPECT_TRUE(xml.endsWith("</Worksheet>\r\n</Workbook>\r\n"));
}

TEST(TfrxXMLExport, NumbersUnderANumericFormatAreNumbers) {
  TTableReport report({{{"1234", 0, 0, 100, 20, TfrxFormatKind::fkNumeric},
                        {"-5", 100, 0, 100, 20, TfrxFormatKind::fkNumeric},
                        {"12 kg", 200, 0, 100, 20, TfrxFormatKind::fkNumeric},
                        {"1234", 300, 0, 100, 20}}});
  TfrxXMLExport filter;
  const QString xml = QString::fromUtf8(report.Export(filter));
  // Only text that parses as a number under a numeric format becomes a Number; "12 kg" fails the
  // parse, and the last "1234" has no numeric format, so both stay String.
  EXPECT_EQ(Matches(xml, "<Data ss:Type=\"Number\">([^<]*)</Data>"), (QStringList{"1234", "-5"}));
  EXPECT_EQ(Matches(xml, "<Data ss:Type=\"String\">([^<]*)</Data>"), (QStringList{"12 kg", "1234"}));
}

TEST(TfrxXMLExport, PagesStartHalfAPixelDownWithoutBeingMoved) {
  TTableReport report({{{"Uno", 0, 0, 100, 20}}, {{"Dos", 0, 0, 100, 20}}});
  TPageTopWatch<TfrxXMLExport> filter;
  const QString xml = QString::fromUtf8(report.Export(filter));
  // Rows: 0.5 to 20.5 of page one, then page two from 20.5 + 0.5 on.
  EXPECT_EQ(xml.count(QStringLiteral("<Row ss:Height=\"14.53\">")), 2) << xml.toStdString();
  EXPECT_EQ(xml.count(QStringLiteral("<Row ss:Height=\"0.36\">")), 1) << xml.toStdString();
  // One top is recorded per page and both stay 0, so the half-pixel offset is applied by the
  // export without changing the pages themselves.
  EXPECT_EQ(filter.Tops, (std::vector<double>{0, 0}));
}

TEST(TfrxXMLExport, EmptyPageGivesOneWorksheetWithAnEmptyTable) {
  TTableReport report(std::vector<std::vector<TMemoSpec>>(1));
  TfrxXMLExport filter;
  const QString xml = QString::fromUtf8(report.Export(filter));
  ASSERT_TRUE(WellFormed(xml));
  EXPECT_EQ(Matches(xml, "<Worksheet ss:Name=\"([^\"]*)\">"), QStringList{"Page1"});
  // Zero columns and rows are still written as attributes, which keeps the sheet well formed with
  // no Row elements at all.
  EXPECT_TRUE(xml.contains("<Table ss:ExpandedColumnCount=\"0\" ss:ExpandedRowCount=\"0\""));
  EXPECT_EQ(xml.count("<Row ss:"), 0);
}

TEST(TfrxXMLExport, RowsCountSplitsIntoNumberedWorksheets) {
  // 99 memos one under another: 100 row boundaries, 99 rows besides the
  // thin first row the page's offset leaves.
  std::vector<TMemoSpec> rows;
  for (int i = 0; i < 99; ++i) rows.push_back({QString::number(i), 0, 10.0 * i, 50, 10});
  TTableReport report({rows});
  TfrxXMLExport filter;
  filter.SetRowsCount(30);
  // Setting a positive row count is enough to select the row-count split.
  EXPECT_EQ(filter.Split, ssRowsCount);
  const QString xml = QString::fromUtf8(report.Export(filter));
  ASSERT_TRUE(WellFormed(xml));
  EXPECT_EQ(Matches(xml, "<Worksheet ss:Name=\"([^\"]*)\">"),
            (QStringList{"Page1", "UnnamedPage_1", "UnnamedPage_2", "UnnamedPage_3"}));
  // Each sheet but the last holds 30 rows, and says so in its break list.
  const QStringList sheets = xml.split("<Worksheet ");
  // Splitting on the tag gives the text before the first sheet plus four sheets.
  ASSERT_EQ(sheets.size(), 5);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(sheets[s].count("<Row ss:Height"), 30) << s;
    EXPECT_TRUE(sheets[s].contains("<Row>30</Row>")) << s;
  }
  // A negative count is clamped to 0, and a count of 0 turns splitting off.
  filter.SetRowsCount(-4);
  EXPECT_EQ(filter.RowsCount(), 0);
  EXPECT_EQ(filter.Split, ssNotSplit);
}

TEST(TfrxXMLExport, PagesBreakWhereTheyEndAndNamesAreEscaped) {
  TTableReport report({{{"Uno", 0, 0, 100, 20}}, {{"Dos", 0, 0, 100, 20}}}, "Ventas & Compras");
  report.Report.ReportOptions.Name = "Informe <A&B>";
  TfrxXMLExport filter;
  const QString xml = QString::fromUtf8(report.Export(filter));
  ASSERT_TRUE(WellFormed(xml)) << xml.toStdString();
  // The report name goes into the title and the page name into the worksheet name, and both are
  // escaped like cell text.
  EXPECT_TRUE(xml.contains("<Title>Informe &lt;A&amp;B&gt;</Title>"));
  EXPECT_TRUE(xml.contains("<Worksheet ss:Name=\"Ventas &amp; Compras\">"));
  // A break at the row where the first page ends: the thin row that
  // starts the second page (the first page's row comes before it).
  EXPECT_EQ(Matches(xml, "<Row>(\\d+)</Row>"), QStringList{"2"});

  // Continuous output (no empty lines) writes no breaks.
  TfrxXMLExport continuous;
  // Turning EmptyLines off is what the dialog calls continuous output.
  continuous.EmptyLines = false;
  EXPECT_FALSE(QString::fromUtf8(report.Export(continuous)).contains("<PageBreaks"));
}

}  // namespace
