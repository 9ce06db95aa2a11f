// The PDF files we write, read back by tools that no one here wrote.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "storage/outline.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/resources.h"

namespace {

class Application : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pdf_interop_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    frxResources();
    frxRegisterClasses();
  }
};
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new Application);

struct Result {
  int ExitCode = -1;
  QString Out;
  QString Err;  // only when asked for apart from Out
};

Result RunTool(const QString& Program, const QStringList& Arguments, bool SeparateErrors = false) {
  QProcess process;
  if (!SeparateErrors) process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(Program, Arguments);
  if (!process.waitForFinished(120000)) return {-1, {}, QStringLiteral("%1 did not finish").arg(Program)};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          SeparateErrors ? QString::fromUtf8(process.readAllStandardError()) : QString()};
}

// What a reader said about the file on its error stream. MuPDF's packaged
// build says at every start that it cannot manage colour profiles: that is
// about the tool, not the file.
std::string Complaints(const Result& Run) {
  QString text = Run.Err;
  text.remove(QStringLiteral("warning: ICC support is not available\n"));
  return text.toStdString();
}

QString Example(const QString& Name) { return QStringLiteral(VISOR_EXAMPLES "/") + Name; }

using Settings = std::function<void(TfrxPDFExport&)>;

void EmbedFonts(TfrxPDFExport& Filter) { Filter.EmbeddedFonts = true; }

class PdfFiles : public ::testing::Test {
 protected:
  // Loads the example and writes it as PDF with the given settings.
  QString Export(const QString& Example, const Settings& Set = {}) {
    FReport = std::make_unique<TfrxReport>();
    FReport->PreviewPages().LoadFromFile(Example, true);
    return ExportReport(QFileInfo(Example).completeBaseName(), Set);
  }
  // Writes FReport as PDF.
  QString ExportReport(const QString& BaseName, const Settings& Set = {}) {
    TfrxPDFExport filter;
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    filter.FileName = FDir.filePath(BaseName + QString::number(++FCount) + ".pdf");
    if (Set) Set(filter);
    EXPECT_TRUE(::Export(*FReport, &filter));
    return filter.FileName;
  }
  struct MemoText {
    QString Text;
    QString Face = QStringLiteral("Arial");
    bool RTL = false;
  };
  // FReport becomes a report of PageCount pages that show the texts one
  // below the other.
  void MakeReport(const std::vector<MemoText>& Texts, int PageCount = 1) {
    FReport = std::make_unique<TfrxReport>();
    TfrxReportPage page;
    page.SetName("Page1");
    std::vector<TfrxMemoView*> memos;
    for (const MemoText& text : Texts) {
      auto* memo = static_cast<TfrxMemoView*>(page.Add(std::make_unique<TfrxMemoView>()));
      memo->SetName(QStringLiteral("Memo%1").arg(memos.size() + 1));
      memo->SetBounds(20, 20 + 30 * double(memos.size()), 600, 24);
      memo->SetParentFont(false);
      memo->Font().Name = text.Face;
      memo->RTLReading = text.RTL;
      memo->SetText(text.Text);
      memos.push_back(memo);
    }
    Pages().Initialize();
    Pages().Engine.Running = true;
    Pages().AddSourcePage(&page);
    for (int i = 0; i < PageCount; ++i) {
      Pages().AddPage(&page);
      for (TfrxMemoView* memo : memos) Pages().AddObject(memo);
    }
    Pages().Finish();
    Pages().Engine.Running = false;
  }
  TfrxPreviewPages& Pages() { return FReport->PreviewPages(); }
  QString TempPath(const QString& Name) const { return FDir.filePath(Name); }

  QTemporaryDir FDir;
  std::unique_ptr<TfrxReport> FReport;
  int FCount = 0;
};

// Every example, written with fonts referenced and with fonts embedded.
struct InteropCase {
  QString Example;  // file name in examples/
  bool Embedded;
};

std::vector<InteropCase> AllExamples() {
  std::vector<InteropCase> cases;
  for (const QString& name : QDir(QStringLiteral(VISOR_EXAMPLES)).entryList({"*.fp3"}, QDir::Files, QDir::Name))
    for (bool embedded : {false, true}) cases.push_back({name, embedded});
  return cases;
}

class PdfInterop : public PdfFiles, public ::testing::WithParamInterface<InteropCase> {
 protected:
  QString ExportParam() { return Export(Example(GetParam().Example), GetParam().Embedded ? EmbedFonts : Settings()); }
};

QString Collapsed(QString Text) { return Text.replace(QRegularExpression("\\s+"), " ").trimmed(); }

void CollectMemoTexts(TfrxComponent& Parent, QStringList& Texts) {
  for (int i = 0; i < Parent.ObjectCount(); ++i) {
    TfrxComponent& child = *Parent.Objects(i);
    // Text with markup is exported as a picture of the object.
    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(&child); memo && !memo->AllowHTMLTags) {
      const QString text = Collapsed(memo->Text());
      if (!text.isEmpty()) Texts << text;
    }
    CollectMemoTexts(child, Texts);
  }
}

TEST_P(PdfInterop, PeersAcceptTheFileWithItsPagesSizesAndTexts) {
  const QString pdf = ExportParam();
  const Result check = RunTool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
  EXPECT_FALSE(check.Out.contains("WARNING")) << check.Out.toStdString();

  const int count = Pages().Count();
  const Result info = RunTool("pdfinfo", {"-f", "1", "-l", QString::number(count), pdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(count))));
  for (int i = 0; i < count; ++i) {
    const QRegularExpression size(QStringLiteral("Page\\s+%1 size:\\s+([0-9.]+) x ([0-9.]+) pts").arg(i + 1));
    const QRegularExpressionMatch match = size.match(info.Out);
    ASSERT_TRUE(match.hasMatch()) << i;
    const QSize pixels = Pages().GetPageSize(i);
    EXPECT_NEAR(match.captured(1).toDouble(), pixels.width() * 0.75, 0.01) << "page " << i + 1;
    EXPECT_NEAR(match.captured(2).toDouble(), pixels.height() * 0.75, 0.01) << "page " << i + 1;
  }

  const Result text = RunTool("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}, true);
  ASSERT_EQ(text.ExitCode, 0);
  EXPECT_EQ(Complaints(text), "");
  const QString extracted = Collapsed(text.Out);
  QStringList memos;
  for (int i = 0; i < count; ++i) CollectMemoTexts(*Pages().GetPage(i), memos);
  ASSERT_FALSE(memos.isEmpty());
  for (const QString& memo : memos) EXPECT_TRUE(extracted.contains(memo)) << memo.toStdString();
  // Words with the letters and signs a Western code page adds to ASCII.
  static const std::map<QString, QStringList> kKnownWords = {{"invoice.fp3", {"Descripción", "Polígono", "mm²", "€"}},
                                                             {"listing.fp3", {"Almacén", "€"}},
                                                             {"dot-matrix.fp3", {"mm²", "tórica"}}};
  if (const auto known = kKnownWords.find(GetParam().Example); known != kKnownWords.end()) {
    for (const QString& word : known->second) EXPECT_TRUE(extracted.contains(word)) << word.toStdString();
  }
}

// Readers draw every page without a word of complaint: a reader that
// substitutes glyphs or repairs the file says so on its error stream.
TEST_P(PdfInterop, PeersDrawEveryPageWithoutComplaint) {
  const QString pdf = ExportParam();
  const struct {
    const char* Program;
    QStringList Arguments;
  } readers[] = {
      {"pdftoppm", {"-r", "24", "-png", pdf, TempPath("poppler")}},
      {"mutool", {"draw", "-q", "-r", "24", "-o", TempPath("mupdf%d.png"), pdf}},
  };
  for (const auto& reader : readers) {
    const Result run = RunTool(reader.Program, reader.Arguments, true);
    EXPECT_EQ(run.ExitCode, 0) << reader.Program;
    EXPECT_EQ(Complaints(run), "") << reader.Program;
  }
  const int pages = Pages().Count();
  EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("mupdf%1.png").arg(pages))));
  EXPECT_EQ(QDir(FDir.path()).entryList({"poppler*.png"}).size(), pages);
}

// Mean of the absolute channel differences of two images averaged over 4x4
// pixel cells, which forgives anti-aliasing and the placement of glyphs by a
// pixel or two. A page with its texts missing differs by about 23 here.
double BlurredDifference(const QImage& A, const QImage& B) {
  const QSize size(A.width() / 4, A.height() / 4);
  const QImage a =
      A.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage b =
      B.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double total = 0;
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < size.width(); ++x)
      total += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
               std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  return total / (3.0 * size.width() * size.height());
}

// The right glyphs at the right places: poppler and MuPDF draw the first
// pages like our own rendering, whether they find the faces in the file or
// take their own copies (poppler asks fontconfig as we do; MuPDF has its
// own metric-compatible faces).
TEST_P(PdfInterop, RenderedPagesLookLikeOurOwnRendering) {
  const QString pdf = ExportParam();
  const int count = std::min(Pages().Count(), 3);
  for (int i = 1; i <= count; ++i) {
    const QString ours = TempPath(QStringLiteral("ours%1.png").arg(i));
    const Result render =
        RunTool(VISOR_PROGRAM, {"render", Example(GetParam().Example), "--page", QString::number(i), "-o", ours});
    ASSERT_EQ(render.ExitCode, 0) << render.Out.toStdString();
    const QImage a(ours);
    ASSERT_FALSE(a.isNull());
    const QString page = QString::number(i), poppler = TempPath("poppler" + page), mupdf = TempPath("mupdf" + page);
    const Result peers[] = {
        RunTool("pdftoppm", {"-r", "96", "-f", page, "-l", page, "-png", "-singlefile", pdf, poppler}),
        RunTool("mutool", {"draw", "-q", "-r", "96", "-o", mupdf + ".png", pdf, page}),
    };
    for (const Result& peer : peers) ASSERT_EQ(peer.ExitCode, 0) << peer.Out.toStdString();
    for (const QString& prefix : {poppler, mupdf}) {
      const QImage b(prefix + ".png");
      // Readers round the page size to whole pixels their own way.
      ASSERT_LE(std::abs(a.width() - b.width()), 1) << prefix.toStdString();
      ASSERT_LE(std::abs(a.height() - b.height()), 1) << prefix.toStdString();
      const double difference = BlurredDifference(a, b);
      RecordProperty(QFileInfo(prefix).fileName().toStdString(), QString::number(difference).toStdString());
      EXPECT_LT(difference, 12.0) << prefix.toStdString();
    }
  }
}

struct ProtectionCase {
  const char* Owner;
  const char* User;
  int Flags;
  const char* Password;  // opens the file
  QStringList Shown;     // lines of qpdf's description of the encryption
};

TEST_F(PdfFiles, ProtectedFilesOpenWithTheirPasswordAndShowTheirPermissions) {
  const ProtectionCase cases[] = {
      {"due\u00F1o",
       "abrir",
       ePrint | eCopy,
       "abrir",
       {"R = 3", "P = -44", "Supplied password is user password", "print high resolution: allowed",
        "extract for any purpose: allowed", "modify annotations: not allowed", "modify anything: not allowed"}},
      // Only an owner password: anyone opens it, limited by the permissions.
      {"jefe", "", eAnnot, "", {"P = -32", "print high resolution: not allowed", "modify annotations: allowed"}},
      // Only a user password: it is the owner password too.
      {"", "clave", 0, "clave", {"P = -64", "Supplied password is owner password"}},
  };
  for (const ProtectionCase& c : cases) {
    const QString pdf = Export(Example("invoice.fp3"), [&](TfrxPDFExport& f) {
      f.OwnerPassword = QString::fromUtf8(c.Owner);
      f.UserPassword = QString::fromUtf8(c.User);
      f.SetProtectionFlags(c.Flags);
    });
    const QString password = QStringLiteral("--password=") + c.Password;
    const Result shown = RunTool("qpdf", {"--show-encryption", password, pdf});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Out.toStdString();
    for (const QString& line : c.Shown) EXPECT_TRUE(shown.Out.contains(line)) << c.Owner << ": " << line.toStdString();
    const Result check = RunTool("qpdf", {"--check", password, pdf});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
    // Contents and character maps decrypt to the memo texts.
    const Result text = RunTool("pdftotext", {"-upw", c.Password, "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(text.Out.contains("Tornillo hexagonal M8")) << c.Owner;
    // So do the pictures.
    const Result drawn =
        RunTool("pdftoppm", {"-upw", c.Password, "-r", "24", "-png", pdf, TempPath("protected")}, true);
    EXPECT_EQ(drawn.ExitCode, 0);
    EXPECT_EQ(Complaints(drawn), "") << c.Owner;
    if (*c.User) {
      EXPECT_NE(RunTool("qpdf", {"--check", "--password=wrong", pdf}).ExitCode, 0);
    }
  }
}

TEST_F(PdfFiles, FontsAreEmbeddedWhenAskedOrWhenProtected) {
  const struct {
    bool Embedded;
    const char* UserPassword;
    bool Expected;
  } cases[] = {{false, "", false}, {true, "", true}, {false, "x", true}};
  for (const auto& c : cases) {
    const QString pdf = Export(Example("invoice.fp3"), [&](TfrxPDFExport& f) {
      f.EmbeddedFonts = c.Embedded;
      f.UserPassword = QString::fromLatin1(c.UserPassword);
    });
    const Result fonts = RunTool("pdffonts", {"-upw", c.UserPassword, pdf});
    ASSERT_EQ(fonts.ExitCode, 0) << fonts.Out.toStdString();
    const QStringList lines = fonts.Out.split('\n', Qt::SkipEmptyParts).mid(2);  // after the heading
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
      const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
      ASSERT_GE(columns.size(), 5);
      // name, type words, encoding, emb, sub, uni, object, generation
      EXPECT_EQ(columns.at(columns.size() - 5), c.Expected ? "yes" : "no") << line.toStdString();
      EXPECT_EQ(columns.at(columns.size() - 3), "yes") << "character map: " << line.toStdString();
    }
  }
}

// Bookmarks and links lead to the exported pages, also when only some
// report pages are exported.
TEST_F(PdfFiles, OutlineAndLinksPointAtTheExportedPages) {
  const QString all = Export(Example("invoice.fp3"));
  const Result outlines = RunTool("qpdf", {"--json", "--json-key=outlines", all});
  ASSERT_EQ(outlines.ExitCode, 0);
  for (const char* title : {"Página 1", "Artículos 26 a 50", "Página 3", "Totales"})
    EXPECT_TRUE(outlines.Out.contains(QString::fromUtf8(title))) << title;
  EXPECT_TRUE(
      outlines.Out.contains(QRegularExpression("\"destpageposfrom1\": 3,\\s+\"kids\": \\[\\],\\s+\"object\": \"[0-9]+ "
                                               "0 R\",\\s+\"open\": true,\\s+\"title\": \"Totales\"")))
      << outlines.Out.toStdString();
  const Result dests = RunTool("pdfinfo", {"-dests", all});
  // "#Totales" jumps to the anchor on page 3, "@1" to the top of page 1.
  EXPECT_TRUE(dests.Out.contains(QRegularExpression("\\n\\s+3 \\[ XYZ null\\s+566 null\\s+\\] \"P2Y")))
      << dests.Out.toStdString();
  EXPECT_TRUE(dests.Out.contains(QRegularExpression("\\n\\s+1 \\[ XYZ null\\s+842 null\\s+\\] \"P0Y")))
      << dests.Out.toStdString();

  const QString third = Export(Example("invoice.fp3"), [](TfrxPDFExport& f) { f.PageNumbers = "3"; });
  const Result partial = RunTool("qpdf", {"--json", "--json-key=outlines", third});
  EXPECT_TRUE(partial.Out.contains("Totales"));
  EXPECT_FALSE(partial.Out.contains("Página 1"));
  EXPECT_TRUE(RunTool("pdfinfo", {"-dests", third}).Out.contains(QRegularExpression("\\n\\s+1 \\[ XYZ null\\s+566")));
  EXPECT_EQ(RunTool("qpdf", {"--check", third}).ExitCode, 0);
}

// The page total reads in the file as the preview shows it.
TEST_F(PdfFiles, PageTotalReadsAsThePreviewShowsIt) {
  MakeReport({{QString::fromUtf8("Página de [TOTALPAGES#]")}}, 3);
  const Result text = RunTool("pdftotext", {"-enc", "UTF-8", ExportReport("total"), "-"});
  ASSERT_EQ(text.ExitCode, 0) << text.Out.toStdString();
  EXPECT_EQ(text.Out.count(QString::fromUtf8("Página de 3\n")), 3) << text.Out.toStdString();
}

// Text beyond the Windows encoding, in faces with and without Unicode
// character maps, joined and right-to-left scripts: readers draw it
// without complaint and give back its words.
TEST_F(PdfFiles, TextBeyondTheWesternEncoding) {
  MakeReport({{QString::fromUtf8("Flecha → «comillas» ‘simples’ 5 € 1º")},
              {QString::fromUtf8("Griego αβγ, ruso Привет")},
              {QString::fromUtf8("مرحبا"), "DejaVu Sans"},
              {QString::fromUtf8("שלום"), "DejaVu Sans", true},
              {"JKL", "Wingdings"}});
  for (bool embedded : {false, true}) {
    const QString pdf = ExportReport("beyond", embedded ? EmbedFonts : Settings());
    for (const auto& [program, arguments] : std::vector<std::pair<QString, QStringList>>{
             {"pdftoppm", {"-r", "24", "-png", pdf, TempPath("poppler")}},
             {"mutool", {"draw", "-q", "-r", "24", "-o", TempPath("m.png"), pdf}}}) {
      const Result run = RunTool(program, arguments, true);
      EXPECT_EQ(run.ExitCode, 0) << program.toStdString();
      EXPECT_EQ(Complaints(run), "") << program.toStdString() << " embedded " << embedded;
    }
    const Result text = RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}, true);
    EXPECT_EQ(Complaints(text), "");
    for (const char* words : {"Flecha → «comillas» ‘simples’ 5 € 1º", "Griego αβγ, ruso Привет", "مرحبا", "שלום"})
      EXPECT_TRUE(text.Out.contains(QString::fromUtf8(words))) << words << " embedded " << embedded << "\n"
                                                               << text.Out.toStdString();
  }
}

// A selection without report pages still gives a valid, empty document.
TEST_F(PdfFiles, NoSelectedPagesGiveAValidEmptyDocument) {
  const QString pdf = Export(Example("invoice.fp3"), [](TfrxPDFExport& f) { f.PageNumbers = "99"; });
  const Result check = RunTool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  EXPECT_TRUE(data.contains("/Type /Pages\r\n/Kids [\r\n]\r\n/Count 0\r\n"));
  EXPECT_FALSE(data.contains("/Outlines"));
}

// The command line sets published settings by name.
TEST_F(PdfFiles, CommandLineExportTakesSettings) {
  const QString pdf = TempPath("cli.pdf");
  const Result run = RunTool(VISOR_PROGRAM, {"export", "pdf", Example("listing.fp3"), "-o", pdf, "--pages", "2-3",
                                             "--set", "Compressed=False", "--set", "Title=Listado"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString();
  const Result info = RunTool("pdfinfo", {pdf});
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+2\\n")));
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Title:\\s+Listado\\n")));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("/FlateDecode"));
}

INSTANTIATE_TEST_SUITE_P(Examples, PdfInterop, ::testing::ValuesIn(AllExamples()), [](const auto& Info) {
  QString name = Info.param.Example;
  name = name.left(name.indexOf('.')).remove(QRegularExpression("[^A-Za-z0-9]"));
  return (name + (Info.param.Embedded ? "Embedded" : "Referenced")).toStdString();
});

}  // namespace

namespace {

// Pixels of A inside Area that no pixel of B within one pixel of them
// matches (grey levels within 96), per thousand: glyph edges may move by a
// pixel between a picture and text, a line or word out of place may not.
int DifferingPerMille(const QImage& A, const QImage& B, const QRect& Area) {
  if (A.size() != B.size() || Area.isEmpty() || !A.rect().contains(Area.adjusted(-1, -1, 1, 1))) return 1000;
  qint64 differing = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx)
          matched = std::abs(qGray(A.pixel(x, y)) - qGray(B.pixel(x + dx, y + dy))) <= 96;
      differing += !matched;
    }
  return int(differing * 1000 / (qint64(Area.width()) * Area.height()));
}

// The box around the first word From and the first word To after it on a
// page, as pdftotext -bbox gives them, in pixels at Dpi.
QRect WordsBox(const QString& Bbox, const QString& From, const QString& To, int Dpi) {
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  QRectF box;
  bool inside = false;
  for (const QRegularExpressionMatch& m : word.globalMatch(Bbox)) {
    inside = inside || m.captured(5) == From;
    if (!inside) continue;
    const QRectF here(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    box = box.isNull() ? here : box.united(here);
    if (m.captured(5) == To) break;
  }
  const double k = Dpi / 72.0;
  return QRectF(box.left() * k, box.top() * k, box.width() * k, box.height() * k).toAlignedRect();
}

// Memos with markup written as text: every word is found, in each run's
// style, and the pages look as they do with the memos drawn as pictures.
TEST_F(PdfFiles, MarkedUpMemosAsTextReadAndLookAsPictures) {
  const QString asPictures = Export(Example("invoice.fp3"));
  const QString asText = Export(Example("invoice.fp3"), [](TfrxPDFExport& f) { f.RichTextAsText = true; });
  const Result pictureText = RunTool("pdftotext", {"-enc", "UTF-8", asPictures, "-"}, true);
  const Result text = RunTool("pdftotext", {"-enc", "UTF-8", asText, "-"}, true);
  ASSERT_EQ(text.ExitCode, 0);
  EXPECT_EQ(Complaints(text), "");
  for (const char* words : {"FACTURA nº 2026-0147", "Fecha: 16/12/2026", "Gracias por su confianza",
                            "detalle de envíos en la página 1 o vuelva a los totales."}) {
    EXPECT_TRUE(text.Out.contains(QString::fromUtf8(words))) << words << "\n" << text.Out.toStdString();
    EXPECT_FALSE(pictureText.Out.contains(QString::fromUtf8(words))) << words;
  }
  // The bold title keeps its bold face and the red number its colour.
  const Result fonts = RunTool("pdffonts", {asText});
  EXPECT_TRUE(fonts.Out.contains("Bold")) << fonts.Out.toStdString();
  const Result content = RunTool("qpdf", {"--qdf", "--object-streams=disable", asText, TempPath("qdf.pdf")});
  EXPECT_EQ(content.ExitCode, 0) << content.Out.toStdString();
  QFile qdf(TempPath("qdf.pdf"));
  ASSERT_TRUE(qdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(qdf.readAll().contains("0.75 0.00 0.00 rg"));  // #C00000

  // Where the memos are, the two renders agree but for glyph edges: the
  // title measures 17 per thousand, and moved down by two pixels 48.
  struct TArea {
    const char* Page;
    const char* From;
    const char* To;
  };
  for (const TArea& area : {TArea{"1", "FACTURA", "16/12/2026"}, TArea{"3", "Gracias", "totales."}}) {
    const QStringList page{"-f", area.Page, "-l", area.Page};
    RunTool("pdftoppm",
            QStringList{"-r", "100", "-png", "-singlefile"} + page + QStringList{asPictures, TempPath("pictures")});
    RunTool("pdftoppm", QStringList{"-r", "100", "-png", "-singlefile"} + page + QStringList{asText, TempPath("text")});
    const QImage a(TempPath("pictures.png")), b(TempPath("text.png"));
    ASSERT_FALSE(a.isNull());
    const QString bbox = RunTool("pdftotext", QStringList{"-bbox"} + page + QStringList{asText, "-"}, true).Out;
    const QRect memo =
        WordsBox(bbox, QString::fromUtf8(area.From), QString::fromUtf8(area.To), 100).adjusted(-3, -3, 3, 3);
    ASSERT_GT(memo.width(), 100) << area.From;
    EXPECT_LE(DifferingPerMille(a, b, memo), 30) << "page " << area.Page;
    EXPECT_LE(DifferingPerMille(b, a, memo), 30) << "page " << area.Page;
  }
}

}  // namespace
