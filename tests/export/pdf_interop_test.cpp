// The PDF files we write, read back by tools that no one here wrote.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "export/pdf/pdf_export.h"
#include "export/preview_pages_export.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "storage/outline.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/resources.h"

namespace {

// Sets the offscreen platform before creating the QGuiApplication, so the tests run without a
// display. The application and its arguments are static so that they outlive SetUp for the whole
// run, and resources and classes are set up once before any test loads a report.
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
// Registering at static initialization makes googletest call SetUp before the first test;
// googletest owns the environment object.
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new Application);

// ExitCode keeps -1 when a tool times out or does not exit normally.
struct Result {
  int ExitCode = -1;
  QString Out;
};

// Merged channels put warnings printed on stderr into Out as well. After two minutes without
// finishing, the default Result is returned, with -1 and empty output.
Result RunTool(const QString& Program, const QStringList& Arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(Program, Arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput())};
}

QString Example(const QString& Name) { return QStringLiteral(VISOR_EXAMPLES "/") + Name; }

class PdfFiles : public ::testing::Test {
 protected:
  // Loads the example and writes it as PDF with the given settings.
  QString Export(const QString& Example, const std::function<void(TfrxPDFExport&)>& Settings = {}) {
    // A fresh report for each export, so Pages() always describes the file written last.
    FReport = std::make_unique<TfrxReport>();
    FReport->PreviewPages().LoadFromFile(Example, true);
    TfrxPDFExport filter{TfrxCustomExportFilter::NoRegister{}};
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    // The counter gives each export in a test its own file name, so earlier files are not
    // overwritten.
    filter.FileName = FDir.filePath(QFileInfo(Example).completeBaseName() + QString::number(++FCount) + ".pdf");
    if (Settings) Settings(filter);
    EXPECT_TRUE(::Export(*FReport, &filter));
    return filter.FileName;
  }
  TfrxPreviewPages& Pages() { return FReport->PreviewPages(); }
  QString TempPath(const QString& Name) const { return FDir.filePath(Name); }

  QTemporaryDir FDir;
  std::unique_ptr<TfrxReport> FReport;
  int FCount = 0;
};

class PdfInterop : public PdfFiles, public ::testing::WithParamInterface<const char*> {};

// Turns every run of whitespace into one space, so line breaks that pdftotext inserts still match
// the memo texts.
QString Collapsed(QString Text) { return Text.replace(QRegularExpression("\\s+"), " ").trimmed(); }

// Walks the whole object tree of a page depth first, collecting the non-empty texts.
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
  const QString pdf = Export(Example(GetParam()));
  const Result check = RunTool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
  EXPECT_FALSE(check.Out.contains("WARNING")) << check.Out.toStdString();

  const int count = Pages().Count();
  // With -f and -l, pdfinfo prints a size line for every page.
  const Result info = RunTool("pdfinfo", {"-f", "1", "-l", QString::number(count), pdf});
  ASSERT_EQ(info.ExitCode, 0) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(count))));
  for (int i = 0; i < count; ++i) {
    const QRegularExpression size(QStringLiteral("Page\\s+%1 size:\\s+([0-9.]+) x ([0-9.]+) pts").arg(i + 1));
    const QRegularExpressionMatch match = size.match(info.Out);
    ASSERT_TRUE(match.hasMatch()) << i;
    const QSize pixels = Pages().GetPageSize(i);
    // Page sizes are in pixels at 96 dpi and PDF sizes in points at 72, hence the factor 0.75: 794
    // pixels give 595.5 points.
    EXPECT_NEAR(match.captured(1).toDouble(), pixels.width() * 0.75, 0.01) << "page " << i + 1;
    EXPECT_NEAR(match.captured(2).toDouble(), pixels.height() * 0.75, 0.01) << "page " << i + 1;
  }

  const Result text = RunTool("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
  ASSERT_EQ(text.ExitCode, 0);
  const QString extracted = Collapsed(text.Out);
  QStringList memos;
  for (int i = 0; i < count; ++i) CollectMemoTexts(*Pages().GetPage(i), memos);
  ASSERT_FALSE(memos.isEmpty());
  // Every memo text must show up somewhere in the extracted text; order and position are not
  // checked.
  for (const QString& memo : memos) EXPECT_TRUE(extracted.contains(memo)) << memo.toStdString();
}

// Mean of the absolute channel differences of two images averaged over 4x4
// pixel cells, which forgives anti-aliasing and the placement of glyphs by a
// pixel or two. A page with its texts missing differs by about 23 here.
double BlurredDifference(const QImage& A, const QImage& B) {
  // Shrinking each side by four with smooth scaling averages each 4x4 cell into one pixel.
  const QSize size(A.width() / 4, A.height() / 4);
  const QImage a = A.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage b = B.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double total = 0;
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < size.width(); ++x)
      total += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
               std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  // Divides by three channels and the pixel count, giving a mean on the 0 to 255 scale.
  return total / (3.0 * size.width() * size.height());
}

TEST_P(PdfInterop, RenderedPagesLookLikeOurOwnRendering) {
  // Embedded fonts make the PDF renderer draw the same glyphs as our own rendering.
  const QString pdf = Export(Example(GetParam()), [](TfrxPDFExport& f) { f.EmbeddedFonts = true; });
  // At most three pages are compared, to bound the time spent rendering.
  const int count = std::min(Pages().Count(), 3);
  for (int i = 1; i <= count; ++i) {
    const QString ours = TempPath(QStringLiteral("ours%1.png").arg(i));
    const Result render = RunTool(VISOR_PROGRAM, {"render", Example(GetParam()), "--page", QString::number(i), "-o", ours});
    ASSERT_EQ(render.ExitCode, 0) << render.Out.toStdString();
    const QString prefix = TempPath(QStringLiteral("peer%1").arg(i));
    // At 96 dpi pdftoppm produces the same pixel size as our renderer, which the size assertion
    // below relies on.
    const Result peer = RunTool("pdftoppm", {"-r", "96", "-f", QString::number(i), "-l", QString::number(i), "-png",
                                         "-singlefile", pdf, prefix});
    ASSERT_EQ(peer.ExitCode, 0) << peer.Out.toStdString();
    const QImage a(ours), b(prefix + ".png");
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size()) << "page " << i;
    const double difference = BlurredDifference(a, b);
    // The difference is recorded in the test report, so that a drift can be seen before the limit
    // is reached.
    RecordProperty(QStringLiteral("page%1").arg(i).toStdString(), QString::number(difference).toStdString());
    // The limit is about half the difference of a page whose texts are missing.
    EXPECT_LT(difference, 12.0) << "page " << i;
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
  // Each case lists the lines that qpdf must print for that combination of passwords and flags.
  const ProtectionCase cases[] = {
      {"due\u00F1o", "abrir", ePrint | eCopy, "abrir",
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
    // With no password, "--password=" opens the file as anyone may.
    const QString password = QStringLiteral("--password=") + c.Password;
    const Result shown = RunTool("qpdf", {"--show-encryption", password, pdf});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Out.toStdString();
    for (const QString& line : c.Shown) EXPECT_TRUE(shown.Out.contains(line)) << c.Owner << ": " << line.toStdString();
    const Result check = RunTool("qpdf", {"--check", password, pdf});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
    // Contents and character maps decrypt to the memo texts.
    const Result text = RunTool("pdftotext", {"-upw", c.Password, "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(text.Out.contains("Tornillo hexagonal M8")) << c.Owner;
    // Only a file with a user password must refuse a wrong one; with only an owner password anyone
    // can open it.
    if (*c.User) {
      EXPECT_NE(RunTool("qpdf", {"--check", "--password=wrong", pdf}).ExitCode, 0);
    }
  }
}

// A user password forces embedding even when EmbeddedFonts is false, as the third case shows.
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
    // The first two lines are the heading and its line of dashes.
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
  // The "Totales" bookmark must lead to page 3, be open and have no children.
  EXPECT_TRUE(outlines.Out.contains(QRegularExpression("\"destpageposfrom1\": 3,\\s+\"kids\": \\[\\],\\s+\"object\": \"[0-9]+ 0 R\",\\s+\"open\": true,\\s+\"title\": \"Totales\"")))
      << outlines.Out.toStdString();
  const Result dests = RunTool("pdfinfo", {"-dests", all});
  // "#Totales" jumps to the anchor on page 3, "@1" to the top of page 1.
  EXPECT_TRUE(dests.Out.contains(QRegularExpression("\\n\\s+3 \\[ XYZ null\\s+566 null\\s+\\] \"P2Y"))) << dests.Out.toStdString();
  EXPECT_TRUE(dests.Out.contains(QRegularExpression("\\n\\s+1 \\[ XYZ null\\s+842 null\\s+\\] \"P0Y"))) << dests.Out.toStdString();

  // Exporting only report page 3 makes it page 1 of the new file; the anchor keeps its height of
  // 566.
  const QString third = Export(Example("invoice.fp3"), [](TfrxPDFExport& f) { f.PageNumbers = "3"; });
  const Result partial = RunTool("qpdf", {"--json", "--json-key=outlines", third});
  EXPECT_TRUE(partial.Out.contains("Totales"));
  EXPECT_FALSE(partial.Out.contains("Página 1"));
  EXPECT_TRUE(RunTool("pdfinfo", {"-dests", third}).Out.contains(QRegularExpression("\\n\\s+1 \\[ XYZ null\\s+566")));
  EXPECT_EQ(RunTool("qpdf", {"--check", third}).ExitCode, 0);
}

// A selection without report pages still gives a valid, empty document.
TEST_F(PdfFiles, NoSelectedPagesGiveAValidEmptyDocument) {
  // A page number beyond the report selects no pages at all.
  const QString pdf = Export(Example("invoice.fp3"), [](TfrxPDFExport& f) { f.PageNumbers = "99"; });
  const Result check = RunTool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  // The page tree must be present with no kids and a count of zero, written with the CRLF line
  // ends the writer uses.
  EXPECT_TRUE(data.contains("/Type /Pages\r\n/Kids [\r\n]\r\n/Count 0\r\n"));
  // With no pages there is no outline to write.
  EXPECT_FALSE(data.contains("/Outlines"));
}

// The command line sets published settings by name.
TEST_F(PdfFiles, CommandLineExportTakesSettings) {
  const QString pdf = TempPath("cli.pdf");
  // Pages 2 to 3 give a two-page file; Compressed=False must leave every stream without
  // FlateDecode.
  const Result run = RunTool(VISOR_PROGRAM, {"export", "pdf", Example("listing.fp3"), "-o", pdf, "--pages", "2-3", "--set",
                                             "Compressed=False", "--set", "Title=Listado"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString();
  const Result info = RunTool("pdfinfo", {pdf});
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Pages:\\s+2\\n")));
  EXPECT_TRUE(info.Out.contains(QRegularExpression("Title:\\s+Listado\\n")));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("/FlateDecode"));
}

INSTANTIATE_TEST_SUITE_P(Examples, PdfInterop, ::testing::Values("invoice.fp3", "listing.fp3", "dot-matrix.fp3"),
                         [](const auto& Info) {
                           QString name = QString::fromLatin1(Info.param);
                           return name.left(name.indexOf('.')).remove('-').toStdString();
                         });

}  // namespace
