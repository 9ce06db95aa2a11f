/*
 * Exports small prepared reports with TfrxRTFExport and reads the RTF text back through helpers
 * that split it into CRLF lines, table rows, font entries and colour entries. TRtfReport builds
 * the prepared pages from one template page filled by a callback, and its Export returns the
 * written document without dialogs or progress. The tests then check the filter's static text
 * helpers, the document head and page sections, row and cell definitions, merged cells, colours
 * and borders, pictures in WMF and EMF form, merged rich text, markup, cancellation through a fake
 * progress window, failure cleanup and the filter's registered settings.
 */
#include "export/formats/rtf/rtf_export.h"
#include "export/formats/formats.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "export/core/export_ui.h"
#include "export/core/preview_pages_export.h"
#include "export/table_report.h"
#include "objects/bands.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "objects/rich_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/exception.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// A prepared report whose pages repeat one template page. Fill puts the
// template's objects on it; pages have the template's default margins.
struct TRtfReport {
  // Report is declared before Pages, so it is built before the reference to its preview pages is
  // taken.
  TfrxReport Report;
  TfrxPreviewPages& Pages = Report.PreviewPages();

  TRtfReport(int PageCount, const std::function<void(TfrxReportPage&, TfrxPreviewPages&)>& Fill) {
    EnsureFontDatabase();
    frxRegisterClasses();
    // The braces and ñ in the name later test escaping and encoding in the info title.
    Report.ReportOptions.Name = QStringLiteral("Informe {Año}");
    TfrxReportPage page;
    page.SetName(QStringLiteral("Page1"));
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 10;
    Pages.Initialize();
    Pages.Engine.Running = true;
    Fill(page, Pages);
    // The source page is added after Fill so it carries the filled objects; each page then
    // receives every template object.
    Pages.AddSourcePage(&page);
    for (int i = 0; i < PageCount; ++i) {
      Pages.AddPage(&page);
      for (int c = 0; c < page.ObjectCount(); ++c) Pages.AddObject(page.Objects(c));
    }
    Pages.Finish();
    Pages.Engine.Running = false;
  }

  // The document the filter writes, without dialogs or progress.
  QString Export(TfrxRTFExport& Filter) { return QString::fromLatin1(ExportToBytes(Pages, Filter)); }
};

template <class T>
T* AddView(TfrxComponent& Parent, const QString& Name, double Left, double Top, double Width, double Height) {
  // Add takes the new view and returns it as a component; the cast restores the T just created.
  auto* view = static_cast<T*>(Parent.Add(std::make_unique<T>()));
  view->SetName(Name);
  view->SetBounds(Left, Top, Width, Height);
  return view;
}

TfrxMemoView* AddMemo(TfrxComponent& Parent, const QString& Text, double Left, double Top, double Width = 100,
                      double Height = 20) {
  // Names are M followed by the parent's child count before adding, so M0, M1 and so on stay
  // unique within a parent.
  auto* memo = AddView<TfrxMemoView>(Parent, QStringLiteral("M%1").arg(Parent.ObjectCount()), Left, Top, Width, Height);
  memo->SetText(Text);
  // Its own font, not the page's.
  memo->SetParentFont(false);
  return memo;
}

// A one-page report of the given text objects (text, left, top, width,
// height).
struct TMemoAt {
  QString Text;
  double Left, Top, Width = 100, Height = 20;
};
TRtfReport TextsReport(const std::vector<TMemoAt>& Memos, int PageCount = 1) {
  return TRtfReport(PageCount, [&](TfrxReportPage& Page, TfrxPreviewPages&) {
    for (const TMemoAt& m : Memos) AddMemo(Page, m.Text, m.Left, m.Top, m.Width, m.Height);
  });
}

// The writer ends lines with CR LF, so splitting on it gives one entry per written line plus an
// empty last entry.
QStringList Lines(const QString& Doc) { return Doc.split(QStringLiteral("\r\n")); }

// The written table rows: each row's definition (the "\trowd" line) and its
// content (the lines up to the row end).
struct TRow {
  QString Definition;
  QString Content;
};
std::vector<TRow> Rows(const QString& Doc) {
  std::vector<TRow> rows;
  const QStringList lines = Lines(Doc);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1String("\\trowd"))) continue;
    TRow row{lines[i], {}};
    // Content collects the lines after the definition up to the row-end line, which the outer
    // loop's increment then steps over.
    for (++i; i < lines.size() && !lines[i].startsWith(QLatin1String("\\pard\\intbl{\\trowd")); ++i)
      row.Content += lines[i];
    rows.push_back(row);
  }
  return rows;
}

// The rows whose content holds Text.
std::vector<TRow> RowsWith(const QString& Doc, const QString& Text) {
  std::vector<TRow> found;
  for (const TRow& row : Rows(Doc))
    if (row.Content.contains(Text)) found.push_back(row);
  return found;
}

// "\trrh-N" of a row definition: N.
int RowHeight(const TRow& Row) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\\\trrh-?(\\d+)")).match(Row.Definition);
  // The minus, which marks an exact height, is dropped: \trrh-435 gives 435, and a definition with
  // no height gives -1.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A table's entries in order, from the line that starts it to the line
// that ends it: "{\f0\fcharset0 Arial}" entries, or the colour entries.
QStringList FontEntries(const QString& Doc) {
  const QString all = Doc.mid(Doc.indexOf(QLatin1String("{\\fonttbl")));
  // The font table ends where the colour table begins; the pattern finds entries even when the
  // table is wrapped over several lines.
  const QString table = all.left(all.indexOf(QLatin1String("}\r\n{\\colortbl")));
  QStringList entries;
  for (const QRegularExpressionMatch& m :
       QRegularExpression(QStringLiteral("\\{\\\\f\\d+\\\\fcharset\\d+ [^}]*\\}")).globalMatch(table))
    entries << m.captured();
  return entries;
}
QStringList ColorEntries(const QString& Doc) {
  const qsizetype at = Doc.indexOf(QLatin1String("{\\colortbl;"));
  // 11 is the length of "{\colortbl;", whose leading semicolon stands for colour 0, so the first
  // listed entry is colour 1.
  QString table = Doc.mid(at + 11, Doc.indexOf(QLatin1String("}\r\n{\\info"), at) - at - 11);
  // Entries can be wrapped, so line breaks are removed before splitting on semicolons.
  return table.remove(QStringLiteral("\r\n")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
// The number a colour has in the document (1-based; 0 when missing).
int ColorNumber(const QString& Doc, const char* Entry) {
  // indexOf gives -1 for a missing entry, which becomes 0.
  return int(ColorEntries(Doc).indexOf(QLatin1String(Entry))) + 1;
}
// The number of the font of that name in the document's font table.
int FontNumber(const QString& Doc, const QString& Name) {
  const QStringList entries = FontEntries(Doc);
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].endsWith(QLatin1Char(' ') + Name + QLatin1Char('}'))) return int(i);
  return -1;
}

TEST(RTFExport, TextOperations) {
  struct TCase {
    const char* Name;
    QString (*Operation)(const QString&);
    QString Input, Expected;
  };
  const std::vector<TCase> cases{
      {"final break dropped", TfrxRTFExport::StripFinalBreak, "uno\r\n", "uno"},
      {"a break alone", TfrxRTFExport::StripFinalBreak, "\r\n", ""},
      {"a single character stays", TfrxRTFExport::StripFinalBreak, "\n", "\n"},
      {"inner break stays", TfrxRTFExport::StripFinalBreak, "a\r\nb", "a\r\nb"},
      {"braces and backslashes", TfrxRTFExport::EscapeRTF, "a{b}\\c", "a\\{b\\}\\\\c"},
      {"inner break gets \\line", TfrxRTFExport::EscapeRTF, "a\r\nb\r\nc", "a\\line\r\nb\\line\r\nc"},
      {"final break gets none", TfrxRTFExport::EscapeRTF, "a\r\n", "a\r\n"},
      {"a lone carriage return gets none", TfrxRTFExport::EscapeRTF, "a\rb", "a\rb"},
      {"accented letter", TfrxRTFExport::EncodeChars, QString::fromUtf8("Año"), "A\\u241\\'3fo"},
      {"codes above 32767 unsigned", TfrxRTFExport::EncodeChars, QString::fromUtf8("€ \uFFFD"),
       "\\u8364\\'3f \\u65533\\'3f"},
      {"ASCII unchanged", TfrxRTFExport::EncodeChars, "a\\b{}", "a\\b{}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Operation(c.Input), c.Expected) << c.Name;

  EXPECT_EQ(TfrxRTFExport::ColorEntry(clRed), "\\red255\\green0\\blue0;");
  // TColor holds blue, green and red from high byte to low, so 0x00563412 gives red 0x12 = 18,
  // green 0x34 = 52 and blue 0x56 = 86.
  EXPECT_EQ(TfrxRTFExport::ColorEntry(0x00563412), "\\red18\\green52\\blue86;");
  // No colour reads as white.
  EXPECT_EQ(TfrxRTFExport::ColorEntry(clNone), "\\red255\\green255\\blue255;");

  TfrxRTFExport rtf;
  // Colour indices start at 1 and match without regard to case, so the upper-case copy finds entry
  // 1.
  EXPECT_EQ(rtf.ColorIndex("\\red1\\green2\\blue3;"), 1);
  EXPECT_EQ(rtf.ColorIndex("\\red9\\green9\\blue9;"), 2);
  EXPECT_EQ(rtf.ColorIndex("\\RED1\\green2\\blue3;"), 1);
  // Font indices start at 0; matching ignores case and the second argument, so ARIAL with 2 finds
  // 0.
  EXPECT_EQ(rtf.FontIndex("Arial", 0), 0);
  EXPECT_EQ(rtf.FontIndex("Symbol", 2), 1);
  EXPECT_EQ(rtf.FontIndex("ARIAL", 2), 0);
}

TEST(RTFExport, DocumentHasTablesInfoSectionAndRows) {
  TRtfReport report = TextsReport({{"Factura 7", 40, 40, 200, 30}});
  TfrxRTFExport rtf;
  // The braces in the creator must come out escaped in the author entry.
  rtf.Creator = QStringLiteral("Contabilidad {central}");
  const QString doc = report.Export(rtf);
  const QStringList lines = Lines(doc);
  ASSERT_GE(lines.size(), 8);
  EXPECT_EQ(lines[0], "{\\rtf1\\ansi");
  // The area fill's look comes first.
  EXPECT_EQ(lines[1], "{\\fonttbl{\\f0\\fcharset0 Arial}}");
  EXPECT_TRUE(lines[2].startsWith("{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"))
      << lines[2].toStdString();
  EXPECT_TRUE(
      lines[3].startsWith("{\\info{\\title Informe \\{A\\u241\\'3fo\\}}{\\author Contabilidad \\{central\\}}"
                          "{\\creatim\\yr" +
                          QString::number(QDate::currentDate().year())))
      << lines[3].toStdString();
  // The creation time ends the info line with a four-digit year and two-digit month, day, hour and
  // minute.
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("\\\\creatim\\\\yr\\d{4}\\\\mo\\d{2}\\\\dy\\d{2}\\\\hr\\d{2}\\\\min\\d{2}\\}\\}$"))
                  .match(lines[3])
                  .hasMatch())
      << lines[3].toStdString();
  // A4 (794 x 1123 pixels) with margins of 10 mm.
  EXPECT_EQ(lines[4], "\\pgwsxn11926\\pghsxn16867\\marglsxn565\\margrsxn565\\margtsxn565\\margbsxn565");
  EXPECT_EQ(lines[lines.size() - 2], "}");
  EXPECT_EQ(lines.back(), "") << "the last line ends with CR LF";

  const std::vector<TRow> rows = RowsWith(doc, "Factura 7");
  ASSERT_EQ(rows.size(), 1u);
  // The object's row: 30 pixels at 14.5 twips each, its cell from the left
  // margin (37.8 px = 565 / 15.05 twips) to its right edge.
  EXPECT_TRUE(rows[0].Definition.startsWith("\\trowd\\trrh-435\\trgaph15")) << rows[0].Definition.toStdString();
  // The right edge in page pixels is 10 fr01cm of margin plus left 40 and width 200; 38 pixels of
  // rounded margin are taken off before converting at 15.05 twips per pixel.
  const double right = 10 * fr01cm + 40 + 200;
  const int expectedEdge = qRound((right - 38) * 15.05);
  EXPECT_TRUE(rows[0].Definition.contains(QStringLiteral("\\cltxlrtb\\cellx%1").arg(expectedEdge)))
      << rows[0].Definition.toStdString();
  // Gaps of 2 and 1 pixels, line spacing 2, 10 points.
  EXPECT_TRUE(rows[0].Content.contains(
      "\\ql{\\f0\\fs20\\cf2\\sb29\\li15\\fi0\\expnd0\\expndtw0\\sl-218\\slmult0 Factura 7\\cell}"))
      << rows[0].Content.toStdString();
  // A white fill is no cell colour.
  for (const TRow& row : Rows(doc)) EXPECT_FALSE(row.Definition.contains("\\clcbpat")) << row.Definition.toStdString();
}

TEST(RTFExport, RowHeightsFollowThePageAndTheSizeSetting) {
  struct TCase {
    const char* Name;
    int Pages;
    bool AutoSize;
    std::vector<int> Heights;  // of the rows holding the text, in order
    const char* Word;
  };
  // Exact heights use 15 twips per pixel on every page but the last and 14.5 on the last, so 30
  // pixels give 450 and 435; AutoSize writes \trrh, a minimum height, with the same numbers.
  const std::vector<TCase> cases{
      {"one page", 1, false, {435}, "\\trrh-"},
      {"every page but the last at 15", 3, false, {450, 450, 435}, "\\trrh-"},
      {"at least their height", 2, true, {450, 435}, "\\trrh"},
  };
  for (const TCase& c : cases) {
    TRtfReport report = TextsReport({{"Altura", 40, 40, 200, 30}}, c.Pages);
    TfrxRTFExport rtf;
    rtf.AutoSize = c.AutoSize;
    std::vector<int> heights;
    for (const TRow& row : RowsWith(report.Export(rtf), "Altura")) {
      heights.push_back(RowHeight(row));
      // The number must follow the word directly, so the sign is part of the check.
      EXPECT_TRUE(row.Definition.startsWith(QStringLiteral("\\trowd") + c.Word + QString::number(heights.back())))
          << c.Name << ": " << row.Definition.toStdString();
    }
    EXPECT_EQ(heights, c.Heights) << c.Name;
  }
}

TEST(RTFExport, PageEndsStartSectionsAndTheirGapRowIsLeftOut) {
  TRtfReport report(2, [](TfrxReportPage& Page, TfrxPreviewPages&) {
    // Landscape swaps the A4 width and height in the section line and adds \lndscpsxn.
    Page.SetOrientation(TPrinterOrientation::poLandscape);
    AddMemo(Page, "Contenido", 40, 40, 200, 30);
  });
  TfrxRTFExport rtf;
  const QString withBreaks = report.Export(rtf);
  const QStringList lines = Lines(withBreaks);
  // Two pages give one section break between them.
  EXPECT_EQ(lines.count("\\pard\\sect"), 1);
  const qsizetype sect = lines.indexOf("\\pard\\sect");
  ASSERT_GT(sect, 0);
  // Landscape A4 in both sections.
  const QString section = "\\pgwsxn16867\\pghsxn11926\\marglsxn565\\margrsxn565\\margtsxn565\\margbsxn565";
  EXPECT_EQ(lines[sect + 1], section);
  EXPECT_EQ(lines[sect + 2], "\\lndscpsxn");
  EXPECT_EQ(lines.count(section), 2);
  EXPECT_EQ(RowsWith(withBreaks, "Contenido").size(), 2u);

  // Without page breaks there is one section, and the row that stood between the pages is written
  // as well.
  rtf.ExportPageBreaks = false;
  const QString continuous = report.Export(rtf);
  EXPECT_FALSE(continuous.contains("\\sect"));
  EXPECT_EQ(Lines(continuous).count(section), 1);
  // The row where the second page begins is written only without breaks.
  EXPECT_EQ(Rows(continuous).size(), Rows(withBreaks).size() + 1);
}

TEST(RTFExport, ObjectOverTwoRowsIsMergedVertically) {
  // Alto, 40 pixels tall from top 40, spans the rows of Uno (40 to 60) and Dos (60 to 80).
  TRtfReport report = TextsReport({{"Alto", 40, 40, 100, 40}, {"Uno", 150, 40, 100, 20}, {"Dos", 150, 60, 100, 20}});
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  const std::vector<TRow> first = RowsWith(doc, "Uno"), second = RowsWith(doc, "Dos");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // The tall object is each row's first cell: it opens the merge in the
  // first row and continues it in the second, with the same right edge.
  const auto firstCell = [](const TRow& Row) {
    // 9 skips the \trgaph15 word; the first cell's words end with the digits after its \cellx.
    const QString cells = Row.Definition.mid(Row.Definition.indexOf("\\trgaph15") + 9);
    const qsizetype edge = cells.indexOf("\\cellx");
    qsizetype end = edge + 6;
    while (end < cells.size() && cells[end].isDigit()) ++end;
    return cells.left(end);
  };
  // The tall object's right edge is the margin plus left 40 plus width 100, measured from 38
  // pixels.
  const QString edge = QStringLiteral("\\cellx%1").arg(qRound((10 * fr01cm + 140 - 38) * 15.05));
  EXPECT_EQ(firstCell(first[0]), "\\clvmgf\\clvertalt\\cltxlrtb" + edge) << first[0].Definition.toStdString();
  EXPECT_EQ(firstCell(second[0]), "\\clvmrg\\cltxlrtb" + edge) << second[0].Definition.toStdString();
  EXPECT_TRUE(first[0].Content.contains("Alto"));
  // The continued cell's content is an empty small paragraph (20 pixels:
  // 290 twips, font size 290 div 15).
  EXPECT_FALSE(second[0].Content.contains("Alto"));
  EXPECT_TRUE(second[0].Content.startsWith("{\\fs19\\cell}")) << second[0].Content.toStdString();
  EXPECT_TRUE(second[0].Content.contains("Dos"));
}

TEST(RTFExport, CellTextIsEscapedAndEncoded) {
  TRtfReport report = TextsReport({{QString::fromUtf8("a{b}\\c\r\nsegunda línea\r\n"), 40, 40, 200, 40}});
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  EXPECT_TRUE(doc.contains(" a\\{b\\}\\\\c\\line\r\nsegunda l\\u237\\'3fnea\\cell}")) << doc.toStdString();
  // Every byte of the document is ASCII here: the accent went into \u.
  for (const QChar c : doc) ASSERT_LT(c.unicode(), 128);
}

TEST(RTFExport, LongFontTableIsWrittenOverSeveralLines) {
  QStringList faces;
  TRtfReport report(1, [&](TfrxReportPage& Page, TfrxPreviewPages&) {
    for (int i = 0; i < 12; ++i) {
      faces << QStringLiteral("Tipo de letra de prueba numero %1").arg(i);
      // Each long face name makes an entry of over 40 characters, so twelve of them overflow one
      // line.
      AddMemo(Page, QStringLiteral("T%1").arg(i), 40, 40 + 20 * i)->Font().Name = faces.back();
    }
  });
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  const QStringList lines = Lines(doc);
  const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("^\\{\\\\fonttbl.*")));
  const qsizetype colors = lines.indexOf(QRegularExpression(QStringLiteral("^\\{\\\\colortbl.*")));
  ASSERT_GE(first, 0);
  ASSERT_GT(colors, first + 1) << "one line";
  for (qsizetype i = first; i + 1 < colors; ++i) EXPECT_LE(lines[i].size(), 254) << lines[i].toStdString();
  // Entries are never split and keep their order; the area fill's face
  // comes first.
  const QStringList entries = FontEntries(doc);
  // Font 0 is the area fill's face, then the twelve faces numbered 1 to 12.
  ASSERT_EQ(entries.size(), 13);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(entries[i + 1], QStringLiteral("{\\f%1\\fcharset0 %2}").arg(i + 1).arg(faces[i]));
  // Each continuation line starts a new entry, so no entry is split.
  for (qsizetype i = first + 1; i < colors; ++i) EXPECT_TRUE(lines[i].startsWith("{\\f")) << lines[i].toStdString();
}

TEST(RTFExport, PageHeadersAndFootersGoWhereTheModeSays) {
  const auto build = [](TfrxReportPage& Page, TfrxPreviewPages&) {
    // Header, data and footer bands each hold one memo; the footer sits at 900.
    auto* header = AddView<TfrxPageHeader>(Page, "PageHeader1", 0, 0, 700, 30);
    AddMemo(*header, "Cabecera", 40, 5);
    auto* data = AddView<TfrxMasterData>(Page, "MasterData1", 0, 40, 700, 30);
    AddMemo(*data, "Cuerpo", 40, 5);
    auto* footer = AddView<TfrxPageFooter>(Page, "PageFooter1", 0, 900, 700, 30);
    AddMemo(*footer, "Pie", 40, 5);
  };
  // The text between the line that opens a group and its closing line.
  const auto group = [](const QString& Doc, const QString& Opening) {
    const QStringList lines = Lines(Doc);
    const qsizetype from = lines.indexOf(Opening);
    if (from < 0) return QString();
    // The lines between the opening line and the next line that is only a closing brace.
    return QStringList(lines.mid(from + 1, lines.indexOf("}", from) - from - 1)).join("\r\n");
  };
  struct TCase {
    TfrxHeaderFooterMode Mode;
    QString Header, Footer;  // texts of the document's header and footer
    QStringList InBody, NotInBody;
  };
  // hfText keeps header and footer as body text, hfPrint moves them into the document's header and
  // footer groups, and hfNone drops them.
  const std::vector<TCase> cases{
      {hfText, "", "", {"Cabecera", "Cuerpo", "Pie"}, {}},
      {hfPrint, "Cabecera", "Pie", {"Cuerpo"}, {"Cabecera", "Pie"}},
      {hfNone, "", "", {"Cuerpo"}, {"Cabecera", "Pie"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    TRtfReport report(1, build);
    TfrxRTFExport rtf;
    rtf.HeaderFooterMode = c.Mode;
    const QString doc = report.Export(rtf);
    const QString header = group(doc, "{\\header "), footer = group(doc, "{\\footer ");
    EXPECT_EQ(doc.contains("{\\header "), !c.Header.isEmpty());
    EXPECT_EQ(doc.contains("{\\footer "), !c.Footer.isEmpty());
    if (!c.Header.isEmpty()) {
      EXPECT_TRUE(header.contains(c.Header)) << header.toStdString();
      EXPECT_FALSE(header.contains("Cuerpo") || header.contains("Pie"));
      EXPECT_TRUE(footer.contains(c.Footer)) << footer.toStdString();
      EXPECT_FALSE(footer.contains("Cuerpo") || footer.contains("Cabecera"));
    }
    // The body follows the footer group, or the section when there is none.
    const qsizetype footerAt = doc.indexOf("{\\footer ");
    // The body starts at the brace line that closes the footer group.
    const QString body = footerAt < 0 ? doc : doc.mid(doc.indexOf("\r\n}\r\n", footerAt));
    for (const QString& text : c.InBody) EXPECT_TRUE(body.contains(text)) << text.toStdString();
    for (const QString& text : c.NotInBody) EXPECT_FALSE(body.contains(text)) << text.toStdString();
    if (c.Mode == hfNone) {
      EXPECT_FALSE(doc.contains("Cabecera") || doc.contains("Pie"));
    }
  }
}

TEST(RTFExport, OnlyColouredCellsGetACellColour) {
  TRtfReport report(1, [](TfrxReportPage& Page, TfrxPreviewPages&) {
    AddMemo(Page, "Blanco", 40, 40)->SetColor(clWhite);
    AddMemo(Page, "Ninguno", 40, 60)->SetColor(clNone);
    AddMemo(Page, "Rojo", 40, 80)->SetColor(clRed);
    auto* framed = AddMemo(Page, "Marco", 40, 100);
    // Top and bottom borders, 2 pixels wide, in TColor 0x00FF0000, which is blue, with the double
    // style.
    framed->Frame().Typ = ftTop | ftBottom;
    framed->Frame().SetWidth(2);
    framed->Frame().SetColor(0x00FF0000);
    framed->Frame().SetStyle(TfrxFrameStyle::fsDouble);
  });
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  for (const char* text : {"Blanco", "Ninguno"}) {
    const std::vector<TRow> rows = RowsWith(doc, text);
    ASSERT_EQ(rows.size(), 1u) << text;
    EXPECT_FALSE(rows[0].Definition.contains("\\clcbpat")) << text;
  }
  // Colour numbers are looked up rather than fixed, since the table's order depends on what was
  // met first.
  const int red = ColorNumber(doc, "\\red255\\green0\\blue0");
  ASSERT_GT(red, 0);
  const std::vector<TRow> redRows = RowsWith(doc, "Rojo");
  ASSERT_EQ(redRows.size(), 1u);
  EXPECT_TRUE(redRows[0].Definition.contains(QStringLiteral("\\clcbpat%1\\clvertalt").arg(red)))
      << redRows[0].Definition.toStdString();
  // Borders top then bottom: width in twips, colour, double line.
  const int blue = ColorNumber(doc, "\\red0\\green0\\blue255");
  ASSERT_GT(blue, 0);
  const std::vector<TRow> framedRows = RowsWith(doc, "Marco");
  ASSERT_EQ(framedRows.size(), 1u);
  // A width of 2 gives \brdrw40, and \brdrdb marks the double style.
  const QString border = QStringLiteral("\\brdrs\\brdrw40\\brdrcf%1\\brdrdb").arg(blue);
  EXPECT_TRUE(framedRows[0].Definition.contains("\\clbrdrt" + border + "\\clbrdrb" + border + "\\cltxlrtb"))
      << framedRows[0].Definition.toStdString();
}

// A report with one picture of Size pixels (the picture object one pixel
// smaller: the matrix renders it one pixel larger).
TRtfReport PictureReport(int Size) {
  return TRtfReport(1, [Size](TfrxReportPage& Page, TfrxPreviewPages& Pages) {
    // With KeepAspectRatio off and a solid picture of Size by Size, the rendered bitmap is exactly
    // that size.
    auto* picture = AddView<TfrxPictureView>(Page, "Picture1", 40, 40, Size - 1, Size - 1);
    picture->KeepAspectRatio = false;
    SetSolidPicture(*picture, Pages, QColor(0, 0, 255), {Size, Size});
    AddMemo(Page, "Texto", 40, 100);
  });
}

// The bytes of hexadecimal lines from the line after the one that holds
// Start up to the first line that does not consist of hex digits.
QByteArray HexAfter(const QStringList& Lines, const QString& Start, qsizetype* Next = nullptr) {
  // The start line is found by containment, so Start may be any part of it.
  qsizetype i = Lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(Start) + ".*"));
  if (i < 0) return {};
  QByteArray hex;
  static const QRegularExpression digits(QStringLiteral("^[0-9A-F]+$"));
  for (++i; i < Lines.size() && digits.match(Lines[i]).hasMatch(); ++i) {
    // Hex dumps are wrapped at no more than 128 characters a line.
    EXPECT_LE(Lines[i].size(), 128);
    hex += Lines[i].toLatin1();
  }
  // Next receives the index of the first line that is not hex, which holds the closing braces.
  if (Next) *Next = i;
  return QByteArray::fromHex(hex);
}

quint32 Le(const QByteArray& Bytes, int At, int Size) {
  quint32 v = 0;
  // Reads from the highest byte down so the first byte ends lowest: bytes 0A 00 give 10.
  for (int i = Size - 1; i >= 0; --i) v = v << 8 | quint8(Bytes[At + i]);
  return v;
}

TEST(RTFExport, BitmapPictureIsWrappedInAWindowsMetafile) {
  TRtfReport report = PictureReport(10);
  TfrxRTFExport rtf;
  // Without EMF a picture is written as a bitmap inside a Windows metafile.
  rtf.ExportEMF = false;
  const QString doc = report.Export(rtf);
  const QStringList lines = Lines(doc);
  EXPECT_TRUE(doc.contains("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw228\\pich228\\picbmp\\picbpp4\r\n"))
      << doc.toStdString();
  // The line that begins with the metafile header holds every record before the bitmap; the
  // bitmap's hex follows on the next lines.
  const qsizetype head = lines.indexOf(QRegularExpression("^010009000003.*"));
  ASSERT_GT(head, 0);
  const QByteArray header = QByteArray::fromHex(lines[head].toLatin1());
  qsizetype end = 0;
  const QByteArray dib = HexAfter(lines, lines[head], &end);
  ASSERT_GE(dib.size(), 40);
  // A 24-bit device-independent bitmap of 10 x 10 pixels.
  EXPECT_EQ(Le(dib, 4, 4), 10u);
  EXPECT_EQ(Le(dib, 8, 4), 10u);
  EXPECT_EQ(Le(dib, 14, 2), 24u);
  const quint32 s = quint32(dib.size()) + 14;  // the bitmap file's size
  // Header, window origin and extent, text and background colours, stretch
  // mode, the stretching record's head: 9, 5, 5, 5, 5, 4 and 14 words.
  ASSERT_EQ(header.size(), (9 + 5 + 5 + 5 + 5 + 4 + 14) * 2);
  EXPECT_EQ(Le(header, 6, 4), s / 2 + 43) << "total size in words";
  EXPECT_EQ(Le(header, 12, 4), s / 2 + 7) << "largest record";
  // The window extent record starts at byte 28: after its 6-byte head come height, then width.
  EXPECT_EQ(Le(header, 18 + 10 + 6, 2), 10u) << "window extent height";
  EXPECT_EQ(Le(header, 18 + 10 + 8, 2), 10u) << "window extent width";
  // 66 is the sum of the header (18 bytes), four 10-byte records and the 8-byte stretch-mode
  // record.
  const int stretch = 18 + 10 + 10 + 10 + 10 + 8;
  EXPECT_EQ(Le(header, stretch, 4), s / 2 + 7);
  // 0x0F43 is the StretchDIB function and 0x00CC0020 the SRCCOPY raster operation.
  EXPECT_EQ(Le(header, stretch + 4, 2), 0x0F43u);
  EXPECT_EQ(Le(header, stretch + 6, 4), 0x00CC0020u);
  // Four size parameters of the stretching record all equal the 10-pixel picture size.
  for (int field : {10, 12, 18, 20}) EXPECT_EQ(Le(header, stretch + field + 2, 2), 10u) << field;
  ASSERT_LT(end, lines.size());
  EXPECT_EQ(lines[end], "030000000000}\\cell}");
}

TEST(RTFExport, PicturesAsMetafilesOrLeftOut) {
  TRtfReport report = PictureReport(12);
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  EXPECT_TRUE(
      doc.contains("\\picw278\\pich278\\picscalex98\\picscaley98\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
                   "\\emfblip\r\n"))
      << doc.toStdString();
  qsizetype end = 0;
  const QByteArray emf = HexAfter(Lines(doc), "\\emfblip", &end);
  ASSERT_GE(emf.size(), 88);
  // An EMF starts with header record type 1; the signature " EMF" sits at offset 40 and the total
  // byte count at 48.
  EXPECT_EQ(Le(emf, 0, 4), 1u) << "header record";
  EXPECT_EQ(emf.mid(40, 4), " EMF");
  EXPECT_EQ(Le(emf, 48, 4), quint32(emf.size())) << "the metafile's size is all of its bytes";
  EXPECT_EQ(Lines(doc)[end], "}\\cell}");

  // With pictures off no \pict group is written, but the text remains.
  rtf.ExportPictures = false;
  const QString without = report.Export(rtf);
  EXPECT_FALSE(without.contains("\\pict"));
  EXPECT_TRUE(without.contains("Texto"));
}

// A rich-text object of the given RTF below a text object in "Tahoma".
TRtfReport RichReport(const QByteArray& Rtf) {
  return TRtfReport(1, [Rtf](TfrxReportPage& Page, TfrxPreviewPages&) {
    // The memo before the rich text puts Tahoma and black into the tables first, so the merged
    // text must map onto those entries.
    AddMemo(Page, "Antes", 40, 40)->Font().Name = QStringLiteral("Tahoma");
    AddView<TfrxRichView>(Page, "Rich1", 40, 80, 300, 40)->SetRichText(Rtf);
  });
}

TEST(RTFExport, RichTextIsMergedWithItsFontsAndColoursRenumbered) {
  // Font 0 and colour 1 of the document take the numbers that its font 1
  // and colour 2 had: each word is renumbered once.
  TRtfReport report = RichReport(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}{\\f1 Courier New;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
      "\\viewkind4\\pard\\f1\\cf2 Hola \\f0\\cf1 mundo\\b\\'e9\\par\r\n\\pard\\cf2 otra\\par\r\n}");
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  // The rich text's \f1 (Courier New) becomes \f2 and its \f0 (Tahoma) \f1, while \cf2 (red)
  // becomes \cf3 and \cf1 (black) \cf2; done as successive replacements, \f0 to \f1 then \f1 to
  // \f2 would move Tahoma as well.
  const int tahoma = FontNumber(doc, "Tahoma"), courier = FontNumber(doc, "Courier New");
  const int black = ColorNumber(doc, "\\red0\\green0\\blue0"), red = ColorNumber(doc, "\\red255\\green0\\blue0");
  ASSERT_EQ(tahoma, 1) << "the fixture's text object comes first";
  ASSERT_EQ(black, 2) << "the fixture's text colour";
  ASSERT_EQ(courier, 2);
  ASSERT_EQ(red, 3);
  // Line breaks of the document are dropped.
  const QString fragment = QStringLiteral("{\\f%1\\cf%2 Hola \\f%3\\cf%4 mundo\\b\\'e9\\par\\cf%2 otra\\par}")
                               .arg(courier)
                               .arg(red)
                               .arg(tahoma)
                               .arg(black);
  const std::vector<TRow> rows = RowsWith(doc, "Hola");
  ASSERT_EQ(rows.size(), 1u) << doc.toStdString();
  // A word before a text that held only line breaks may keep its blank.
  QString content = rows[0].Content;
  // A space after \par before a backslash or brace is optional, so it is removed before matching.
  content.replace(QRegularExpression(QStringLiteral("\\\\par (?=[\\\\}])")), QStringLiteral("\\par"));
  // No paragraph format for the merged text: its own follows.
  EXPECT_TRUE(QRegularExpression("^\\\\ql\\{\\\\f\\d+\\\\fs20\\\\cf\\d+ " + QRegularExpression::escape(fragment) +
                                 "\\\\cell\\}$")
                  .match(content)
                  .hasMatch())
      << content.toStdString() << "\n"
      << fragment.toStdString();
}

TEST(RTFExport, UnusableRichTextShowsItsMessageInBraces) {
  struct TCase {
    QByteArray Rtf;
    QString Text;
  };
  // Rich text without \pard, or a colour entry lacking a component, is replaced in its cell by a
  // message in braces.
  const std::vector<TCase> cases{
      {"{\\rtf1\\ansi Hola sin parrafo}", "{RTF text in a memo does not contain \\\\pard tags}"},
      {"{\\rtf1{\\colortbl;\\red1\\green2;}\\pard x}", "{Invalid RTF color table}"},
  };
  for (const TCase& c : cases) {
    TRtfReport report = RichReport(c.Rtf);
    TfrxRTFExport rtf;
    const QString doc = report.Export(rtf);
    EXPECT_TRUE(doc.contains(" " + c.Text + "\\cell}")) << c.Rtf.toStdString() << "\n" << doc.toStdString();
  }
}

TEST(RTFExport, MarkupBecomesStyleAndColourWordsWithTheColoursInTheTable) {
  TRtfReport report(1, [](TfrxReportPage& Page, TfrxPreviewPages&) {
    AddMemo(Page, "<b>Neg</b>ra <font color=\"#00FF00\">{verde}</font>\r\n<i>l\xC3\xADnea</i>", 40, 40, 300, 40);
  });
  // Kept as an edit of the page, which the export walk builds from.
  TfrxComponent* page = report.Pages.GetPage(0);
  for (TfrxComponent* c : page->AllObjects())
    if (auto* memo = dynamic_cast<TfrxMemoView*>(c)) memo->AllowHTMLTags = true;
  report.Pages.ModifyPage(0, page);
  TfrxRTFExport rtf;
  const QString doc = report.Export(rtf);
  const int green = ColorNumber(doc, "\\red0\\green255\\blue0");
  const int black = ColorNumber(doc, "\\red0\\green0\\blue0");
  ASSERT_GT(green, 0) << "the markup colour is in the table";
  // The colour starts as the cell's fill (white): the first character
  // names its own.
  const QString expected =
      QStringLiteral("\\b \\cf%1 Neg\\b0 ra \\cf%2 \\{verde\\}\\cf%1 \\line\r\n\\i l\\u237\\'3fnea\\plain")
          .arg(black)
          .arg(green);
  EXPECT_TRUE(doc.contains(" " + expected + "\\cell}")) << doc.toStdString();
  // Every colour the rows name has its entry.
  const int entries = int(ColorEntries(doc).size());
  for (const QRegularExpressionMatch& m :
       QRegularExpression(QStringLiteral("\\\\(?:cf|clcbpat|brdrcf)(\\d+)")).globalMatch(doc))
    EXPECT_LE(m.captured(1).toInt(), entries) << m.captured().toStdString();
}

// A progress window whose Cancel button was pressed.
class TCancellingUI : public TfrxExportUserInterface {
  // Terminated always reports true, as if Cancel had been pressed before the first check.
  class TProgress : public TfrxProgressDisplay {
   public:
    void SetMessage(const QString& Text) override { Messages << Text; }
    bool Terminated() const override { return true; }
  };

 public:
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override { return std::make_unique<TProgress>(); }
  void ProcessMessages() override {}
  void ShowError(const QString& Text) override { (void)Text; }
  // Static so the test can read the messages after the export has released its progress window.
  static inline QStringList Messages;
};

TEST(RTFExport, CancellingEndsTheRowsAndStillClosesTheDocument) {
  TRtfReport report = TextsReport({{"Uno", 40, 40}, {"Dos", 40, 60}});
  QTemporaryDir dir;
  TfrxRTFExport rtf;
  rtf.FileName = dir.filePath("r.rtf");
  rtf.ShowDialog = false;
  rtf.ShowProgress = true;
  TCancellingUI::Messages.clear();
  // The interface is global, so it is reset right after the export.
  frxSetExportUserInterface(std::make_unique<TCancellingUI>());
  const bool done = Export(report.Pages, &rtf);
  frxSetExportUserInterface(nullptr);
  // A cancelled export still counts as done, and the file holds the document head and closing but
  // no rows.
  EXPECT_TRUE(done);
  EXPECT_TRUE(TCancellingUI::Messages.contains("Espere por favor"));
  QFile file(rtf.FileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString doc = QString::fromLatin1(file.readAll());
  EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\r\n"));
  EXPECT_TRUE(doc.endsWith("\\margbsxn565\r\n}\r\n")) << doc.toStdString();
  EXPECT_TRUE(Rows(doc).empty());
}

TEST(RTFExport, FailuresLeaveNoFile) {
  TRtfReport report = TextsReport({{"Texto", 40, 40}});
  struct TCase {
    const char* Name;
    std::function<void(TfrxRTFExport&, const QString&)> Arrange;
    QString Message;
  };
  // A folder that does not exist fails when the file is opened, and the range 5-3 selects no page.
  const std::vector<TCase> cases{
      {"missing folder", [](TfrxRTFExport& F, const QString& Dir) { F.FileName = Dir + "/falta/informe.rtf"; },
       "informe.rtf"},
      {"no page in range", [](TfrxRTFExport& F, const QString&) { F.PageNumbers = "5-3"; }, "selects none"},
  };
  for (const TCase& c : cases) {
    QTemporaryDir dir;
    TfrxRTFExport rtf;
    rtf.FileName = dir.filePath("informe.rtf");
    rtf.ShowDialog = rtf.ShowProgress = false;
    {
      // An existing file with known bytes shows that a failed export leaves it untouched.
      QFile old(rtf.FileName);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    // simReThrow makes Export raise the error instead of only reporting it.
    report.Report.EngineOptions.NewSilentMode = simReThrow;
    c.Arrange(rtf, dir.path());
    try {
      Export(report.Pages, &rtf);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(c.Message)) << c.Name << ": " << e.Message().toStdString();
    }
    // Only the old file remains: no partial or temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"informe.rtf"});
    QFile old(dir.filePath("informe.rtf"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old") << c.Name;
  }

  // Silently: the export says it failed and writes nothing.
  QTemporaryDir dir;
  TfrxRTFExport rtf;
  rtf.FileName = dir.filePath("informe.rtf");
  rtf.ShowDialog = rtf.ShowProgress = false;
  // Page 9 lies beyond the report's single page.
  rtf.PageNumbers = "9";
  report.Report.EngineOptions.NewSilentMode = simSilent;
  EXPECT_FALSE(Export(report.Pages, &rtf));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());

  // Without a file name or a stream nothing starts.
  TfrxRTFExport unnamed;
  // Start fails when there is neither a file name nor a stream.
  EXPECT_FALSE(unnamed.Start());
}

TEST(RTFExport, SettingsAreNamedAndTheFilterDescribed) {
  TfrxRTFExport rtf;
  EXPECT_EQ(rtf.GetDescription(), "Archivo RTF");
  EXPECT_EQ(rtf.FilterDesc, "Archivo RTF (*.rtf)|*.rtf");
  EXPECT_EQ(rtf.DefaultExt, ".rtf");
  EXPECT_EQ(rtf.ShortName(), "rtf");
  EXPECT_TRUE(rtf.ExportEMF && rtf.ExportPageBreaks && rtf.ExportPictures && rtf.Wysiwyg);
  EXPECT_FALSE(rtf.OpenAfterExport || rtf.SuppressPageHeadersFooters || rtf.AutoSize);
  EXPECT_EQ(rtf.Creator, "Folioforge");
  EXPECT_EQ(rtf.HeaderFooterMode, hfText);
  const TClassInfo& info = rtf.ClassInfo();
  for (const char* name : {"ExportEMF", "ExportPageBreaks", "ExportPictures", "OpenAfterExport", "Wysiwyg", "Creator",
                           "SuppressPageHeadersFooters", "HeaderFooterMode", "AutoSize"})
    EXPECT_TRUE(info.FindProp(QString::fromLatin1(name))) << name;
  // Registered properties write the filter's fields: an enum through qint64, a string through
  // QString.
  info.FindProp(u"HeaderFooterMode")->Set(rtf, qint64(hfNone));
  info.FindProp(u"Creator")->Set(rtf, QString("Contabilidad"));
  EXPECT_EQ(rtf.HeaderFooterMode, hfNone);
  EXPECT_EQ(rtf.Creator, "Contabilidad");
  // The format registry makes a new filter of the right class for the RTF name.
  EXPECT_EQ(frxFindExportFormat("RTF")->Make()->ClassInfo().ClassName, "TfrxRTFExport");
}

}  // namespace
