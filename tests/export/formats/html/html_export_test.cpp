/*
 * Tests the HTML export filter. Most tests build a small report with TTableReport and export it
 * either into memory with report.Export or into a temporary folder through TFolderExport. They
 * then check the HTML text, the files left on disk and the filter's Files list. The cases cover
 * escaping of cell text, the table grid and its picture files, and links inside and between
 * documents. They also cover multipage output and navigator frame sets, style classes, and what
 * stays on disk when a write fails or the export is cancelled. The helpers read files back,
 * collect regular-expression captures and list a folder's files recursively, so that a whole
 * output can be compared as one sorted list.
 */
#include "export/formats/html/html_export.h"
#include "export/formats/formats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "export/core/export_ui.h"
#include "export/table_report.h"
#include "platform/exception.h"
#include "test_printers.h"

namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows up as a content
// mismatch rather than an error.
QByteArray Read(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadText(const QString& Name) { return QString::fromUtf8(Read(Name)); }

void WriteBytes(const QString& Name, const QByteArray& Data) {
  QFile file(Name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Data);
}

// Yields capture group 1 of every match, in order; a pattern without a group gives empty strings.
QStringList Matches(const QString& Text, const QString& Pattern) {
  QStringList found;
  auto it = QRegularExpression(Pattern).globalMatch(Text);
  while (it.hasNext()) found << it.next().captured(1);
  return found;
}

// Every file below Folder, relative to it, sorted.
QStringList FilesIn(const QString& Folder) {
  QStringList files;
  const QDir root(Folder);
  // The walk is a std::function so that the lambda can call itself on subfolders. Only files are
  // recorded, each relative to Folder.
  std::function<void(const QString&)> walk = [&](const QString& Path) {
    for (const QFileInfo& info : QDir(Path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (info.isDir())
        walk(info.filePath());
      else
        files << root.relativeFilePath(info.filePath());
    }
  };
  walk(Folder);
  // Sorting makes the result independent of the order in which QDir lists entries.
  files.sort();
  return files;
}

// An export into a temporary folder; the main file is "r.html" unless
// named otherwise.
struct TFolderExport {
  // The temporary folder is removed with everything in it when the struct is destroyed.
  QTemporaryDir Dir;
  TfrxHTMLExport Filter;

  // The walk's result.
  bool Run(TTableReport& Report, TfrxSilentMode Mode = simReThrow, const QString& Main = "r.html") {
    Filter.FileName = Path(Main);
    Filter.ShowDialog = false;
    Filter.ShowProgress = false;
    // The report's silent mode decides how failures reach the caller. With simReThrow they arrive
    // as exceptions; with simSilent, Export returns instead of throwing.
    Report.Report.EngineOptions.NewSilentMode = Mode;
    return Export(Report.Pages, &Filter);
  }
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  QString Text(const QString& Name) const { return ReadText(Path(Name)); }
  QStringList Files() const { return FilesIn(Dir.path()); }
};

TEST(frxHtmlCellText, EscapesWhatHtmlWouldMisreadAndKeepsMarkupWhenAllowed) {
  const struct {
    const char* Text;
    bool Markup;
    const char* Html;
  } cases[] = {
      {"Pérez & Hijos", false, "Pérez &amp; Hijos"},
      {"Línea 1\r\nLínea 2", false, "Línea 1<br>Línea 2"},
      {"dice \"hola\"", false, "dice &quot;hola&quot;"},
      {"a\nb", false, "ab"},
      {"<b>negrita</b> y <i>cursiva</i>", true, "<b>negrita</b> y <i>cursiva</i>"},
      {"<font color=\"#C00000\">\"rojo\"</font>", true, "<font color=\"#C00000\">&quot;rojo&quot;</font>"},
      {"Cliente <ana@x.es>", false, "Cliente &lt;ana@x.es&gt;"},
      {"  total  ", false, "total"},
      {" \r\n ", false, "<br>"},
      {" \n ", false, "&nbsp;"},
      {"", true, "&nbsp;"},
  };
  // A CR LF becomes <br>, while a lone LF is dropped. Leading and trailing blanks are trimmed, so
  // " \r\n " gives just <br>. Text that trims to nothing, such as " \n " or the empty string,
  // becomes &nbsp;. With Markup on, tags pass through unchanged, but quotes in the text between
  // them are still escaped.
  for (const auto& c : cases)
    EXPECT_EQ(frxHtmlCellText(QString::fromUtf8(c.Text), c.Markup), QString::fromUtf8(c.Html)) << c.Text;
}

// A one-page report: a title over two columns, two cells below it and a
// picture.
TTableReport OnePage() {
  // Each spec starts with text, left, top, width and height. The last one has no text and the
  // colour 0x00C000 and is exported as a picture. The cells end at y 40 and the picture starts at
  // y 60, which leaves an empty row between them.
  return TTableReport({{{"Título", 0, 0, 200, 20},
                        {"A", 0, 20, 100, 20},
                        {"B & C", 100, 20, 100, 20},
                        {"", 0, 60, 80, 40, {}, {}, 0, {}, {}, 0x00C000}}});
}

TEST(TfrxHTMLExport, WritesOneTableOfTheGridWithItsPicturesInAFolder) {
  TTableReport report = OnePage();
  TFolderExport out;
  // Pictures go into a folder named after the main file, "informe.files". Files lists the main
  // file first and then the pictures.
  ASSERT_TRUE(out.Run(report, simReThrow, "informe.html"));
  const QString file = out.Path("informe.html");
  EXPECT_EQ(out.Files(), (QStringList{"informe.files/img0.jpg", "informe.html"}));
  EXPECT_EQ(out.Filter.Files, (QStringList{file, out.Path("informe.files/img0.jpg")}));

  const QByteArray bytes = Read(file);
  // The count of LF equals the count of CR LF only if every LF is preceded by a CR.
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends with CR LF";
  const QString html = QString::fromUtf8(bytes);
  EXPECT_TRUE(
      html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                      "<html><head>\r\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                      "<meta name=\"Generator\" content=\"Folioforge 4.0"))
      << html.toStdString();
  // The 1px spacer row fixes the column widths. Column edges fall at every object edge, x 0, 80,
  // 100 and 200, which gives widths 80, 20 and 100.
  EXPECT_TRUE(
      html.contains("</head>\r\n<body bgcolor=\"#FFFFFF\" text=\"#000000\">\r\n<a name=\"PageN1\"></a>\r\n"
                    "<table width=\"200\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
                    "<tr style=\"height: 1px\"><td width=\"80\"/><td width=\"20\"/><td width=\"100\"/></tr>\r\n"))
      << html.toStdString();
  // The title covers three columns; the covered cells write nothing.
  EXPECT_TRUE(html.contains("<tr style=\"height:19px\"><td colspan=\"3\" class=\"s0\">Título</td></tr>"))
      << html.toStdString();
  // "A" runs from 0 to 100 and so covers the 80 and 20 columns, hence colspan 2.
  EXPECT_TRUE(html.contains("<td colspan=\"2\" class=\"s0\">A</td><td class=\"s0\">B &amp; C</td></tr>"));
  // The picture is the rendered object, one pixel larger than its box.
  EXPECT_EQ(Matches(html, "<img ([^>]*)>"),
            QStringList{"src=\"informe.files/img0.jpg\" width=\"81\" height=\"41\" alt=\"\""});
  // The 80 x 40 box is written as an 81 x 41 picture. Its centre pixel keeps a green near 0xC0;
  // the tolerance of 8 allows for JPEG's lossy coding.
  const QImage picture(out.Path("informe.files/img0.jpg"));
  EXPECT_EQ(picture.size(), QSize(81, 41));
  EXPECT_NEAR(qGreen(picture.pixel(40, 20)), 0xC0, 8);
  // The empty row between the cells and the picture keeps its height.
  EXPECT_TRUE(html.contains("<tr style=\"height:19px\"><td/><td/><td/></tr>"));
  EXPECT_TRUE(html.endsWith("</tr>\r\n</table>\r\n</body></html>\r\n")) << html.toStdString();
}

TEST(TfrxHTMLExport, PicturesAreJpegGifOrBmp) {
  const struct {
    bool UseJpeg, UseGif;
    const char* File;
    QByteArray Magic;
  } cases[] = {
      {true, false, "r.files/img0.jpg", "\xFF\xD8\xFF"},
      {false, true, "r.files/img0.gif", "GIF89a"},
      {false, false, "r.files/img0.bmp", "BM"},
  };
  // The format follows UseJpeg and UseGif. Each case checks the file's extension, its leading
  // signature bytes and that it decodes at 81 x 41.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TTableReport report = OnePage();
    TFolderExport out;
    out.Filter.UseJpeg = c.UseJpeg;
    out.Filter.SetUseGif(c.UseGif);
    ASSERT_TRUE(out.Run(report));
    EXPECT_TRUE(Read(out.Path(c.File)).startsWith(c.Magic));
    EXPECT_EQ(QImage(out.Path(c.File)).size(), QSize(81, 41));
    EXPECT_TRUE(out.Text("r.html").contains(QStringLiteral("src=\"%1\"").arg(c.File)));
  }
}

TEST(TfrxHTMLExport, PictureReferencesLeadFromTheirDocumentToTheFile) {
  struct TCase {
    const char* Name;
    std::function<void(TfrxHTMLExport&)> Set;
    const char* Main;
    const char* Document;  // the file holding the picture, relative to the folder
    const char* Src;
  };
  // The expected src is relative to the document that holds the img. Pages inside r.files name
  // img0.jpg directly, while r.html goes through r.files/. With PicsInSameFolder, the main file's
  // name is used as a prefix instead of a folder, giving r.img0.jpg. A main name with blanks, '#'
  // and ñ is percent-encoded in the src, with ñ as UTF-8.
  const TCase cases[] = {
      {"defaults", {}, "r.html", "r.html", "r.files/img0.jpg"},
      {"same folder", [](TfrxHTMLExport& f) { f.PicsInSameFolder = true; }, "r.html", "r.html", "r.img0.jpg"},
      {"navigator", [](TfrxHTMLExport& f) { f.Navigator = true; }, "r.html", "r.files/main.html", "img0.jpg"},
      {"multipage", [](TfrxHTMLExport& f) { f.Multipage = true; }, "r.html", "r.files/1.html", "img0.jpg"},
      {"multipage same folder",
       [](TfrxHTMLExport& f) {
         f.Multipage = true;
         f.PicsInSameFolder = true;
       },
       "r.html", "r.1.html", "r.img0.jpg"},
      {"name to encode", {}, "Informe #1 ñ.html", "Informe #1 ñ.html", "Informe%20%231%20%C3%B1.files/img0.jpg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableReport report = OnePage();
    TFolderExport out;
    if (c.Set) c.Set(out.Filter);
    ASSERT_TRUE(out.Run(report, simReThrow, QString::fromUtf8(c.Main)));
    const QString document = out.Path(QString::fromUtf8(c.Document));
    const QStringList src = Matches(ReadText(document), "<img src=\"([^\"]*)\"");
    ASSERT_EQ(src, QStringList{QString::fromUtf8(c.Src)});
    // Resolving src against the document's own location and finding a file there shows that the
    // link works from where it is written, not only that its text matches.
    const QUrl target = QUrl::fromLocalFile(document).resolved(QUrl(src.front()));
    EXPECT_TRUE(QFileInfo(target.toLocalFile()).isFile()) << target.toString().toStdString();
  }

  // Absolute links carry the folder of the main file.
  TTableReport report = OnePage();
  TFolderExport out;
  // With AbsLinks, src is the picture's full path, percent-encoded except for the '/' separators.
  out.Filter.AbsLinks = true;
  ASSERT_TRUE(out.Run(report));
  EXPECT_EQ(Matches(out.Text("r.html"), "<img src=\"([^\"]*)\""),
            QStringList{QString::fromUtf8(QUrl::toPercentEncoding(out.Path("r.files/img0.jpg"), "/"))});
}

// Three pages; the first links to an anchor on the third.
TTableReport ThreePages() {
  // "#detalle" points to the anchor name given to the third page's memo.
  const auto link = [](TfrxMemoView& m) { m.URL = "#detalle"; };
  return TTableReport({{{"Uno", 0, 0, 100, 20, {}, {}, 0, link}},
                       {{"Dos", 0, 0, 100, 20}},
                       {{"Tres", 0, 0, 100, 20, {}, {}, 0, {}, "detalle"}}});
}

TEST(TfrxHTMLExport, PagesOfOneDocumentAreTablesWithAnchorsBetweenPageBreaks) {
  TTableReport report = ThreePages();
  TFolderExport out;
  ASSERT_TRUE(out.Run(report));
  const QString html = out.Text("r.html");
  // The link to "#detalle" is rewritten to the anchor of the page that holds it, PageN3.
  EXPECT_TRUE(html.contains("<td class=\"s0\"><a href=\"#PageN3\">Uno</a></td>")) << html.toStdString();
  EXPECT_EQ(Matches(html, "<a name=\"PageN(\\d+)\">"), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(html.count("<table"), 3);
  // Three pages joined in one document get two page_break markers, one before each page after the
  // first.
  EXPECT_EQ(html.count("class=\"page_break\">"), 2);
  EXPECT_EQ(html.count("</table>"), 3);
  // Each page's table closes before the next page's anchor.
  EXPECT_LT(html.indexOf("Dos"), html.indexOf("<a name=\"PageN3\">"));
  // The first page's table closes before PageN2's anchor, and "Dos" lies before PageN3's.
  EXPECT_LT(html.indexOf("</table>\r\n<a name=\"PageN2\">"), html.indexOf("Dos"));
  EXPECT_EQ(out.Files(), QStringList{"r.html"}) << "no picture, no folder";
}

TEST(TfrxHTMLExport, MultipageWritesAFilePerPageAndTheNavigatorAFrameSet) {
  for (const bool navigator : {true, false}) {
    SCOPED_TRACE(navigator ? "navigator" : "pages only");
    TTableReport report = ThreePages();
    // The report file gives the frame set's title "ventas 2026", without folder or extension.
    // Fully percent-encoded, including the dot, it gives frRepName "ventas%202026%2Efp3".
    SetReportFileName(report.Report, "/informes/ventas 2026.fp3");
    TFolderExport out;
    out.Filter.Multipage = true;
    out.Filter.Navigator = navigator;
    ASSERT_TRUE(out.Run(report));
    // Without the navigator no r.html is written at all, only the page files. With it, r.html is
    // the frame set and nav.html holds the buttons.
    QStringList expected{"r.files/1.html", "r.files/2.html", "r.files/3.html"};
    if (navigator)
      expected = QStringList{"r.files/1.html", "r.files/2.html", "r.files/3.html", "r.files/nav.html", "r.html"};
    EXPECT_EQ(out.Files(), expected);
    const QString first = out.Text("r.files/1.html");
    // In a multipage export the cross-page link points to the target page's file, 3.html, instead
    // of an anchor.
    EXPECT_TRUE(first.contains("<a href=\"3.html\">Uno</a>")) << first.toStdString();
    EXPECT_EQ(first.count("<table"), 1);
    EXPECT_TRUE(first.contains("</table>\r\n</body></html>\r\n"));
    EXPECT_TRUE(out.Text("r.files/3.html").contains(">Tres</td>"));
    if (!navigator) continue;

    EXPECT_EQ(out.Text("r.html"),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
              "\"http://www.w3.org/TR/html4/frameset.dtd\">\r\n"
              "<html><head>\r\n"
              "<title>ventas 2026</title>\r\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
              "<script language=\"javascript\" type=\"text/javascript\"> var frCurPage = 1;</script></head>\r\n"
              "<frameset rows=\"32,*\" cols=\"*\">\r\n"
              "<frame name=\"topFrame\" src=\"r.files/nav.html\" noresize scrolling=\"no\">\r\n"
              "<frame name=\"mainFrame\" src=\"r.files/1.html\">\r\n"
              "</frameset>\r\n"
              "</html>\r\n");
    const QString nav = out.Text("r.files/nav.html");
    // The navigator keeps the page count, report name, multipage flag and file prefix in script
    // variables; its buttons are labelled in Spanish.
    for (const char* part :
         {"var frPgCnt = 3;", "var frRepName = \"ventas%202026%2Efp3\";", "var frMultipage = \"1\";",
          "var frPrefix = \"\";", "function DoPage(PgN)", "function UpdateNav(PgN)",
          "parent.location = \"result?report=\" + frRepName + \"&multipage=\" + frMultipage;",
          "parent.mainFrame.focus(); parent.mainFrame.print();", "name=\"PgForm\"", "name=\"bFirst\" value=\"Primera\"",
          "name=\"bPrev\" value=\"Anterior\"", "name=\"PgEdit\" size=\"4\"", "name=\"bNext\" value=\"Siguiente\"",
          "name=\"bLast\" value=\"Ultima\"", "Total páginas: 3"})
      EXPECT_TRUE(nav.contains(QString::fromUtf8(part))) << part;
  }
}

TEST(TfrxHTMLExport, TheNavigatorOfOneDocumentShowsMainHtml) {
  TTableReport report = ThreePages();
  TFolderExport out;
  out.Filter.Navigator = true;
  out.Filter.PicsInSameFolder = true;
  ASSERT_TRUE(out.Run(report));
  // A single document with PicsInSameFolder and a navigator moves the document to r.main.html and
  // the navigator to r.nav.html, beside the frame set r.html. The navigator is given frMultipage
  // "0" and frPrefix "r.".
  EXPECT_EQ(out.Files(), (QStringList{"r.html", "r.main.html", "r.nav.html"}));
  const QString frames = out.Text("r.html");
  EXPECT_TRUE(
      frames.contains("<frame name=\"topFrame\" src=\"r.nav.html\" noresize scrolling=\"no\">\r\n"
                      "<frame name=\"mainFrame\" src=\"r.main.html\">\r\n"));
  const QString nav = out.Text("r.nav.html");
  EXPECT_TRUE(nav.contains("var frMultipage = \"0\";") && nav.contains("var frPrefix = \"r.\";"));
  EXPECT_TRUE(out.Text("r.main.html").contains("<a href=\"#PageN3\">Uno</a>"));
}

TEST(TfrxHTMLExport, StylesDescribeFontFillFrameAndAlignment) {
  const auto styled = [](TfrxMemoView& m) {
    m.SetParentFont(false);
    m.Font().Name = "Arial";
    m.Font().SetSize(12);
    m.Font().Color = clRed;
    m.Font().Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    m.SetColor(0x00FF00);
    m.Frame().Typ = ftLeft | ftBottom;
    m.Frame().SetWidth(2);
    m.Frame().SetColor(0xFF0000);
    m.HAlign = TfrxHAlign::haRight;
    m.VAlign = TfrxVAlign::vaCenter;
  };
  const auto plain = [](TfrxMemoView& m) {
    m.SetParentFont(false);
    m.Font().Name = "Courier New";
    m.Font().SetSize(9);
    m.Font().Style = 0;
  };
  TTableReport report({{{"Rojo", 0, 0, 100, 20, {}, {}, 0, styled}, {"Llano", 100, 0, 100, 20, {}, {}, 0, plain}}});
  TfrxHTMLExport filter;
  const QString html = QString::fromUtf8(report.Export(filter));
  // The class number is read from the cell, so the checks do not depend on the order in which
  // classes are numbered.
  const QStringList red = Matches(html, "<td class=\"s(\\d+)\">Rojo</td>");
  const QStringList bare = Matches(html, "<td class=\"s(\\d+)\">Llano</td>");
  ASSERT_EQ(red.size(), 1);
  ASSERT_EQ(bare.size(), 1);
  // The 12pt font becomes 16px and the 9pt font 12px, that is points times 4/3 at 96 pixels per
  // inch. The frame colour 0xFF0000 prints as #0000FF and the fill 0x00FF00 as #00FF00, because
  // colours keep red in the low byte; clRed prints as #FF0000. Sides without a frame get width
  // 0px.
  EXPECT_TRUE(html.contains(QStringLiteral(".s%1 {\r\n"
                                           " font-family: Arial;\r\n"
                                           " font-size: 16px;\r\n"
                                           " color: #FF0000; font-weight: bold; font-style: italic;"
                                           " text-decoration: underline line-through;\r\n"
                                           " background-color: #00FF00;\r\n"
                                           " border-color:#0000FF; border-style: solid;\r\n"
                                           " border-left-width: 2;\r\n"
                                           " border-right-width: 0px;\r\n"
                                           " border-top-width: 0px;\r\n"
                                           " border-bottom-width: 2;\r\n"
                                           " text-align: Right; vertical-align: Middle;\r\n"
                                           "}\r\n")
                                .arg(red.front())))
      << html.toStdString();
  // A memo without a fill gets a transparent background. Style 0 gives font-style normal and no
  // weight or decoration entries.
  EXPECT_TRUE(html.contains(QStringLiteral(".s%1 {\r\n"
                                           " font-family: Courier New;\r\n"
                                           " font-size: 12px;\r\n"
                                           " color: #000000; font-style: normal;\r\n"
                                           " background-color: transparent;\r\n"
                                           " text-align: Left; vertical-align: Top;\r\n"
                                           "}\r\n")
                                .arg(bare.front())))
      << html.toStdString();
  EXPECT_TRUE(html.contains("<style type=\"text/css\"><!-- \r\n.page_break {page-break-before: always;}\r\n"));
  EXPECT_TRUE(html.contains("--></style>\r\n</head>\r\n"));

  // Without styles: no style sheet and no classes.
  TfrxHTMLExport unstyled;
  unstyled.ExportStyles = false;
  const QString bareHtml = QString::fromUtf8(report.Export(unstyled));
  // With ExportStyles off, cells carry no class at all.
  EXPECT_FALSE(bareHtml.contains("<style") || bareHtml.contains("class="));
  EXPECT_TRUE(bareHtml.contains("<td>Rojo</td><td>Llano</td>"));
}

TEST(TfrxHTMLExport, DocumentFrameTakesTheSettings) {
  TTableReport report({{{"x", 10, 10, 50, 20}}});
  report.Report.ReportOptions.Name = "Ventas </title> & más";
  TfrxHTMLExport filter;
  // Print adds a script that prints the page. Centered puts align="center" on the table, and with
  // FixedWidth off the table has no width attribute, unlike the width="200" seen earlier. The body
  // lines come right after the body tag, before the first anchor. The document ends with the
  // HTMLDocumentEnd lines, and these include the closing tags.
  filter.Print = true;
  filter.Centered = true;
  filter.FixedWidth = false;
  filter.HTMLDocumentBody = {"<p>Cabecera</p>"};
  filter.HTMLDocumentEnd = {"<p>Pie</p>", "</body></html>"};
  filter.URLTarget = "_blank";
  const QString html = QString::fromUtf8(report.Export(filter));
  EXPECT_TRUE(
      html.contains("<meta name=\"Generator\" content=\"Folioforge 4.0 https://folioforge.example\">\r\n"
                    "<script language=\"javascript\" type=\"text/javascript\"> parent.focus(); "
                    "parent.print();</script>\r\n"
                    "<title>Ventas &lt;/title&gt; &amp; más</title>\r\n"))
      << html.toStdString();
  EXPECT_TRUE(
      html.contains("text=\"#000000\">\r\n<p>Cabecera</p>\r\n<a name=\"PageN1\"></a>\r\n"
                    "<table align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"));
  EXPECT_TRUE(html.endsWith("</table>\r\n<p>Pie</p>\r\n</body></html>\r\n"));

  // The lists are settable as text, one entry per line.
  const TPropInfo* body = filter.ClassInfo().FindProp(u"HTMLDocumentBody");
  ASSERT_NE(body, nullptr);
  body->Set(filter, QStringLiteral("<div>\r\n<hr>\n"));
  EXPECT_EQ(filter.HTMLDocumentBody, (QStringList{"<div>", "<hr>"}));
  EXPECT_EQ(std::get<QString>(body->Get(filter)), "<div>\r\n<hr>");
}

TEST(TfrxHTMLExport, HyperlinksKeepTheirTargetAndCannotBreakTheTag) {
  const auto link = [](TfrxMemoView& m) { m.URL = "https://x.example/?a=1&b=\"2\""; };
  TTableReport report({{{"enlace", 0, 0, 100, 20, {}, {}, 0, link}}});
  TfrxHTMLExport filter;
  filter.URLTarget = "_blank";
  const QString html = QString::fromUtf8(report.Export(filter));
  // In href, & and quotes are escaped so the URL cannot end the attribute early; the target is
  // written without quotes.
  EXPECT_TRUE(html.contains("<a href=\"https://x.example/?a=1&amp;b=&quot;2&quot;\" target=_blank>enlace</a>"))
      << html.toStdString();
}

TEST(TfrxHTMLExport, WithoutEmptyLinesEveryPageTableIsClosed) {
  // Rows without objects go, so the rows no longer reach the page ends the
  // pages recorded.
  TTableReport report({{{"a", 0, 0, 100, 20}, {"b", 0, 200, 100, 20}}, {{"c", 0, 0, 100, 20}, {"d", 0, 200, 100, 20}}});
  TfrxHTMLExport filter;
  filter.EmptyLines = false;
  const QString html = QString::fromUtf8(report.Export(filter));
  EXPECT_EQ(Matches(html, ">([abcd])</td>"), (QStringList{"a", "b", "c", "d"}));
  // Equal counts of opening and closing table tags show that every page's table was closed.
  EXPECT_EQ(html.count("<table"), html.count("</table>")) << html.toStdString();
  EXPECT_TRUE(html.endsWith("</table>\r\n</body></html>\r\n"));
}

TEST(TfrxHTMLExport, EmptyGridsStillMakeAClosedTable) {
  // A page without objects, and a range that selects no page.
  for (const char* range : {"", "5-3"}) {
    SCOPED_TRACE(range);
    // One page without objects; the range "5-3" selects no page at all. In both cases a table with
    // a single 1px row of one empty column is still written and closed.
    TTableReport report(std::vector<std::vector<TMemoSpec>>(1));
    TfrxHTMLExport filter;
    filter.PageNumbers = range;
    const QString html = QString::fromUtf8(report.Export(filter));
    EXPECT_TRUE(html.contains("<tr style=\"height: 1px\"><td/></tr>\r\n</table>\r\n</body></html>\r\n"))
        << html.toStdString();
  }
}

TEST(TfrxHTMLExport, AFolderThatCannotBeWrittenNamesTheFile) {
  TTableReport report = OnePage();
  TFolderExport out;
  try {
    // The folder "missing" does not exist, so the main file cannot be created. The message names
    // its full path in quotes, and nothing is left behind.
    out.Run(report, simReThrow, "missing/r.html");
    FAIL() << "the export succeeded";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + out.Path("missing/r.html") + "\""))
        << e.Message().toStdString();
  }
  EXPECT_EQ(out.Files(), QStringList{});
}

TEST(TfrxHTMLExport, AFailedExportLeavesNoneOfItsFilesAndTheOldFileAsItWas) {
  // Page 2 holds a picture too large to render: the walk fails there.
  for (const bool multipage : {false, true}) {
    SCOPED_TRACE(multipage ? "multipage" : "one document");
    TTableReport report({{{"Uno", 0, 0, 100, 20}, {"", 0, 40, 50, 50, {}, {}, 0, {}, {}, clRed}},
                         {{"", 0, 0, 10000, 5000, {}, {}, 0, {}, {}, clRed}}});
    TFolderExport out;
    // The earlier "old" content is there to show that a failed export leaves that file byte for
    // byte as it was and creates no r.files folder.
    WriteBytes(out.Path("r.html"), "old");
    out.Filter.Multipage = multipage;
    out.Filter.Navigator = true;
    EXPECT_FALSE(out.Run(report, simSilent));
    EXPECT_EQ(out.Files(), QStringList{"r.html"});
    EXPECT_EQ(Read(out.Path("r.html")), "old");
    EXPECT_FALSE(QFileInfo::exists(out.Path("r.files")));
  }
}

TEST(TfrxHTMLExport, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
  struct TCase {
    const char* Name;
    bool Multipage;
    const char* Blocked;  // a folder where a file should go
    QStringList Written;
  };
  // When a page file is blocked, the other pages, the navigator and the frame set are still
  // written. When main.html is blocked, the navigator and the frame set still are.
  const TCase cases[] = {
      {"page file", true, "r.files/2.html", {"r.files/1.html", "r.files/3.html", "r.files/nav.html", "r.html"}},
      {"main file", false, "r.files/main.html", {"r.files/nav.html", "r.html"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableReport report = ThreePages();
    // Silently: reported to nobody, and the export goes on; raised: once,
    // with the file's name, and nothing is left.
    for (const TfrxSilentMode mode : {simSilent, simReThrow}) {
      TFolderExport out;
      // A folder created at the file's path makes opening that file for writing fail.
      ASSERT_TRUE(QDir().mkpath(out.Path(c.Blocked)));
      out.Filter.Multipage = c.Multipage;
      out.Filter.Navigator = true;
      if (mode == simSilent) {
        // In silent mode the blocked file does not make Export return false.
        EXPECT_TRUE(out.Run(report, mode));
        EXPECT_EQ(out.Files(), c.Written);
        continue;
      }
      try {
        out.Run(report, mode);
        ADD_FAILURE() << "the export succeeded";
      } catch (const Exception& e) {
        // Raised to the caller without the error box's framing.
        EXPECT_EQ(e.Message().count("Ha ocurrido el siguiente error:"), 0) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(out.Path(c.Blocked))) << e.Message().toStdString();
      }
      // After the exception, none of the export's files remain, not even the frame set or the
      // navigator.
      EXPECT_EQ(out.Files(), QStringList{});
    }
  }
}

TEST(TfrxHTMLExport, APicturesFolderInTheWayIsAClearError) {
  TTableReport report = OnePage();
  TFolderExport out;
  // A plain file named r.files blocks creating the pictures folder. It is left in place, and
  // nothing else is written.
  WriteBytes(out.Path("r.files"), "a file");
  try {
    out.Run(report);
    FAIL() << "the export succeeded";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("Cannot create folder \"" + out.Path("r.files") + "\""))
        << e.Message().toStdString();
  }
  EXPECT_EQ(out.Files(), QStringList{"r.files"});
}

// A progress window whose Cancel button was pressed.
class TCancellingUI : public TfrxExportUserInterface {
  class TProgress : public TfrxProgressDisplay {
   public:
    void SetMessage(const QString& Text) override { (void)Text; }
    // Terminated always reports true, so the export sees a cancel at its first check.
    bool Terminated() const override { return true; }
  };

 public:
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override { return std::make_unique<TProgress>(); }
  void ProcessMessages() override {}
  void ShowError(const QString& Text) override { (void)Text; }
};

TEST(TfrxHTMLExport, CancellingTheProgressWindowWritesNothing) {
  TTableReport report = OnePage();
  TFolderExport out;
  frxSetExportUserInterface(std::make_unique<TCancellingUI>());
  out.Filter.ShowProgress = true;
  out.Filter.FileName = out.Path("r.html");
  out.Filter.ShowDialog = false;
  const bool result = Export(report.Pages, &out.Filter);
  // The cancelling interface is removed at once so that later tests get the default one.
  frxSetExportUserInterface(nullptr);
  // A cancel is not a failure: Export returns true even though no file is written.
  EXPECT_TRUE(result);
  EXPECT_EQ(out.Files(), QStringList{});
}

TEST(TfrxHTMLExport, BackgroundPicturesAreWrittenPerDocument) {
  for (const bool multipage : {false, true}) {
    SCOPED_TRACE(multipage ? "multipage" : "one document");
    TTableReport report = ThreePages();
    TFolderExport out;
    out.Filter.Background = true;
    out.Filter.Multipage = multipage;
    ASSERT_TRUE(out.Run(report));
    // A single document keeps its background in r.files and refers to it through that folder.
    // Multipage pages already live in r.files, so they name the picture directly, and it is
    // numbered by page: backgrnd2.jpg for page 2.
    const QString document = multipage ? "r.files/2.html" : "r.html";
    const QString picture = multipage ? "backgrnd2.jpg" : "backgrnd.jpg";
    const QString prefix = multipage ? "" : "r.files/";
    EXPECT_TRUE(out.Text(document).contains(
        QStringLiteral("<body background=\"%1%2\" bgcolor=\"#FFFFFF\" text=\"#000000\">").arg(prefix, picture)));
    // The page without its margins (A4 at 96 dpi).
    EXPECT_EQ(QImage(out.Path("r.files/" + picture)).size(), QSize(794, 1123));
  }
}

TEST(TfrxHTMLExport, SlaveExportsWriteOneDocumentWithPicturesBeside) {
  TTableReport report = OnePage();
  SetReportFileName(report.Report, "/informes/factura.fp3");
  TfrxHTMLExport filter;
  filter.SlaveExport = true;
  // The slave has no FileName. It writes into the system's temporary folder under the report's
  // base name, with pictures beside it prefixed by that name. Multipage, Navigator and
  // OpenAfterExport are cleared, and pictures are exported even though ExportPictures started off.
  filter.Multipage = filter.Navigator = filter.OpenAfterExport = true;
  filter.ExportPictures = false;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  report.Report.EngineOptions.NewSilentMode = simReThrow;
  ASSERT_TRUE(Export(report.Pages, &filter));
  const QString file = QDir::tempPath() + "/factura.html";
  const QString picture = QDir::tempPath() + "/factura.img0.jpg";
  EXPECT_EQ(filter.FileName, file);
  EXPECT_EQ(filter.Files, (QStringList{file, picture}));
  EXPECT_TRUE(ReadText(file).contains("<img src=\"factura.img0.jpg\""));
  EXPECT_FALSE(filter.Multipage || filter.Navigator || filter.OpenAfterExport);
  // The files are removed by hand because the system's temporary folder is not a QTemporaryDir.
  QFile::remove(file);
  QFile::remove(picture);
}

TEST(TfrxHTMLExport, PublishesItsSettingsForTheCommandLine) {
  TfrxHTMLExport filter;
  const TPropInfo* gif = filter.ClassInfo().FindProp(u"UseGif");
  ASSERT_NE(gif, nullptr);
  // The property is set by name, as a command-line setting would be; the value 1 turns UseGif on
  // and clears UseJpeg.
  gif->Set(filter, qint64(1));
  EXPECT_TRUE(filter.UseGif());
  EXPECT_FALSE(filter.UseJpeg) << "GIF pictures clear JPEG";
  // The "html" format's factory has to produce a TfrxHTMLExport.
  const std::unique_ptr<TfrxCustomExportFilter> made = frxFindExportFormat("html")->Make();
  ASSERT_NE(dynamic_cast<TfrxHTMLExport*>(made.get()), nullptr);
}

}  // namespace
