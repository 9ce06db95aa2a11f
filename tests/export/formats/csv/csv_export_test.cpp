#include <gtest/gtest.h>

#include "export/formats/csv/csv_export.h"
#include "export/table_report.h"
#include "test_printers.h"

namespace {

// The CSV of one page with the filter's settings changed by Setup.
template <class Setup>
QByteArray Csv(const std::vector<TMemoSpec>& Page, Setup Change) {
  TTableReport report({Page});
  TfrxCSVExport filter;
  Change(filter);
  return report.Export(filter);
}

QByteArray Csv(const std::vector<TMemoSpec>& Page) {
  return Csv(Page, [](TfrxCSVExport&) {});
}

TEST(TfrxCSVExport, SpannedCellsAddSeparatorsAndGapsAddNothing) {
  // Row 1: a text over two columns, then one; row 2: two texts one column
  // apart (the gap cell writes no field).
  const std::vector<TMemoSpec> page{
      {"Ancho", 0, 0, 200, 20}, {"B", 200, 0, 100, 20}, {"C", 0, 20, 100, 20}, {"D", 200, 20, 100, 20}};
  EXPECT_EQ(Csv(page), "Ancho;;B\r\nC;D\r\n");
  // An empty separator still ends fields with ";", and spanned cells add
  // nothing.
  EXPECT_EQ(Csv(page, [](TfrxCSVExport& f) { f.Separator.clear(); }), "Ancho;B\r\nC;D\r\n");
  EXPECT_EQ(Csv(page, [](TfrxCSVExport& f) { f.Separator = ",,"; }), "Ancho,,,B\r\nC,D\r\n");
}

TEST(TfrxCSVExport, FieldsAreQuotedWhenTheyNeedIt) {
  const struct {
    const char* Text;
    bool Forced;
    bool NoSysSymbols;
    const char* Line;
  } cases[] = {
      {"a;b", false, true, "\"a;b\""},
      {"dice \"hola\"", false, true, "\"dice \"\"hola\"\"\""},
      {"simple", true, true, "\"simple\""},
      {"uno\r\ndos", false, true, "unodos"},
      {"uno\r\ndos", false, false, "\"uno\r\ndos\""},
      {"", true, true, ""},
      {"Año", false, true, "A\xf1o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const QByteArray out =
        Csv({{QString::fromUtf8(c.Text), 0, 0, 300, 60}, {"Z", 300, 0, 50, 60}}, [&](TfrxCSVExport& f) {
          f.ForcedQuotes = c.Forced;
          f.NoSysSymbols = c.NoSysSymbols;
        });
    EXPECT_EQ(out, QByteArray(c.Line) + (c.Forced ? ";\"Z\"\r\n" : ";Z\r\n"));
  }
}

TEST(TfrxCSVExport, RowsWithoutObjectsAreEmptyLinesAndPagesFollowEachOther) {
  TTableReport report({{{"A", 0, 0, 100, 20}, {"B", 0, 40, 100, 20}}, {{"C", 0, 0, 100, 20}}});
  TfrxCSVExport filter;
  EXPECT_EQ(report.Export(filter), "A\r\n\r\nB\r\nC\r\n");
}

}  // namespace
