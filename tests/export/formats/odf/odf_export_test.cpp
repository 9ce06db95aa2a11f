/*
 * Exercises the OpenDocument spreadsheet and text filters by exporting small in-memory table
 * reports, reading the written zip back into named entries and matching their XML or binary
 * content as plain text. ExportOf runs a filter over a TTableReport and passes the archive bytes
 * to ReadArchive, and TPackage looks entries up by name. Count and From give occurrence counts and
 * the tail of a document from a marker, so a check can be narrowed to one style or one row.
 * Further tests load an example report with a corrupted picture, check that failed exports leave
 * the destination untouched, and check the filters' descriptions and settable properties.
 */
#include "export/formats/odf/odf_export.h"
#include "export/formats/formats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "export/layout/zip_reading.h"
#include "export/table_report.h"
#include "objects/class_registration.h"
#include "platform/canvas_test_fonts.h"
#include "platform/exception.h"
#include "storage/report.h"

namespace {

using namespace zip_reading;

// The package one export wrote, entry by entry.
struct TPackage {
  std::vector<TEntry> Entries;
  // Looks an entry up by exact name. A missing entry is recorded as a test failure but yields an
  // empty string, so the test goes on and its own text checks fail instead of dereferencing a null
  // entry.
  std::string Get(const std::string& Name) const {
    const TEntry* e = Find(Entries, Name);
    EXPECT_TRUE(e) << Name;
    return e ? e->Content : std::string();
  }
  std::string Content() const { return Get("content.xml"); }
};

TPackage ExportOf(TTableReport& Report, TfrxODFExport& Filter) {
  return {ReadArchive(Report.Export(Filter).toStdString())};
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  // Each search restarts one character after the last hit, so overlapping matches are counted:
  // Count("aaa", "aa") is 2. A text without the part gives 0.
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// The lines of the document from the first that holds From on.
std::string From(const std::string& Text, const std::string& Part) {
  // Returns the text from the first occurrence onward, or an empty string when Part is absent, so
  // a following find on the result gives npos and an EXPECT_NE fails.
  const size_t at = Text.find(Part);
  return at == std::string::npos ? std::string() : Text.substr(at);
}

TEST(ODFExport, OnePageOneTextMakesAPackageWithMediaTypeFirst) {
  TTableReport report({{{"Factura 7", 40, 40, 200, 30}}});
  TfrxODSExport ods;
  // Without the page background, whose look would be the first style.
  ods.Background = false;
  // The document is built in a private folder that is removed afterwards.
  QTemporaryDir temp;
  // TMPDIR points at the private folder only for the export and is restored before the check, so
  // any scratch file the filter left behind shows up in the emptiness check below.
  const QByteArray oldTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", temp.path().toLocal8Bit());
  const TPackage p = ExportOf(report, ods);
  qputenv("TMPDIR", oldTemp);
  EXPECT_TRUE(QDir(temp.path()).isEmpty());

  ASSERT_FALSE(p.Entries.empty());
  // The media type entry must come first and be stored uncompressed (method 0), with the
  // spreadsheet media type as its whole content.
  EXPECT_EQ(p.Entries[0].Name, "mimetype");
  EXPECT_EQ(p.Entries[0].Method, 0u);
  EXPECT_EQ(p.Entries[0].Content, "application/vnd.oasis.opendocument.spreadsheet");
  std::vector<std::string> names;
  for (const TEntry& e : p.Entries) names.push_back(e.Name);
  // The complete entry list in order: any extra, missing or reordered entry fails.
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "Thumbnails/thumbnail.png",
                                             "content.xml", "meta.xml", "styles.xml"}));

  const std::string content = p.Content();
  // rfind starting at position 0 can only match at the start, so this is a starts-with check on
  // the XML declaration.
  EXPECT_EQ(content.rfind(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>)", 0), 0u);
  EXPECT_EQ(Count(content, "<table:table "), 1u);
  // Boundaries 40, 70 and the paper's bottom edge is not one: one row of
  // the object between 40 and 70, the rows above it from the top.
  EXPECT_NE(content.find(R"(<table:table-cell table:style-name="ce0" office:value-type="string">)"), std::string::npos);
  EXPECT_NE(content.find("<text:p>Factura 7</text:p>"), std::string::npos);
  EXPECT_NE(content.find(R"(<office:spreadsheet>)"), std::string::npos);
  // A cell without fill is white; the font face is declared once.
  EXPECT_NE(From(content, R"(style:name="ce0")").find(R"(fo:background-color="#ffffff")"), std::string::npos);
  EXPECT_EQ(Count(content, "<style:font-face "), 1u);

  const std::string manifest = p.Get("META-INF/manifest.xml");
  for (const char* entry :
       {R"(manifest:media-type="application/vnd.oasis.opendocument.spreadsheet" manifest:full-path="/")",
        R"(manifest:media-type="text/xml" manifest:full-path="content.xml")",
        R"(manifest:media-type="text/xml" manifest:full-path="styles.xml")",
        R"(manifest:media-type="text/xml" manifest:full-path="meta.xml")"})
    EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
  const std::string meta = p.Get("meta.xml");
  EXPECT_NE(meta.find("<meta:initial-creator>Folioforge</meta:initial-creator>"), std::string::npos);
  // Only the date prefix of the creation date is matched, so the time that follows is left free.
  EXPECT_NE(meta.find("<meta:creation-date>" + QDate::currentDate().toString(Qt::ISODate).toStdString()),
            std::string::npos);
  // A4 without margins.
  const std::string styles = p.Get("styles.xml");
  // Page size in centimetres and a zero top margin, matched as one run of attributes, so their
  // order is fixed as well.
  EXPECT_NE(styles.find(R"(fo:page-width="21.0cm" fo:page-height="29.7cm" fo:margin-top="0.000cm")"),
            std::string::npos);
  const QImage thumbnail = QImage::fromData(QByteArray::fromStdString(p.Get("Thumbnails/thumbnail.png")));
  EXPECT_EQ(thumbnail.size(), QSize(159, 225));
}

TEST(ODFExport, CellTextsAreEscapedOrSplitIntoSpans) {
  // Four memos stacked in a 200-wide column: XML specials with a CR LF, bold and italic tags, a
  // numeric text with a grouping point and a comma for decimals, and runs of blanks with a tab and
  // a trailing blank.
  TTableReport report({{{"a < b & \"c\"\r\nsecond", 0, 0, 200, 40},
                        {"plain <b>bold</b><i>x</i>", 0, 40, 200, 20, TfrxFormatKind::fkText, TfrxHAlign::haLeft, 0,
                         [](TfrxMemoView&) {}},
                        {"1.234,50", 0, 60, 200, 20, TfrxFormatKind::fkNumeric, TfrxHAlign::haRight, 0,
                         [](TfrxMemoView& m) { m.DisplayFormat().DecimalSeparator = ","; }},
                        {"  Total:   9\t€ ", 0, 80, 200, 20}}});
  // The prepared page does not keep the markup flag: set on the built page
  // and kept as an edit of the page, which the export walk builds from.
  TfrxComponent* page = report.Pages.GetPage(0);
  // Turns markup on only for the memo named Setup1; ModifyPage stores the edited page back so the
  // export walk sees the flag.
  for (TfrxComponent* c : page->AllObjects())
    if (c->Name() == "Setup1") static_cast<TfrxMemoView*>(c)->AllowHTMLTags = true;
  report.Pages.ModifyPage(0, page);
  TfrxODSExport ods;
  // Traced blank handling: "  Total:   9\t€ " gives text:s c=2 for the two leading blanks, keeps
  // one literal blank after "Total:" and writes the other two as text:s c=2, turns the tab into
  // text:tab and the lone trailing blank into text:s. "1.234,50" loses its grouping point and its
  // comma becomes a point.
  const std::string content = ExportOf(report, ods).Content();
  // The CR LF splits the text into two paragraphs, and <, & and the double quote become entities.
  EXPECT_NE(content.find("<text:p>a &lt; b &amp; &quot;c&quot;</text:p>"), std::string::npos);
  EXPECT_NE(content.find("<text:p>second</text:p>"), std::string::npos);
  // Runs of equal look; the bold run and the italic one get styles.
  EXPECT_NE(content.find(R"(<text:span text:style-name="ss-1">plain<text:s/></text:span>)"), std::string::npos);
  // Side by side: anything between two spans would be read as a blank.
  EXPECT_NE(content.find(
                R"(<text:span text:style-name="ss-2">bold</text:span><text:span text:style-name="ss-3">x</text:span>)"),
            std::string::npos);
  // The weight is looked for in the text that follows the run's style name.
  EXPECT_NE(From(content, R"(style:name="ss-2")").find(R"(fo:font-weight="bold")"), std::string::npos);
  EXPECT_NE(From(content, R"(style:name="ss-3")").find(R"(fo:font-style="italic")"), std::string::npos);
  // Blanks that readers would collapse or drop are written as elements.
  EXPECT_NE(content.find(R"(<text:p><text:s text:c="2"/>Total: <text:s text:c="2"/>9<text:tab/>€<text:s/></text:p>)"),
            std::string::npos);
  // The number alone, with a point before the decimals.
  EXPECT_NE(content.find("<text:p>1234.50</text:p>"), std::string::npos);
}

TEST(ODFExport, SpansCoverCellsAndPagesBreakRows) {
  // A 200-wide header above two 100-wide cells, on two pages. The edges at 0, 100 and 200 make the
  // text columns, so the header spans two of them.
  const std::vector<TMemoSpec> page{{"Cabecera", 0, 0, 200, 20}, {"A", 0, 20, 100, 20}, {"B", 100, 20, 100, 20}};
  TTableReport report({page, page});
  TfrxODSExport ods;
  const std::string content = ExportOf(report, ods).Content();
  EXPECT_NE(content.find(R"(table:number-columns-spanned="2" office:value-type="string">)"), std::string::npos);
  // The cell that the header covers, then the cell beyond the last column.
  const std::string header = From(content, "<text:p>Cabecera</text:p>");
  // After the header's cell, the cell it covers must come before the next row starts.
  EXPECT_LT(header.find(R"(<table:covered-table-cell table:style-name="ceb"/>)"), header.find("<table:table-row"));
  // Two pages give exactly one break row: none comes before the first page.
  EXPECT_EQ(Count(content, R"(<table:table-row table:style-name="ro_breaked"/>)"), 1u);
  // The break row stands right before the second page's first row.
  const std::string second = From(From(content, "ro_breaked\"/>"), "<text:p>");
  EXPECT_EQ(second.rfind("<text:p>Cabecera</text:p>", 0), 0u);
  // Two columns of texts and the rest of the page, up to the page
  // background's right edge.
  EXPECT_EQ(Count(content, "<table:table-column "), 3u);

  // "Continuo": no empty rows, no breaks.
  TfrxODSExport continuous;
  // With EmptyLines off, the same two pages export with no break row.
  continuous.EmptyLines = false;
  EXPECT_EQ(Count(ExportOf(report, continuous).Content(), "ro_breaked\"/>"), 0u);
}

TEST(ODFExport, PicturesBecomeFilesOfThePackage) {
  // Two picture memos side by side, each with a colour as its last argument, and a text below
  // them; the report is exported once as EMF and once as BMP.
  TTableReport report({{{"", 0, 0, 80, 60, {}, {}, 0, nullptr, {}, clRed},
                        {"", 100, 0, 80, 60, {}, {}, 0, nullptr, {}, TColor(0xFF0000)},
                        {"Pie", 0, 80, 80, 20}}});
  for (const bool emf : {true, false}) {
    SCOPED_TRACE(emf ? "emf" : "bmp");
    TfrxODSExport ods;
    ods.ExportEMF = emf;
    const std::string ext = emf ? ".emf" : ".bmp";
    const TPackage p = ExportOf(report, ods);
    const std::string content = p.Content();
    const std::string manifest = p.Get("META-INF/manifest.xml");
    // Pictures are numbered from 1 in both the drawing name and the file name, and each file
    // appears in the manifest with a non-empty media type.
    for (int k = 1; k <= 2; ++k) {
      const std::string name = "Pictures/pic" + std::to_string(k) + ext;
      EXPECT_NE(content.find("draw:name=\"Picture" + std::to_string(k) + "\""), std::string::npos);
      EXPECT_NE(content.find("xlink:href=\"" + name + "\""), std::string::npos);
      EXPECT_NE(manifest.find("manifest:full-path=\"" + name + "\""), std::string::npos);
      EXPECT_EQ(manifest.find("manifest:media-type=\"\""), std::string::npos);
    }
    EXPECT_NE(content.find(R"(svg:width="2.078cm")"), std::string::npos);
    const std::string first = p.Get("Pictures/pic1" + ext);
    if (emf) {
      // Header, stretched bitmap, end; the bits are bottom-up BGR.
      ASSERT_GT(first.size(), 200u);
      EXPECT_EQ(U32(first, 0), 1u);
      EXPECT_EQ(U32(first, 40), 0x464D4520u);
      // The field at offset 48 must equal the whole file's size; the bitmap record is read from
      // offset 88 on.
      EXPECT_EQ(U32(first, 48), first.size());
      EXPECT_EQ(U32(first, 88), 81u);
      // The bits start at 88 plus the offset stored 56 bytes into the record.
      const size_t bits = 88 + U32(first, 88 + 56);
      // Middle row: half the height times the row stride, where each row of 3-byte pixels is
      // rounded up to a multiple of 4 (width 10 gives 33 & ~3 = 32 bytes), then 30 bytes more,
      // which is pixel index 10 of that row.
      const size_t middle = bits + (U32(first, 88 + 80 + 8) / 2) * ((U32(first, 88 + 84) * 3 + 3) & ~3u) + 30;
      // In BGR order a red pixel has blue 0 and red 255.
      EXPECT_EQ(uint8_t(first[middle]), 0u);
      EXPECT_EQ(uint8_t(first[middle + 2]), 255u);
      // The final record is read 20 bytes before the file's end.
      EXPECT_EQ(U32(first, first.size() - 20), 14u);
    } else {
      const QImage image = QImage::fromData(QByteArray::fromStdString(first), "BMP");
      // The centre pixel of the first picture must be pure red.
      EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 0));
    }
  }
}

TEST(ODFExport, APictureThatFailsToDecodeBecomesABlankPicture) {
  // The invoice with the compressed data of its first picture overwritten.
  QFile source(QStringLiteral(VISOR_EXAMPLES) + "/invoice.fp3");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QByteArray fp3 = source.readAll();
  // Finds the first hex-encoded IDAT marker after the picture cache. Its 8 hex characters are
  // skipped and the next 400 are replaced by '0', so the file keeps its length.
  const qsizetype data = fp3.indexOf("49444154", fp3.indexOf("<picturecache"));  // "IDAT"
  ASSERT_GT(data, 0);
  fp3.replace(data + 8, 400, QByteArray(400, '0'));
  QTemporaryDir dir;
  QFile broken(dir.filePath("broken.fp3"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(fp3);
  broken.close();

  EnsureFontDatabase();
  frxRegisterClasses();
  TfrxReport report;
  ASSERT_TRUE(report.PreviewPages().LoadFromFile(broken.fileName(), true));
  // With simReThrow an error reaches the test as an exception, so the broken picture must not stop
  // the export.
  report.EngineOptions.NewSilentMode = simReThrow;
  TfrxODSExport ods;
  // BMP output, so that QImage can decode each picture file below.
  ods.ExportEMF = false;
  ods.FileName = dir.filePath("broken.ods");
  ods.ShowDialog = ods.ShowProgress = false;
  ASSERT_TRUE(Export(report, &ods));
  QFile out(ods.FileName);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const TPackage p{ReadArchive(out.readAll().toStdString())};
  EXPECT_NE(p.Content().find("FACTURA"), std::string::npos);
  // Every picture keeps its cell and file; the broken ones are blank.
  int blank = 0, drawn = 0;
  // Only Pictures/ entries are checked. Each must decode, and it counts as blank when every pixel
  // is white; the inner loops stop at the first pixel that is not white.
  for (const TEntry& e : p.Entries) {
    if (e.Name.rfind("Pictures/", 0) != 0) continue;
    const QImage image =
        QImage::fromData(QByteArray::fromStdString(e.Content), "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << e.Name;
    bool white = true;
    for (int y = 0; y < image.height() && white; ++y)
      for (int x = 0; x < image.width() && white; ++x) white = image.pixel(x, y) == qRgb(255, 255, 255);
    (white ? blank : drawn) += 1;
  }
  // At least one picture came out blank and at least one is still drawn, so the corruption did not
  // blank every picture.
  EXPECT_GT(blank, 0);
  EXPECT_GT(drawn, 0);
}

TEST(ODFExport, TextDocumentHoldsTheTableInItsTextBody) {
  TTableReport report({{{"Uno", 0, 0, 100, 20}, {"Dos", 0, 20, 100, 20}}});
  TfrxODTExport odt;
  odt.Background = false;
  const TPackage p = ExportOf(report, odt);
  EXPECT_EQ(p.Get("mimetype"), "application/vnd.oasis.opendocument.text");
  const std::string content = p.Content();
  EXPECT_NE(content.find("<office:text>"), std::string::npos);
  EXPECT_EQ(content.find("<office:spreadsheet>"), std::string::npos);
  // In the text document, a cell text is a paragraph that carries a paragraph style.
  EXPECT_NE(content.find(R"(<text:p text:style-name="p0">Uno</text:p>)"), std::string::npos);
  EXPECT_NE(content.find(R"(<text:p text:style-name="pb"/>)"), std::string::npos);
  // Text properties belong to the paragraph styles, not the cell styles.
  const auto styleOf = [&](const std::string& Name) {
    // The style's markup from its name up to its closing tag.
    const std::string from = From(content, "style:name=\"" + Name + "\"");
    return from.substr(0, from.find("</style:style>"));
  };
  EXPECT_EQ(styleOf("ce0").find("style:text-properties"), std::string::npos);
  EXPECT_NE(styleOf("p0").find(R"(style:text-properties style:font-name="Arial")"), std::string::npos);
}

TEST(ODFExport, FailuresLeaveNoFile) {
  TTableReport report({{{"Texto", 0, 0, 100, 20}}});
  struct TCase {
    const char* Name;
    std::function<void(TfrxODSExport&, const QString&)> Arrange;
    QString Message;
  };
  // A destination inside a folder that does not exist, whose error must name the file, and a
  // reversed range 5-3 that selects no page.
  const std::vector<TCase> cases{
      {"missing folder", [](TfrxODSExport& F, const QString& Dir) { F.FileName = Dir + "/falta/informe.ods"; },
       "informe.ods"},
      {"no page in range", [](TfrxODSExport& F, const QString&) { F.PageNumbers = "5-3"; }, "selects none"},
  };
  for (const TCase& c : cases) {
    QTemporaryDir dir;
    TfrxODSExport ods;
    ods.FileName = dir.filePath("informe.ods");
    ods.ShowDialog = ods.ShowProgress = false;
    {
      QFile old(ods.FileName);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    // Set again on every pass, because the cases and the silent check below share one report.
    report.Report.EngineOptions.NewSilentMode = simReThrow;
    c.Arrange(ods, dir.path());
    try {
      Export(report.Pages, &ods);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(c.Message)) << c.Name << ": " << e.Message().toStdString();
    }
    // The old file as it was, nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"informe.ods"});
    // The earlier file is neither replaced nor truncated.
    QFile old(dir.filePath("informe.ods"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old") << c.Name;
  }

  // Silently: the export says it failed.
  QTemporaryDir dir;
  TfrxODSExport ods;
  ods.FileName = dir.filePath("informe.ods");
  ods.ShowDialog = ods.ShowProgress = false;
  // Page 9 is out of range for a one-page report. In simSilent mode Export returns false and
  // creates nothing in the empty folder.
  ods.PageNumbers = "9";
  report.Report.EngineOptions.NewSilentMode = simSilent;
  EXPECT_FALSE(Export(report.Pages, &ods));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(ODFExport, SettingsAreNamedAndFiltersDescribed) {
  TfrxODSExport ods;
  TfrxODTExport odt;
  EXPECT_EQ(ods.GetDescription(), QString::fromUtf8("Hoja de Cálculo OpenOffice"));
  EXPECT_EQ(odt.GetDescription(), "Texto OpenOffice");
  // A filter string is a description, then a vertical bar, then a file pattern.
  EXPECT_EQ(ods.FilterDesc, QString::fromUtf8("Hoja de Cálculo Openoffice (*.ods)|*.ods"));
  EXPECT_EQ(odt.FilterDesc, "Texto OpenOffice (*.odt)|*.odt");
  EXPECT_EQ(ods.DefaultExt, ".ods");
  EXPECT_EQ(odt.DefaultExt, ".odt");
  // What --set reaches: booleans as enumeration ordinals, texts as texts.
  const TClassInfo& info = odt.ClassInfo();
  // Every listed setting must be reachable by name through the class info.
  for (const char* name : {"ExportEMF", "ExportStyles", "ExportPageBreaks", "OpenAfterExport", "Wysiwyg", "Background",
                           "EmptyLines", "SuppressPageHeadersFooters", "Creator"})
    EXPECT_TRUE(info.FindProp(QString::fromLatin1(name))) << name;
  // Booleans are set through their ordinal, 0 for false and 1 for true, while the text property
  // takes a QString.
  info.FindProp(u"ExportEMF")->Set(odt, qint64(0));
  info.FindProp(u"Creator")->Set(odt, QString("Contabilidad"));
  info.FindProp(u"SuppressPageHeadersFooters")->Set(odt, qint64(1));
  EXPECT_FALSE(odt.ExportEMF);
  EXPECT_EQ(odt.Creator, "Contabilidad");
  EXPECT_TRUE(odt.SuppressPageHeadersFooters);
  // Format lookup accepts the name in either case and makes a filter of the matching class.
  EXPECT_EQ(frxFindExportFormat("ODT")->Make()->ClassInfo().ClassName, "TfrxODTExport");
  EXPECT_EQ(frxFindExportFormat("ods")->Make()->ClassInfo().ClassName, "TfrxODSExport");
}

}  // namespace
