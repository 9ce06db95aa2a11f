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

TEST(TfrxCSVExport, EncodingDecidesTheBytesOfTextsAndSeparator) {
  // "Año" (ñ), "5 €" and "nº" differ in every encoding; 850 has no "€".
  const std::vector<TMemoSpec> page{{"Año", 0, 0, 100, 20}, {"5 €", 100, 0, 100, 20}, {"nº", 200, 0, 100, 20}};
  const struct {
    TfrxTextEncoding Encoding;
    bool Bom;
    const char* Separator;
    QByteArray Expected;
  } cases[] = {
      {teANSI, true, ";", "A\xf1o;5 \x80;n\xba\r\n"},
      {teOEM, false, ";", "A\xa4o;5 ?;n\xa7\r\n"},
      {teUTF8, false, ";", "A\xc3\xb1o;5 \xe2\x82\xac;n\xc2\xba\r\n"},
      {teUTF8, true, ";",
       "\xef\xbb\xbf"
       "A\xc3\xb1o;5 \xe2\x82\xac;n\xc2\xba\r\n"},
      // A separator outside ASCII stays a whole character, also where the
      // last field's separator is taken off.
      {teUTF8, false, "¦",
       "A\xc3\xb1o\xc2\xa6"
       "5 \xe2\x82\xac\xc2\xa6n\xc2\xba\r\n"},
      {teANSI, false, "¦",
       "A\xf1o\xa6"
       "5 \x80\xa6n\xba\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Encoding) << ' ' << c.Bom << ' ' << c.Separator);
    EXPECT_EQ(Csv(page,
                  [&](TfrxCSVExport& f) {
                    f.Encoding = c.Encoding;
                    f.UTF8BOM = c.Bom;
                    f.Separator = QString::fromUtf8(c.Separator);
                  }),
              c.Expected);
  }
  // A field holding the separator character is quoted in UTF-8 too.
  EXPECT_EQ(Csv({{"a¦b", 0, 0, 100, 20}},
                [](TfrxCSVExport& f) {
                  f.Encoding = teUTF8;
                  f.Separator = QString::fromUtf8("¦");
                }),
            "\"a\xc2\xa6"
            "b\"\r\n");
}

TEST(TfrxCSVExport, OemCodepageSwitchIsAViewOfEncoding) {
  // Set by name, as the command line and stored settings do.
  const struct {
    TfrxTextEncoding Before;
    bool Oem;
    TfrxTextEncoding After;
  } cases[] = {
      {teANSI, true, teOEM},   {teUTF8, true, teOEM},   {teOEM, false, teANSI},
      {teUTF8, false, teUTF8}, {teANSI, false, teANSI},
  };
  for (const auto& c : cases) {
    TfrxCSVExport filter;
    filter.Encoding = c.Before;
    const TPropInfo* oem = filter.ClassInfo().FindProp(u"OEMCodepage");
    ASSERT_NE(oem, nullptr);
    oem->Set(filter, qint64(c.Oem));
    EXPECT_EQ(filter.Encoding, c.After) << c.Before << ' ' << c.Oem;
    EXPECT_EQ(std::get<qint64>(oem->Get(filter)), c.After == teOEM ? 1 : 0);
  }
}

}  // namespace
