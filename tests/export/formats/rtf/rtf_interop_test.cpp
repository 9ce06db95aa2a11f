// The RTF documents we write, read by LibreOffice and unrtf.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>
#include <vector>

#include "export/core/preview_pages_export.h"
#include "export/formats/rtf/rtf_export.h"
#include "export/table_report.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

#include "libreoffice.h"
#include "run_program.h"

namespace {

const QString kExamples = QStringLiteral(VISOR_EXAMPLES);

// The text lines of every text object of the report, ordered as a reader
// meets them: page by page, top to bottom, left to right. Markup is
// dropped; lines of blanks and texts with page placeholders are left out.
QStringList MemoLines(TfrxPreviewPages& Pages) {
  struct TText {
    int Page;
    int Top;
    double Left;
    QString Text;
  };
  std::vector<TText> texts;
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  for (int p = 0; p < Pages.Count(); ++p)
    for (TfrxComponent* c : Pages.GetPage(p)->AllObjects()) {
      auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
      if (!memo || !memo->Visible() || memo->Text().contains(QLatin1Char('['))) continue;
      QString text = memo->Text();
      if (memo->AllowHTMLTags) text.remove(tag);
      texts.push_back({p, qRound(memo->AbsTop()), memo->AbsLeft(), text});
    }
  std::stable_sort(texts.begin(), texts.end(), [](const TText& a, const TText& b) {
    return std::tie(a.Page, a.Top, a.Left) < std::tie(b.Page, b.Top, b.Left);
  });
  QStringList lines;
  for (const TText& t : texts)
    for (const QString& line : t.Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return lines;
}

// Each line is found in Text after the one before; the first that is not.
QString FirstMissing(const QStringList& Lines, const QString& Text) {
  qsizetype at = 0;
  for (const QString& line : Lines) {
    const qsizetype next = Text.indexOf(line, at);
    if (next < 0) return line;
    at = next + line.size();
  }
  return {};
}

class RTFInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
  }

  // Exports a report with the window's settings into the temporary folder.
  QString Export(TfrxReport& Report, const QString& Name, bool Emf = true) {
    Report.EngineOptions.NewSilentMode = simReThrow;
    TfrxRTFExport rtf;
    rtf.Creator = QStringLiteral("Folioforge (www.folioforge.example)");
    rtf.ExportEMF = Emf;
    rtf.FileName = FDir.filePath(Name + ".rtf");
    rtf.ShowDialog = false;
    rtf.ShowProgress = false;
    EXPECT_TRUE(::Export(Report, &rtf));
    return rtf.FileName;
  }

  QByteArray Convert(const QString& File, const QString& Filter, const QString& Ext) {
    return ConvertWithLibreOffice(FDir.path(), File, Filter, Ext);
  }

  QTemporaryDir FDir;
};

TEST_F(RTFInteropTest, LibreOfficeAndUnrtfReadTheExamplesTextsInOrder) {
  for (const char* example : {"invoice", "listing", "dot-matrix"}) {
    SCOPED_TRACE(example);
    // Written by the command line, as a script would.
    const QString rtf = FDir.filePath(QString::fromLatin1(example) + ".rtf");
    const TRun run = RunProgram(VISOR_PROGRAM, {"export", "rtf", kExamples + "/" + example + ".fp3", "-o", rtf});
    ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
    TfrxReport report;
    ASSERT_TRUE(report.PreviewPages().LoadFromFile(kExamples + "/" + example + ".fp3", true));
    const QStringList lines = MemoLines(report.PreviewPages());
    ASSERT_GT(lines.size(), 20);

    const QString office = QString::fromUtf8(Convert(rtf, "txt:Text (encoded):UTF8", ".txt"));
    EXPECT_EQ(FirstMissing(lines, office), QString()) << office.left(3000).toStdString();
    // The invoice's formatted conditions of sale, merged from its own RTF.
    if (QLatin1String(example) == QLatin1String("invoice")) {
      EXPECT_EQ(FirstMissing({"Condiciones de venta", QString::fromUtf8("15 días desde la entrega"),
                              "Le agradecemos su pedido."},
                             office),
                QString());
    }

    const TRun unrtf = RunProgram("unrtf", {"--text", rtf});
    ASSERT_EQ(unrtf.Exit, 0) << unrtf.Bytes.left(2000).toStdString();
    // unrtf writes the characters it cannot name in its own 8-bit set;
    // the ASCII lines must all be there in order.
    QStringList ascii;
    for (const QString& line : lines)
      if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 128; })) ascii << line;
    ASSERT_GT(ascii.size(), 20);
    EXPECT_EQ(FirstMissing(ascii, QString::fromLatin1(unrtf.Bytes)), QString()) << unrtf.Bytes.left(3000).toStdString();
  }
}

TEST_F(RTFInteropTest, CommandLineSettingsReachTheFilter) {
  const QString rtf = FDir.filePath("invoice.rtf");
  const TRun run = RunProgram(VISOR_PROGRAM, {"export", "rtf", kExamples + "/invoice.fp3", "-o", rtf, "--pages", "1-2",
                                              "--set", "HeaderFooterMode=hfPrint", "--set", "ExportPageBreaks=0"});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  QFile file(rtf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray doc = file.readAll();
  EXPECT_TRUE(doc.contains("\r\n{\\header \r\n")) << doc.left(2000).toStdString();
  EXPECT_FALSE(doc.contains("\\sect"));
}

// A one-page report with a red picture below a text.
struct TPictureReport {
  TfrxReport Report;
  TPictureReport() {
    TfrxPreviewPages& pages = Report.PreviewPages();
    TfrxReportPage page;
    page.SetName("Page1");
    auto* before = static_cast<TfrxMemoView*>(page.Add(std::make_unique<TfrxMemoView>()));
    before->SetName("Before");
    before->SetBounds(20, 20, 200, 20);
    before->SetText("Antes de la imagen");
    auto* picture = static_cast<TfrxPictureView*>(page.Add(std::make_unique<TfrxPictureView>()));
    picture->SetName("Picture1");
    picture->SetBounds(20, 50, 120, 80);
    picture->KeepAspectRatio = false;
    pages.Initialize();
    pages.Engine.Running = true;
    pages.AddSourcePage(&page);
    pages.AddPage(&page);
    SetSolidPicture(*picture, pages, QColor(220, 0, 0), {120, 80});
    for (int c = 0; c < page.ObjectCount(); ++c) pages.AddObject(page.Objects(c));
    pages.Finish();
    pages.Engine.Running = false;
  }
};

TEST_F(RTFInteropTest, PicturesSurviveInLibreOffice) {
  for (const bool emf : {false, true}) {
    SCOPED_TRACE(emf ? "enhanced metafile" : "bitmap in a Windows metafile");
    TPictureReport report;
    const QString name = emf ? "emf" : "bitmap";
    const QString rtf = Export(report.Report, name, emf);
    // The text document LibreOffice makes of it holds the picture (a
    // metafile with a bitmap stand-in beside it).
    Convert(rtf, "odt", ".odt");
    const TRun pictures = RunProgram("unzip", {"-l", FDir.filePath("lo/" + name + ".odt")});
    ASSERT_EQ(pictures.Exit, 0) << pictures.Bytes.toStdString();
    EXPECT_TRUE(pictures.Out.contains(
        QRegularExpression(emf ? QStringLiteral("Pictures/\\S+\\.emf") : QStringLiteral("Pictures/\\S+"))))
        << pictures.Out.toStdString();
    // Drawn into a PDF, the picture's red shows on the page.
    Convert(rtf, "pdf", ".pdf");
    const TRun png = RunProgram(
        "pdftoppm", {"-png", "-r", "48", "-singlefile", FDir.filePath("lo/" + name + ".pdf"), FDir.filePath(name)});
    ASSERT_EQ(png.Exit, 0) << png.Bytes.toStdString();
    const QImage page(FDir.filePath(name + ".png"));
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        red += c.red() > 180 && c.green() < 60 && c.blue() < 60;
      }
    // 120 x 80 pixels at 96 dpi are about 60 x 40 at 48 dpi.
    EXPECT_GT(red, 1500) << "red pixels";
    EXPECT_TRUE(QString::fromUtf8(Convert(rtf, "txt:Text (encoded):UTF8", ".txt")).contains("Antes de la imagen"));
  }
}

}  // namespace
