// Printing through a real CUPS: the test program starts a cupsd of its own on
// a local socket in a temporary folder, with one queue "Q" whose device is a
// file, so that the PDF that CUPS would send to a printer can be read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "platform/canvas_test_fonts.h"
#include "platform/cups_printer.h"
#include "print/print_job.h"
#include "print/print_server.h"
#include "print/print_test_support.h"
#include "test_printers.h"

namespace {

using namespace print_server;

const QString kInvoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");

// A PostScript printer description of the test's own: A4, A5 and A3 with
// quarter-inch margins, two trays besides the automatic one, duplex, 300
// dpi; CUPS's filters make the copies and hand it the PDF otherwise
// unchanged.
const char* const kPrinterDescription = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*PageSize A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea A5/A5: "18 18 402 577"
*ImageableArea A3/A3: "18 18 824 1173"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A5/A5: "420 595"
*PaperDimension A3/A3: "842 1191"
*OpenUI *InputSlot/Media Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Automatic: ""
*InputSlot Upper/Tray 1: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
*OpenUI *Duplex/2-Sided: PickOne
*OrderDependency: 30 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*Duplex DuplexTumble/Short Edge: ""
*CloseUI: *Duplex
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 40 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 300dpi/300 dpi: ""
*CloseUI: *Resolution
)ppd";

// The same printer taking sheets of any size from 1 x 1 to 17 x 22 inches.
const char* const kCustomSizes = R"ppd(*VariablePaperSize: True
*HWMargins: 18 18 18 18
*MaxMediaWidth: "1224"
*MaxMediaHeight: "1584"
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 72 1224
*ParamCustomPageSize Height: 2 points 72 1584
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
)ppd";

TPrintServer* Server = nullptr;

// A PDF's pages: their texts and sizes in points, read with poppler.
struct TPdfPages {
  QStringList Texts;
  QStringList Sizes;
};

TPdfPages PagesOf(const QByteArray& Pdf) {
  TPdfPages pages;
  const QString file = Server->Folder() + "/read.pdf";
  WriteFile(file, Pdf);
  const QString info = RunProgram("pdfinfo", {"-l", "1000", file}, {}).Out;
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Page ") && line.contains(" size:")) {
      const QStringList words = line.section(':', 1).simplified().split(' ');
      pages.Sizes
          << QStringLiteral("%1x%2").arg(std::lround(words[0].toDouble())).arg(std::lround(words[2].toDouble()));
    }
  for (int p = 1; p <= pages.Sizes.size(); ++p)
    pages.Texts << RunProgram("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), file, "-"}, {}).Out;
  return pages;
}

// The invoice's page numbers in the order the sheets came out.
QStringList PageNumbersOf(const TPdfPages& Pages) {
  QStringList numbers;
  for (const QString& text : Pages.Texts) {
    const qsizetype at = text.indexOf("Página ");
    numbers << (at < 0 ? QStringLiteral("?") : text.mid(at + 7).section(' ', 0, 0));
  }
  return numbers;
}

class PrintCupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new TPrintServer(kPrinterDescription);
    Server->AddQueue("Libre", QByteArray(kPrinterDescription) + kCustomSizes);
    FSkip = TPrintServer::CannotRun();
    if (FSkip.isEmpty()) FFailure = Server->Start();
    qputenv("CUPS_SERVER", Server->Socket().toUtf8());
  }
  static void TearDownTestSuite() {
    Server->Stop();
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!FSkip.isEmpty()) GTEST_SKIP() << FSkip.toStdString();
    ASSERT_TRUE(FFailure.isEmpty()) << FFailure.toStdString();
    EnsureFontDatabase();
    frxSetPrinters(frxCupsPrinters());
  }
  void TearDown() override {
    frxSetPrinters(nullptr);
    frxSetPrintDialog(nullptr);
  }

  // visor-fp3 print with the arguments; the sheets CUPS made of it.
  TPdfPages PrintFromCommandLine(const QStringList& Args, TRun* Result = nullptr) {
    const int before = Server->CompletedJobs();
    const TRun run = RunProgram(VISOR_PROGRAM, QStringList{"print"} + Args, Server->Socket());
    if (Result) *Result = run;
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    if (run.Exit != 0) return {};
    return PagesOf(Server->TakeJob(before));
  }

  static inline QString FSkip, FFailure;
};

TEST_F(PrintCupsTest, QueueIsReadWithItsPapersTraysResolutionAndMargins) {
  TfrxPrinters& printers = frxPrinters();
  ASSERT_TRUE(printers.HasPhysicalPrinters());
  EXPECT_EQ(printers.Printers(), (QStringList{"Libre", "Q"}));
  TfrxCustomPrinter& q = *printers.Printer();
  ASSERT_TRUE(q.Initialized());
  EXPECT_EQ(q.Port(), "file://" + Server->JobFile());
  EXPECT_EQ(q.DPI(), QPoint(300, 300));
  EXPECT_EQ(q.Papers().first(), (TfrxNamedNumber{"Personalizar", DMPAPER_USER}));
  for (int paper : {8, 9, 11}) EXPECT_GE(q.PaperIndex(paper), 1) << paper;
  EXPECT_EQ(q.Bins().first(), (TfrxNamedNumber{"Por defecto", DMBIN_AUTO}));
  EXPECT_EQ(q.Bins().size(), 3);
  EXPECT_EQ(q.Paper(), 9);
  EXPECT_EQ(q.PaperWidth(), 210);
  EXPECT_NEAR(q.LeftMargin(), 6.35, 0.01);
  q.SetViewParams(11, TPrinterOrientation::poLandscape, 0, 0);
  EXPECT_EQ(q.PaperWidth(), 210);
  EXPECT_EQ(q.PaperHeight(), 148);
  EXPECT_NEAR(q.TopMargin(), 6.35, 0.01);
  q.SetPrintParams(DMPAPER_USER, TPrinterOrientation::poLandscape, 200, 100, DMBIN_AUTO, TfrxDuplexMode::dmNone, 1);
  EXPECT_EQ(q.Paper(), DMPAPER_USER);
  EXPECT_EQ(q.PaperWidth(), 200);
  EXPECT_EQ(q.PaperHeight(), 100);
}

TEST_F(PrintCupsTest, PrintedPagesLookLikeTheRenderedOnesAtThePrintersResolution) {
  const TPdfPages pages = PrintFromCommandLine({kInvoice, "--printer", "Q"});
  ASSERT_EQ(pages.Sizes, (QStringList{"595x842", "595x842", "595x842"}));
  EXPECT_EQ(PageNumbersOf(pages), (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(pages.Texts[0].contains("Suministros Industriales del Norte"));

  // Page 1 rasterised at 300 dpi against the page rendered at 300 dpi: the
  // pixels agree but for the edges of anti-aliased glyphs.
  const QString folder = Server->Folder();
  RunProgram("pdftoppm",
             {"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", folder + "/read.pdf", folder + "/printed"}, {});
  const auto differing = [&](int Page) {
    RunProgram(VISOR_PROGRAM,
               {"render", kInvoice, "--page", QString::number(Page), "--scale", "3.125", "-o", folder + "/r.png"}, {});
    const QImage printed(folder + "/printed.png"), rendered(folder + "/r.png");
    // The two sizes round the paper's 2480.3 pixels differently.
    EXPECT_LE(std::abs(printed.width() - rendered.width()), 1);
    EXPECT_LE(std::abs(printed.height() - rendered.height()), 1);
    const int width = std::min(printed.width(), rendered.width());
    const int height = std::min(printed.height(), rendered.height());
    qint64 count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::abs(qGray(printed.pixel(x, y)) - qGray(rendered.pixel(x, y))) > 64) ++count;
    return double(count) / (double(width) * height);
  };
  EXPECT_LT(differing(1), 0.005);
  EXPECT_GT(differing(2), 0.02) << "the comparison tells pages apart";
}

TEST_F(PrintCupsTest, RangesCopiesAndOrderComeOutAsAsked) {
  const struct {
    QStringList Args;
    QStringList Pages;
  } cases[] = {
      {{"--pages", "2"}, {"2"}},
      {{"--pages", "2", "--set", "Copies=2", "--set", "Collate=1", "--set", "Reverse=1"}, {"2", "2"}},
      {{"--pages", "1-2", "--set", "Copies=2", "--set", "Collate=1", "--set", "Reverse=1"}, {"2", "1", "2", "1"}},
      {{"--pages", "1-2", "--set", "Copies=2", "--set", "Collate=0"}, {"1", "1", "2", "2"}},
      {{"--set", "PrintPages=ppOdd"}, {"1", "3"}},
      {{"--set", "PrintPages=ppEven"}, {"2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    EXPECT_EQ(PageNumbersOf(PrintFromCommandLine(QStringList{kInvoice} + c.Args)), c.Pages);
  }
}

TEST_F(PrintCupsTest, ScaleModePrintsA4PagesOnA5Sheets) {
  const TPdfPages pages = PrintFromCommandLine({kInvoice, "--set", "PrintMode=pmScale", "--set", "PrintOnSheet=11"});
  EXPECT_EQ(pages.Sizes, (QStringList{"420x595", "420x595", "420x595"}));
  EXPECT_EQ(PageNumbersOf(pages), (QStringList{"1", "2", "3"}));
}

TEST_F(PrintCupsTest, SplitAndJoinModesFillTurnedA4Sheets) {
  // An A3 page over A4 sheets lying: each overlaps the next by the splicing
  // line and the margins, so three sheets cover its 420 mm.
  TPrintedReport big({TPageSpec{8}});
  big.Report.PrintOptions.PrintMode = pmSplit;
  big.Report.PrintOptions.PrintOnSheet = 9;
  int before = Server->CompletedJobs();
  ASSERT_TRUE(Print(big.Pages));
  TPdfPages pages = PagesOf(Server->TakeJob(before));
  // CUPS turns the lying sheets' content onto the A4 paper it feeds.
  EXPECT_EQ(pages.Sizes, (QStringList{"595x842", "595x842", "595x842"}));
  ASSERT_EQ(pages.Texts.size(), 3);
  EXPECT_TRUE(pages.Texts[0].contains("P1"));
  EXPECT_FALSE(pages.Texts[1].contains("P1"));

  // Three A5 pages, two to a lying A4 sheet, side by side.
  TPrintedReport small(std::vector<TPageSpec>(3, TPageSpec{11}));
  small.Report.PrintOptions.PrintMode = pmJoin;
  small.Report.PrintOptions.PrintOnSheet = 9;
  before = Server->CompletedJobs();
  ASSERT_TRUE(Print(small.Pages));
  pages = PagesOf(Server->TakeJob(before));
  EXPECT_EQ(pages.Sizes, (QStringList{"595x842", "595x842"}));
  ASSERT_EQ(pages.Texts.size(), 2);
  EXPECT_EQ(pages.Texts[0].simplified(), "P1 P2");
  EXPECT_EQ(pages.Texts[1].simplified(), "P3");
}

TEST_F(PrintCupsTest, PagesComeOutOnSheetsOfTheirSizeOrTheNearestPaper) {
  const auto landscape = TPrinterOrientation::poLandscape;
  const struct {
    const char* Queue;
    TPageSpec Page;
    QString Sheet;
  } cases[] = {
      // A custom size on a printer that cuts any sheet, lying as the page does.
      {"Libre", {DMPAPER_USER, landscape, DMBIN_AUTO, DMBIN_AUTO, TfrxDuplexMode::dmNone, 150, 100}, "425x283"},
      // A standard paper that printer does not list (Letter).
      {"Libre", {1}, "612x792"},
      // Listed papers keep their own names.
      {"Libre", {11, landscape}, "420x595"},
      // A printer of fixed papers feeds the nearest one (A5) and still prints.
      {"Q", {DMPAPER_USER, landscape, DMBIN_AUTO, DMBIN_AUTO, TfrxDuplexMode::dmNone, 150, 100}, "420x595"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1: paper %2").arg(c.Queue).arg(c.Page.Paper).toStdString());
    TPrintedReport report({c.Page});
    report.Report.PrintOptions.Printer = c.Queue;
    const int before = Server->CompletedJobs(c.Queue);
    ASSERT_TRUE(Print(report.Pages));
    const TPdfPages pages = PagesOf(Server->TakeJob(before, c.Queue));
    EXPECT_EQ(pages.Sizes, QStringList{c.Sheet});
    ASSERT_EQ(pages.Texts.size(), 1);
    EXPECT_EQ(pages.Texts[0].simplified(), "P1");
  }
}

TEST_F(PrintCupsTest, PrintingToAFileLeavesTheQueueAlone) {
  const QString prn = Server->Folder() + "/factura.prn";
  const int before = Server->CompletedJobs();
  const TRun run = RunProgram(VISOR_PROGRAM, {"print", kInvoice, "--set", "PrnOutFileName=" + prn}, Server->Socket());
  ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
  EXPECT_EQ(PageNumbersOf(PagesOf(ReadFile(prn))), (QStringList{"1", "2", "3"}));
  QThread::msleep(500);
  EXPECT_EQ(Server->CompletedJobs(), before);
}

TEST_F(PrintCupsTest, CancelledDialogPrintsNothing) {
  TPrintedReport report(std::vector<TPageSpec>(1));
  report.Report.PrintOptions.ShowDialog = true;
  frxSetPrintDialog([](TfrxPrintDialogData&) { return false; });
  const int before = Server->CompletedJobs();
  EXPECT_FALSE(Print(report.Pages));
  QThread::msleep(500);
  EXPECT_EQ(Server->CompletedJobs(), before);
  EXPECT_EQ(RunProgram("lpstat", {"-o"}, Server->Socket()).Out, "");
}

TEST_F(PrintCupsTest, CommandLineSaysWhatWentWrong) {
  const struct {
    QStringList Args;
    QString Server;
    int Exit;
    const char* Message;
  } cases[] = {
      // An unknown printer prints nowhere, as lp -d refuses it.
      {{kInvoice, "--printer", "Nadie"}, Server->Socket(), 1, "no printer named 'Nadie'"},
      {{kInvoice, "--pages", "9"}, Server->Socket(), 1, "the page range '9' selects no page"},
      {{kInvoice, "--pages", "x"}, Server->Socket(), 2, "--pages"},
      {{kInvoice, "--set", "Duplex=sideways"}, Server->Socket(), 2, "--set Duplex needs one of"},
      // A stopped or missing print server: no printer at all.
      {{kInvoice}, Server->Folder() + "/nowhere.sock", 1, "No hay impresoras instaladas en su sistema"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    QElapsedTimer clock;
    clock.start();
    const int before = Server->CompletedJobs();
    const TRun failed = RunProgram(VISOR_PROGRAM, QStringList{"print"} + c.Args, c.Server);
    EXPECT_EQ(failed.Exit, c.Exit);
    EXPECT_EQ(Server->CompletedJobs(), before);
    EXPECT_TRUE(failed.Err.contains(c.Message)) << failed.Err.toStdString();
    EXPECT_LT(clock.elapsed(), 20000);
  }
}

}  // namespace
