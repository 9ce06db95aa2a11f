#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "export/formats/csv/csv_export.h"
#include "export/formats/text/text_export.h"
#include "export/formats/xml/xml_export.h"
#include "export/table_report.h"
#include "platform/exception.h"
#include "storage/code_page.h"
#include "test_printers.h"

namespace {

constexpr auto haRight = TfrxHAlign::haRight;
constexpr int kAllSides = ftLeft | ftRight | ftTop | ftBottom;

// The plain text of one page with the filter's settings changed by Setup.
template <class Setup>
QByteArray Text(const std::vector<std::vector<TMemoSpec>>& Pages, Setup Change) {
  TTableReport report(Pages);
  TfrxSimpleTextExport filter;
  Change(filter);
  return report.Export(filter);
}

TEST(TfrxSimpleTextExport, CharacterCellsComeFromThePagesTexts) {
  // Ten characters of 10 points in 100 x 20 pixels: cells of 6 x 10 pixels,
  // so the text 60 pixels right and 30 down starts in column 10, row 3;
  // of the ten empty columns in front two are kept, and the empty rows go.
  const QByteArray out = Text({{{"0123456789", 60, 30, 100, 20}}}, [](auto&) {});
  EXPECT_EQ(out, "  0123456789\r\n\f");
  // A page without objects: only the form feed, or nothing without page breaks.
  EXPECT_EQ(Text({{}}, [](auto&) {}), "\f");
  EXPECT_EQ(Text({{}}, [](TfrxSimpleTextExport& f) { f.PageBreaks = false; }), "");
  // Empty rows are kept as bare line ends when asked.
  EXPECT_EQ(Text({{{"0123456789", 0, 20, 100, 20}}}, [](TfrxSimpleTextExport& f) { f.EmptyLines = true; }).left(18),
            "\r\n\r\n0123456789\r\n\r\n");
}

TEST(TfrxSimpleTextExport, AlignmentFramesAndSqueezedColumns) {
  // Right-aligned in 100 pixels = 17 columns less 2: 10 blanks, then "abcde".
  EXPECT_EQ(
      Text({{{"0123456789", 0, 0, 100, 20}, {"abcde", 0, 20, 100, 20, TfrxFormatKind::fkText, haRight}}}, [](auto&) {}),
      "0123456789\r\n          abcde\r\n\f");
  // A framed text two rows high: "-" above it and on its last row, "|"
  // left of it and on its last column but one; no corners of their own.
  const QByteArray framed =
      Text({{{"0123456789", 60, 30, 100, 20, TfrxFormatKind::fkText, TfrxHAlign::haLeft, kAllSides}}},
           [](TfrxSimpleTextExport& f) { f.Frames = true; });
  EXPECT_EQ(framed,
            "  -----------------\r\n"
            "  |0123456789     |\r\n"
            "  -----------------\r\n"
            "\f")
      << framed.toStdString();
  // Two texts far apart on one row, and an empty text object below, which
  // makes the columns one pixel wide: the empty columns between the texts
  // are squeezed to two.
  for (const bool withEmptyObject : {false, true}) {
    std::vector<TMemoSpec> page{{"uno", 0, 0, 30, 20}, {"dos", 400, 0, 30, 20}};
    if (withEmptyObject) page.push_back({"", 0, 40, 400, 20});
    EXPECT_EQ(Text({page}, [](auto&) {}), "uno  dos\r\n\f") << withEmptyObject;
  }
}

TEST(TfrxSimpleTextExport, OemCodePageWritesSpanishLettersAsDosBytes) {
  const QByteArray out =
      Text({{{QString::fromUtf8("Año señor"), 0, 0, 100, 20}}}, [](TfrxSimpleTextExport& f) { f.Encoding = teOEM; });
  EXPECT_EQ(out, "A\xa4o se\xa4or\r\n\f");
}

TEST(TfrxSimpleTextExport, Utf8CellsAreCharactersSoColumnsStayAligned) {
  // Right-aligned and framed texts with letters that take two or three
  // bytes in UTF-8: the text reads the same in every encoding that has
  // those letters, so alignment and frames count characters, not bytes.
  // (The frame's left side keeps the column before the texts.)
  const std::vector<std::vector<TMemoSpec>> pages{{
      {"0123456789", 60, 0, 100, 20},
      {"señor", 60, 20, 100, 20, TfrxFormatKind::fkText, haRight},
      {"abcde", 60, 40, 100, 20, TfrxFormatKind::fkText, haRight},
      {"5 € nº", 60, 80, 100, 20, TfrxFormatKind::fkText, TfrxHAlign::haLeft, kAllSides},
  }};
  const QString expected = QString::fromUtf8(
      "   0123456789\r\n"
      "             señor\r\n"
      "             abcde\r\n"
      "  -----------------\r\n"
      "  |5 € nº         |\r\n"
      "  -----------------\r\n\f");
  for (const TfrxTextEncoding encoding : {teANSI, teUTF8}) {
    const QByteArray out = Text(pages, [&](TfrxSimpleTextExport& f) {
      f.Encoding = encoding;
      f.Frames = true;
    });
    EXPECT_EQ(encoding == teUTF8 ? QString::fromUtf8(out) : DecodeCodePage(out.toStdString()), expected)
        << out.toStdString();
  }
}

TEST(TableExports, BadInputGivesAClearErrorOrAnEmptyValidFile) {
  const std::function<std::unique_ptr<TfrxCustomExportFilter>()> makers[] = {
      [] { return std::make_unique<TfrxXMLExport>(); },
      [] { return std::make_unique<TfrxCSVExport>(); },
      [] { return std::make_unique<TfrxSimpleTextExport>(); },
  };
  for (const auto& make : makers) {
    TTableReport report({{{"Uno", 0, 0, 100, 20}}, {}});
    const std::unique_ptr<TfrxCustomExportFilter> filter = make();
    SCOPED_TRACE(filter->ClassName().toStdString());
    // A range that selects no page, and a page without objects: files
    // without content, or a workbook with an empty sheet.
    filter->PageNumbers = "5-3";
    const QByteArray none = report.Export(*filter);
    filter->PageNumbers = "2";
    const QByteArray empty = report.Export(*filter);
    if (dynamic_cast<TfrxXMLExport*>(filter.get())) {
      for (const QByteArray& workbook : {none, empty}) {
        EXPECT_TRUE(workbook.contains("<Table ss:ExpandedColumnCount=\"0\" ss:ExpandedRowCount=\"0\""));
        EXPECT_TRUE(workbook.endsWith("</Workbook>\r\n"));
      }
    } else {
      EXPECT_EQ(none, "");
      EXPECT_EQ(empty, dynamic_cast<TfrxSimpleTextExport*>(filter.get()) ? "\f" : "");
    }

    // A folder that does not exist: the error names the file, nothing is left.
    filter->PageNumbers.clear();
    filter->Stream = nullptr;
    filter->FileName = "/no/such/folder/out" + filter->DefaultExt;
    report.Report.EngineOptions.NewSilentMode = simReThrow;
    try {
      Export(report.Pages, filter.get());
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains("/no/such/folder/out")) << E.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(filter->FileName));
  }
}

}  // namespace
