// The HTML we write, read by Python's HTML parser and drawn by headless
// Chromium.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

#include "export/core/preview_pages_export.h"
#include "export/formats/html/html_export.h"
#include "objects/class_registration.h"
#include "objects/view.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "test_printers.h"

#include "run_program.h"

namespace {

const QString kExamples = QStringLiteral(VISOR_EXAMPLES);

// Reads each HTML file named on the command line and prints one JSON object
// per file: the nesting faults (an end tag that closes nothing open, an
// element left open), the picture references, the anchor names and the
// links within the file.
const char* const kChecker = R"PY(
import json, sys
from html.parser import HTMLParser

VOID = {"meta", "br", "img", "input", "hr", "link", "frame", "col", "area", "base", "param"}

class Checker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open, self.errors, self.pictures, self.names, self.links = [], [], [], [], []
    def handle_starttag(self, tag, attrs):
        self.note(tag, dict(attrs))
        if tag not in VOID:
            self.open.append(tag)
    def handle_startendtag(self, tag, attrs):
        self.note(tag, dict(attrs))
    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.errors.append("</%s> at line %d closes %s" % (tag, self.getpos()[0], self.open[-1:] or "nothing"))
        else:
            self.open.pop()
    def note(self, tag, attrs):
        if tag == "img": self.pictures.append(attrs.get("src"))
        if tag == "body" and "background" in attrs: self.pictures.append(attrs["background"])
        if tag == "a" and "name" in attrs: self.names.append(attrs["name"])
        if tag == "a" and attrs.get("href", "").startswith("#"): self.links.append(attrs["href"][1:])

for name in sys.argv[1:]:
    checker = Checker()
    with open(name, encoding="utf-8") as f:
        checker.feed(f.read())
    checker.close()
    if checker.open: checker.errors.append("left open: " + " ".join(checker.open))
    print(json.dumps({"file": name, "errors": checker.errors, "pictures": checker.pictures,
                      "names": checker.names, "links": checker.links}))
)PY";

class HtmlInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
  }

  // Exports an example into the temporary folder as the window would;
  // the files written.
  QStringList Export(const QString& Example, const std::function<void(TfrxHTMLExport&)>& Set = {}) {
    const QString file = kExamples + "/" + Example + ".fp3";
    FReport = std::make_unique<TfrxReport>();
    FReport->PreviewPages().LoadFromFile(file, true);
    SetReportFileName(*FReport, file);
    FReport->EngineOptions.NewSilentMode = simReThrow;
    TfrxHTMLExport filter;
    filter.FileName = FDir.filePath(Example + ".html");
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    if (Set) Set(filter);
    EXPECT_TRUE(::Export(*FReport, &filter));
    return filter.Files;
  }

  // The checker's findings for the HTML files among Files.
  QList<QJsonObject> Check(const QStringList& Files) {
    const QStringList html = Files.filter(QRegularExpression("\\.html$"));
    const TRun run = RunProgram("python3", QStringList{"-c", kChecker} + html);
    EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
    QList<QJsonObject> found;
    for (const QString& line : run.Out.split('\n', Qt::SkipEmptyParts))
      found << QJsonDocument::fromJson(line.toUtf8()).object();
    EXPECT_EQ(found.size(), html.size()) << run.Out.toStdString();
    return found;
  }

  // The findings show a well-formed document whose pictures exist and
  // whose page links lead to its anchors; the number of pictures.
  int ExpectSound(const QJsonObject& Found) {
    const QString file = Found["file"].toString();
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(Found["errors"].toArray(), QJsonArray());
    QStringList names;
    for (const auto& name : Found["names"].toArray()) names << name.toString();
    for (const auto& link : Found["links"].toArray())
      EXPECT_TRUE(names.contains(link.toString())) << link.toString().toStdString();
    const QJsonArray pictures = Found["pictures"].toArray();
    for (const auto& src : pictures) {
      const QString target = QUrl::fromLocalFile(file).resolved(QUrl(src.toString())).toLocalFile();
      EXPECT_TRUE(QImage(target).width() > 0) << src.toString().toStdString();
    }
    return int(pictures.size());
  }

  std::unique_ptr<TfrxReport> FReport;
  QTemporaryDir FDir;
};

TEST_F(HtmlInteropTest, PythonReadsTheExamplesAsWellFormedHtmlWithTheirPictures) {
  for (const QString example : {"invoice", "listing"}) {
    SCOPED_TRACE(example.toStdString());
    const QList<QJsonObject> found = Check(Export(example));
    ASSERT_EQ(found.size(), 1);
    const int pictures = ExpectSound(found.front());
    // The invoice has a logo on each of its pages.
    if (example == "invoice") {
      EXPECT_GE(pictures, 3);
    }
    EXPECT_EQ(found.front()["names"].toArray().size(), FReport->PreviewPages().Count());
  }
}

TEST_F(HtmlInteropTest, PythonReadsEveryFileOfAMultipageExportWithNavigator) {
  const QStringList files = Export("invoice", [](TfrxHTMLExport& f) {
    f.Multipage = true;
    f.Navigator = true;
    f.SetUseGif(true);
  });
  const QList<QJsonObject> found = Check(files);
  // Three pages, the navigator and the frame set.
  EXPECT_EQ(found.size(), 5);
  for (const QJsonObject& file : found) ExpectSound(file);
}

TEST_F(HtmlInteropTest, ChromiumDrawsTheInvoiceHeaderWhereThePageHasIt) {
  const QStringList files = Export("invoice");
  const QString html = FDir.filePath("invoice.html");
  ASSERT_TRUE(files.contains(html));

  // The first page's objects. The table starts at the leftmost and topmost
  // edge of what it holds, inside the body's margin of 8 pixels and below
  // the row of column widths (1 pixel); rows are drawn at 1/1.03 of their
  // height, and grow where their content does not fit.
  TfrxComponent* page = FReport->PreviewPages().GetPage(0);
  ASSERT_NE(page, nullptr);
  double left = 1e9, top = 1e9;
  for (TfrxComponent* obj : page->AllObjects())
    if (auto* view = dynamic_cast<TfrxView*>(obj)) {
      left = std::min(left, view->AbsLeft());
      top = std::min(top, view->AbsTop());
    }
  const auto view = [&](const char* Name) { return dynamic_cast<TfrxView*>(page->FindObject(Name)); };
  TfrxView *code = view("Cabecera1"), *description = view("Cabecera2"), *amount = view("Cabecera5"),
           *article = view("Celda2"), *rule = view("Linea1");
  ASSERT_TRUE(code && description && amount && article && rule);
  const auto x = [&](double PageX) { return qRound(8 + PageX - left); };
  const auto y = [&](double PageY) { return qRound(9 + (PageY - top) / 1.03); };
  const TColor color = description->Color();
  const QColor fill(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);

  const QString shot = FDir.filePath("invoice.png");
  const TRun run =
      RunProgram("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                              "--screenshot=" + shot, "--window-size=900,1200", QUrl::fromLocalFile(html).toString()});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  const QImage image(shot);
  ASSERT_FALSE(image.isNull()) << run.Out.toStdString();

  const auto near = [](QRgb Pixel, const QColor& Expected) {
    return std::abs(qRed(Pixel) - Expected.red()) <= 3 && std::abs(qGreen(Pixel) - Expected.green()) <= 3 &&
           std::abs(qBlue(Pixel) - Expected.blue()) <= 3;
  };
  const auto dark = [&](int X, int Y) { return qGray(image.pixel(X, Y)) < 96; };
  const auto darkPixels = [&](int Left, int Top, int Right, int Bottom) {
    int count = 0;
    for (int py = Top; py <= Bottom; ++py)
      for (int px = Left; px <= Right; ++px) count += dark(px, py);
    return count;
  };

  // Down the right end of "Descripción" (past its text): the first run of
  // the header's fill, as high as the page's header row.
  const int column = x(description->AbsLeft() + description->Width()) - 10;
  int bandTop = -1, bandBottom = -1;
  for (int py = 0; py < image.height(); ++py) {
    if (near(image.pixel(column, py), fill)) {
      if (bandTop < 0) bandTop = py;
      bandBottom = py;
    } else if (bandTop >= 0) {
      break;
    }
  }
  ASSERT_GE(bandTop, 0) << "no " << fill.name().toStdString() << " at x " << column;
  EXPECT_NEAR(bandBottom - bandTop + 1, description->Height() / 1.03, 3);
  // Rows above may grow to fit their content, never shrink.
  EXPECT_GE(bandTop, y(description->AbsTop()) - 2);
  // Across the row: the fill runs from the left edge of "Código" to the
  // right edge of "Importe".
  const int middle = (bandTop + bandBottom) / 2;
  int fillLeft = image.width(), fillRight = -1;
  for (int px = 0; px < image.width(); ++px)
    if (near(image.pixel(px, middle), fill)) {
      fillLeft = std::min(fillLeft, px);
      fillRight = std::max(fillRight, px);
    }
  EXPECT_NEAR(fillLeft, x(code->AbsLeft()), 2);
  EXPECT_NEAR(fillRight, x(amount->AbsLeft() + amount->Width()) - 1, 2);
  // The header's texts are drawn in it: "Código" at the left.
  EXPECT_GT(darkPixels(x(code->AbsLeft()) + 2, bandTop + 2, x(code->AbsLeft() + code->Width()) - 2, bandBottom - 2),
            20);
  // The rule above the header, about as far above it as on the page (its
  // border adds to the height of its row).
  const int ruleAt = bandTop - qRound((description->AbsTop() - rule->AbsTop()) / 1.03);
  EXPECT_GT(darkPixels(column, ruleAt - 4, column, ruleAt + 1), 0) << "rule near " << ruleAt;
  bool gap = false;
  for (int py = ruleAt + 2; py < bandTop; ++py) gap = gap || near(image.pixel(column, py), Qt::white);
  EXPECT_TRUE(gap) << "paper between the rule and the header";
  // The first article below the header: its description's text at the
  // left of its cell, white paper at the right.
  const int articleTop = bandTop + qRound((article->AbsTop() - description->AbsTop()) / 1.03);
  const int articleBottom = articleTop + qRound(article->Height() / 1.03) - 1;
  EXPECT_GT(darkPixels(x(article->AbsLeft()) + 2, articleTop + 2, x(article->AbsLeft()) + 100, articleBottom - 2), 20);
  EXPECT_TRUE(near(image.pixel(column, (articleTop + articleBottom) / 2), Qt::white));
}

}  // namespace
