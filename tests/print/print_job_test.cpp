/*
 * Tests the print job end to end. The fixture installs recording printers through frxSetPrinters,
 * and each test builds a TPrintedReport from page specs, sets its PrintOptions and calls Print.
 * The test then checks the sheets the current TRecordingPrinter captured and the lines of its Log
 * ("Params", "BeginDoc", "BeginPage", "EndDoc", "Abort"). Two helpers turn recorded text records
 * into strings, so that page order and positions can be compared as lists. Tests that print twice
 * call InstallPrinters again in between, so the second check sees a fresh log. TearDown resets the
 * printers and the dialog after every test.
 */
#include "print/print_job.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "export/core/export_ui.h"
#include "platform/canvas_test_fonts.h"
#include "print/print_test_support.h"
#include "test_printers.h"

namespace {

// The texts drawn on one sheet, each with its origin: "P2@10,20".
QStringList TextsOn(const TRecordingCanvas& Sheet) {
  // Only text records are kept, in the order they were drawn; clips and other records are skipped.
  // For example, "P2" drawn at (10,20) gives "P2@10,20".
  QStringList texts;
  for (const TCanvasRecord& record : Sheet.Records())
    if (const auto* text = std::get_if<TTextRecord>(&record))
      texts << QStringLiteral("%1@%2,%3").arg(text->Text).arg(text->Origin.x()).arg(text->Origin.y());
  return texts;
}

// The page texts of every sheet, one entry per sheet ("P1 P2", "" for an
// empty side).
QStringList PagesOnSheets(const TRecordingPrinter& Printer) {
  QStringList sheets;
  for (const auto& sheet : Printer.Sheets) {
    QStringList texts;
    // section('@', 0, 0) keeps what comes before the first '@' and drops the origin. A sheet
    // showing P1 and P2 becomes "P1 P2", and a sheet with no text records becomes "".
    for (const QString& text : TextsOn(*sheet)) texts << text.section('@', 0, 0);
    sheets << texts.join(' ');
  }
  return sheets;
}

// Default-constructed specs; the Params lines in the tests show them as paper 9, portrait,
// 210x297.
std::vector<TPageSpec> A4Pages(int Count) { return std::vector<TPageSpec>(size_t(Count)); }

// Installs one recording printer (or none) for a test, and the process's
// own printers again afterwards.
class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    // "Almacén" is the default, so PrinterIndex starts at 1 and Current() is the second recording
    // printer.
    InstallPrinters({"Oficina", "Almacén"}, "Almacén");
  }
  void TearDown() override {
    // Resetting the dialog too keeps a handler set by one test from answering the prints of the
    // next.
    frxSetPrinters(nullptr);
    frxSetPrintDialog(nullptr);
  }

  // Each call replaces the whole list, so the earlier recording printers go away with their sheets
  // and logs. Default names the printer that becomes current.
  void InstallPrinters(const QStringList& Names, const QString& Default) {
    std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
    for (const QString& name : Names) printers.push_back(std::make_unique<TRecordingPrinter>(name));
    frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), Default));
  }
  // The cast holds only while the installed list is made of TRecordingPrinter. Tests that install
  // the virtual or the broken printer never call it.
  TRecordingPrinter& Current() { return static_cast<TRecordingPrinter&>(*frxPrinters().Printer()); }
};

TEST_F(PrintJobTest, PrintersKnowTheirDefaultAndFindNamesWithoutLetterCase) {
  TfrxPrinters& printers = frxPrinters();
  EXPECT_TRUE(printers.HasPhysicalPrinters());
  EXPECT_EQ(printers.Printers(), (QStringList{"Oficina", "Almacén"}));
  EXPECT_EQ(printers.PrinterIndex(), 1);
  // The lookup ignores letter case, and an unknown name gives -1.
  EXPECT_EQ(printers.IndexOf("oficina"), 0);
  EXPECT_EQ(printers.IndexOf("Nadie"), -1);
  EXPECT_TRUE(printers.Printer()->Initialized());
  // Index 7 lies beyond the two printers, so it is ignored and the index stays 1.
  printers.SetPrinterIndex(7);
  EXPECT_EQ(printers.PrinterIndex(), 1);
}

TEST_F(PrintJobTest, PagesGoOutInTheOrderOfRangeParityAndDirection) {
  const struct {
    const char* Range;
    TfrxPrintPages Parity;
    bool Reverse;
    QStringList Sheets;
  } cases[] = {
      {"", ppAll, false, {"P1", "P2", "P3", "P4", "P5"}},
      {"1,3,5-12", ppAll, false, {"P1", "P3", "P5"}},
      {"4-", ppAll, false, {"P4", "P5"}},
      {"2-5", ppOdd, false, {"P3", "P5"}},
      {"", ppEven, false, {"P2", "P4"}},
      {"1-3", ppAll, true, {"P3", "P2", "P1"}},
      {"9", ppAll, false, {}},
  };
  // Worked cases on five pages: "5-12" is cut at page 5, giving P1 P3 P5. "2-5" with ppOdd keeps
  // page numbers 3 and 5. "9" matches no page, yet Print still returns true.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Range);
    // A fresh single printer per case, so the sheets and log checked belong to that case alone.
    InstallPrinters({"Oficina"}, "Oficina");
    TPrintedReport report(A4Pages(5));
    report.Report.PrintOptions.PageNumbers = c.Range;
    report.Report.PrintOptions.PrintPages = c.Parity;
    report.Report.PrintOptions.Reverse = c.Reverse;
    // Starts at -1, so a written count of zero can be told from no write at all.
    int sheets = -1;
    EXPECT_TRUE(Print(report.Pages, nullptr, &sheets));
    EXPECT_EQ(PagesOnSheets(Current()), c.Sheets);
    EXPECT_EQ(sheets, c.Sheets.size());
    // A job that prints nothing opens no document.
    EXPECT_EQ(Current().Log.contains("EndDoc"), !c.Sheets.isEmpty());
  }
}

TEST_F(PrintJobTest, CopiesComeFromThePrinterOrFromRepeatedPasses) {
  TPrintedReport uncollated(A4Pages(2));
  uncollated.Report.PrintOptions.Copies = 3;
  uncollated.Report.PrintOptions.Collate = false;
  // Uncollated, the printer makes the copies itself: each page goes out once and Params carry
  // copies 3.
  Print(uncollated.Pages);
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P1", "P2"}));
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 P 210x297 bin 7 duplex 0 copies 3"}));

  InstallPrinters({"Oficina"}, "Oficina");
  TPrintedReport collated(A4Pages(2));
  collated.Report.PrintOptions.Copies = 3;
  // Collated, the job repeats the page pass three times and asks the printer for one copy.
  Print(collated.Pages);
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P1", "P2", "P1", "P2", "P1", "P2"}));
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 P 210x297 bin 7 duplex 0 copies 1"}));
  // One document for all copies; the options are as before.
  EXPECT_EQ(Current().Log.filter("BeginDoc").size(), 1);
  EXPECT_EQ(collated.Report.PrintOptions.Copies, 3);
}

TEST_F(PrintJobTest, CollatedDuplexCopiesStartOnASheetOfTheirOwn) {
  TPrintedReport report(A4Pages(3));
  report.Report.PrintOptions.Copies = 2;
  report.Report.PrintOptions.Duplex = TfrxDuplexMode::dmVertical;
  Print(report.Pages);
  // Three pages in duplex leave the back of the second sheet blank (""), so the second copy starts
  // on a fresh sheet.
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P1", "P2", "P3", "", "P1", "P2", "P3", ""}));
  EXPECT_EQ(Current().Log.filter("Params").first(), "Params 9 P 210x297 bin 7 duplex 1 copies 1");
}

TEST_F(PrintJobTest, PrinterIsSetUpAgainOnlyWhereThePageDiffers) {
  std::vector<TPageSpec> specs(5);
  specs[0].Bin = 1;                                         // first page: its own tray
  specs[2].Paper = 11;                                      // A5
  specs[3].Paper = 11;                                      // same again: no change
  specs[4].Orientation = TPrinterOrientation::poLandscape;  // A4 lying
  TPrintedReport report(specs);
  // Params are logged only when paper, orientation or tray change. Five pages give four lines,
  // because page 4 repeats page 3's A5. The pages after the first go back to the tray the others
  // use.
  Print(report.Pages);
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{
                                                "Params 9 P 210x297 bin 1 duplex 0 copies 1",
                                                "Params 9 P 210x297 bin 7 duplex 0 copies 1",
                                                "Params 11 P 148x210 bin 7 duplex 0 copies 1",
                                                "Params 9 L 297x210 bin 7 duplex 0 copies 1",
                                            }));
}

TEST_F(PrintJobTest, TrayOfThePropertiesDialogWinsOverThePages) {
  TPrintedReport report(A4Pages(2));
  // A tray set on the printer itself overrides the pages' tray for the whole job.
  Current().FBin = 1;
  Print(report.Pages);
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 P 210x297 bin 1 duplex 0 copies 1"}));
}

TEST_F(PrintJobTest, PagesAreDrawnFromThePaperEdgeAtThePrinterResolution) {
  TPrintedReport report(A4Pages(1));
  Print(report.Pages);
  ASSERT_EQ(Current().Sheets.size(), 1u);
  // The memo's text sits 2 pixels inside its left edge, 40 pixels from
  // the paper's edge; the printable area starts 5 mm (19 pixels) in.
  const QStringList texts = TextsOn(*Current().Sheets[0]);
  ASSERT_EQ(texts.size(), 1);
  // 40 pixels to the memo's left edge, plus 2 to its text, less the 19-pixel unprintable margin,
  // gives x = 23. Only x is checked.
  EXPECT_TRUE(texts[0].startsWith("P1@23,")) << texts[0].toStdString();
  EXPECT_EQ(Current().Log.first(), "Params 9 P 210x297 bin 7 duplex 0 copies 1");
  EXPECT_TRUE(Current().Log.contains("BeginDoc "));
}

TEST_F(PrintJobTest, ScaleModeStretchesEachPageToTheSheet) {
  TPrintedReport report({TPageSpec{11}});
  report.Report.PrintOptions.PrintMode = pmScale;
  report.Report.PrintOptions.PrintOnSheet = 9;
  Print(report.Pages);
  // The job scales pages through PrintScale while it runs.
  EXPECT_EQ(report.Pages.PrintScale, 1) << "the print scale is reset after the job";
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 P 210x297 bin 7 duplex 0 copies 1"}));
  ASSERT_EQ(Current().Sheets.size(), 1u);
  // The memo's 20-pixel height grows by 297/210 on the A4 sheet: the text
  // font is the smaller factor's (210/148 = 1.419 > 297/210 = 1.414).
  bool sawText = false;
  for (const TCanvasRecord& record : Current().Sheets[0]->Records())
    if (const auto* text = std::get_if<TTextRecord>(&record)) {
      sawText = true;
      // A 10-point font at 96 dpi, scaled by 297/210: 960 × 1.4143 / 72 = 18.86, rounded to 19,
      // stored negative.
      EXPECT_EQ(text->Font.Height, -qRound(10 * 96 * (297.0 / 210) / 72));
    }
  EXPECT_TRUE(sawText);
}

TEST_F(PrintJobTest, SplitModeCoversAnA3PageWithA4SheetsThatOverlap) {
  TPrintedReport report({TPageSpec{8}});
  report.Report.PrintOptions.PrintMode = pmSplit;
  report.Report.PrintOptions.PrintOnSheet = 9;
  Print(report.Pages);
  // A3 (297 x 420) goes on turned A4 sheets (297 x 210), one above the
  // other. Each overlaps the next by the 3 mm splicing line plus the 15 mm
  // the printer cannot print across the sheet, so 192 mm of the page's
  // height fit on a sheet: three sheets.
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 L 210x297 bin 7 duplex 0 copies 1"}));
  // Each sheet shows the same page P1, moved further up each time.
  ASSERT_EQ(PagesOnSheets(Current()), (QStringList{"P1", "P1", "P1"}));
  // The second sheet shows the page moved up by the sheet's printable
  // height less the splicing line, and clips away that line's strip.
  const auto y = [&](int Sheet) { return TextsOn(*Current().Sheets[size_t(Sheet)])[0].section(',', 1).toInt(); };
  const double mm = 96 / 25.4;
  // 210 − 13 − 10 = 187 mm, about 707 pixels, between the first sheet and the second.
  EXPECT_NEAR(y(0) - y(1), 210 * mm - (10 + 3) * mm - 2 * 5 * mm, 1);
  // 210 − 18 = 192 mm between the second sheet and the third, the height the earlier comment gives
  // per sheet.
  EXPECT_NEAR(y(1) - y(2), 210 * mm - (5 + 10 + 3) * mm, 1);
  // The job's clip comes first on each sheet.
  std::vector<TRect> clips;
  for (const auto& sheet : Current().Sheets)
    for (const TCanvasRecord& record : sheet->Records())
      if (const auto* clip = std::get_if<TIntersectClipRecord>(&record)) {
        clips.push_back(clip->Rect);
        break;
      }
  ASSERT_EQ(clips.size(), 3u);
  // Nothing of the printable area is cut away but the splicing strip.
  EXPECT_EQ(clips[0].Top, 0);
  // The 3 mm splicing strip is 11.3 pixels, rounded to 11.
  EXPECT_EQ(clips[1].Top, qRound(3 * mm));
  EXPECT_EQ(clips[1].Left, 0);
  // (420 − 15) mm is 1530.7 pixels, rounded to 1531; the bottom edge is one pixel less, 1530.
  EXPECT_EQ(clips[1].Bottom, qRound((420 - 10 - 5) * mm) - 1);
}

TEST_F(PrintJobTest, JoinModePutsTwoA5PagesOnALyingA4Sheet) {
  TPrintedReport report(std::vector<TPageSpec>(3, TPageSpec{11}));
  report.Report.PrintOptions.PrintMode = pmJoin;
  report.Report.PrintOptions.PrintOnSheet = 9;
  Print(report.Pages);
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 L 210x297 bin 7 duplex 0 copies 1"}));
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P1 P2", "P3"}));
  // The second cell starts one A5 width to the right of the first.
  const QStringList texts = TextsOn(*Current().Sheets[0]);
  // 148 mm at 96 dpi is 559.4 pixels, rounded to 559.
  EXPECT_EQ(texts[1].section('@', 1).section(',', 0, 0).toInt() - texts[0].section('@', 1).section(',', 0, 0).toInt(),
            qRound(148 * 96 / 25.4));

  // Copies fill consecutive cells, even when collated.
  InstallPrinters({"Oficina"}, "Oficina");
  report.Report.PrintOptions.Copies = 2;
  Print(report.Pages);
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P1 P1", "P2 P2", "P3 P3"}));
}

TEST_F(PrintJobTest, OptionsNameThePrinterAndTheOutputFile) {
  TPrintedReport report(A4Pages(1));
  // The name matches "Oficina" regardless of letter case, so index 0 is selected.
  report.Report.PrintOptions.Printer = "OFICINA";
  report.Report.PrintOptions.PrnOutFileName = "/tmp/salida.prn";
  report.Report.ReportOptions.Name = "Factura";
  Print(report.Pages);
  EXPECT_EQ(frxPrinters().PrinterIndex(), 0);
  // BeginDoc logs the report's name and, after "> ", the output file.
  EXPECT_TRUE(Current().Log.contains("BeginDoc Factura > /tmp/salida.prn"));

  // An unknown name keeps the current printer.
  report.Report.PrintOptions.Printer = "Nadie";
  Print(report.Pages);
  EXPECT_EQ(frxPrinters().PrinterIndex(), 0);
}

TEST_F(PrintJobTest, DialogChoicesLastOneJobExceptTheDuplex) {
  TPrintedReport report(A4Pages(3));
  report.Pages.CurPreviewPage = 2;
  report.Report.PrintOptions.ShowDialog = true;
  int seenCurrentPage = 0;
  frxSetPrintDialog([&](TfrxPrintDialogData& Data) {
    // The dialog receives the preview's current page, here 2.
    seenCurrentPage = Data.CurPreviewPage;
    Data.Options.PageNumbers = "3";
    Data.Options.Copies = 2;
    Data.Options.Collate = false;
    Data.Duplex = TfrxDuplexMode::dmHorizontal;
    Data.FileName = "/tmp/elegido.prn";
    return true;
  });
  EXPECT_TRUE(Print(report.Pages));
  EXPECT_EQ(seenCurrentPage, 2);
  EXPECT_EQ(PagesOnSheets(Current()), (QStringList{"P3"}));
  EXPECT_EQ(Current().Log.filter("Params"), (QStringList{"Params 9 P 210x297 bin 7 duplex 2 copies 2"}));
  EXPECT_TRUE(Current().Log.filter("BeginDoc").first().endsWith("> /tmp/elegido.prn"));
  // Page range and copies chosen in the dialog are put back after the job, while the duplex choice
  // stays in the options.
  EXPECT_EQ(report.Report.PrintOptions.PageNumbers, "");
  EXPECT_EQ(report.Report.PrintOptions.Copies, 1);
  EXPECT_EQ(report.Report.PrintOptions.Duplex, TfrxDuplexMode::dmHorizontal);

  InstallPrinters({"Oficina"}, "Oficina");
  frxSetPrintDialog([](TfrxPrintDialogData& Data) {
    Data.Options.Copies = 5;
    return false;
  });
  // A dialog that returns false cancels: Print returns false, nothing is logged, and the copies
  // set in the dialog are not kept.
  EXPECT_FALSE(Print(report.Pages));
  EXPECT_TRUE(Current().Log.isEmpty());
  EXPECT_EQ(report.Report.PrintOptions.Copies, 1);
}

// An error box that remembers what it showed.
TEST_F(PrintJobTest, WithoutPrintersNothingIsPrintedAndTheUserIsTold) {
  // An empty list with no default falls back to a single "Virtual" printer at 600 dpi with 67
  // papers.
  frxSetPrinters(std::make_unique<TfrxPrinters>(std::vector<std::unique_ptr<TfrxCustomPrinter>>{}, QString()));
  EXPECT_FALSE(frxPrinters().HasPhysicalPrinters());
  EXPECT_EQ(frxPrinters().Printers(), QStringList{"Virtual"});
  EXPECT_EQ(frxPrinters().Printer()->DPI(), QPoint(600, 600));
  EXPECT_EQ(frxPrinters().Printer()->Papers().size(), 67);
  TPrintedReport report(A4Pages(1));
  // With no user interface set, the missing-printer error reaches the caller as an EPrinterError.
  try {
    Print(report.Pages);
    ADD_FAILURE() << "no error without a user interface";
  } catch (const EPrinterError& E) {
    EXPECT_EQ(E.Message(), "No hay impresoras instaladas en su sistema");
  }
  QStringList errors;
  // With a user interface, the same message is shown through it and Print returns false instead of
  // throwing.
  frxSetExportUserInterface(std::make_unique<TRecordingUserInterface>(errors));
  EXPECT_FALSE(Print(report.Pages));
  frxSetExportUserInterface(nullptr);
  EXPECT_EQ(errors, QStringList{"No hay impresoras instaladas en su sistema"});
}

// A progress window whose Cancel is pressed once a given message shows.
class TCancellingUserInterface final : public TfrxExportUserInterface {
 public:
  TCancellingUserInterface(QStringList& Messages, QString CancelAt)
      : FMessages(Messages), FCancelAt(std::move(CancelAt)) {}
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override { return std::make_unique<TDisplay>(*this); }
  void ProcessMessages() override {}
  // The "Error: " prefix tells error boxes apart from progress messages in the one shared list.
  void ShowError(const QString& Text) override { FMessages << "Error: " + Text; }

 private:
  class TDisplay final : public TfrxProgressDisplay {
   public:
    explicit TDisplay(TCancellingUserInterface& Owner) : FOwner(Owner) {}
    void SetMessage(const QString& Text) override { FOwner.FMessages << Text; }
    // Becomes true as soon as the CancelAt message has been recorded. The job therefore sees the
    // cancel right after it announces that page.
    bool Terminated() const override { return FOwner.FMessages.contains(FOwner.FCancelAt); }

   private:
    TCancellingUserInterface& FOwner;
  };
  // A reference: the test's list outlives the interface and is read after it is removed.
  QStringList& FMessages;
  QString FCancelAt;
};

TEST_F(PrintJobTest, CancelInTheProgressWindowDropsTheDocument) {
  TPrintedReport report(A4Pages(5));
  report.Report.PrintOptions.Copies = 2;
  QStringList messages;
  frxSetExportUserInterface(std::make_unique<TCancellingUserInterface>(messages, "Imprimiendo página 2"));
  EXPECT_TRUE(Print(report.Pages));
  frxSetExportUserInterface(nullptr);
  // Two collated copies of five pages would make ten pages. The cancel after page 2's message
  // leaves two BeginPage calls, an Abort and no EndDoc, and Print still returns true.
  EXPECT_EQ(messages, (QStringList{"Imprimiendo página 1", "Imprimiendo página 2"}));
  EXPECT_EQ(Current().Log.filter("BeginPage").size(), 2);
  EXPECT_TRUE(Current().Log.contains("Abort"));
  EXPECT_FALSE(Current().Log.contains("EndDoc"));
}

// A printer whose device cannot be read.
class TBrokenPrinter final : public TfrxCustomPrinter {
 public:
  TBrokenPrinter() : TfrxCustomPrinter(QStringLiteral("Rota"), QString()) {}
  void Init() override {}
  void Abort() override {}
  void BeginDoc() override { ADD_FAILURE() << "a broken printer prints"; }
  void BeginPage() override {}
  void EndDoc() override {}
  void EndPage() override {}
  void SetViewParams(int, TPrinterOrientation, double, double) override {}
  void SetPrintParams(int, TPrinterOrientation, double, double, int, TfrxDuplexMode, int) override {}
  // Throwing here makes the printer's drawing surface unreadable. BeginDoc fails the test if it is
  // ever reached.
  Canvas& GetCanvas() override { throw EPrinterError("no canvas"); }
};

TEST_F(PrintJobTest, PrinterThatCannotBeReadIsNotValid) {
  std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
  printers.push_back(std::make_unique<TBrokenPrinter>());
  frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), QString()));
  TPrintedReport report(A4Pages(1));
  // Without a user interface the printer error propagates out of Print.
  EXPECT_THROW(Print(report.Pages), EPrinterError);
  QStringList messages;
  frxSetExportUserInterface(std::make_unique<TCancellingUserInterface>(messages, QString()));
  EXPECT_TRUE(Print(report.Pages));
  frxSetExportUserInterface(nullptr);
  // With a user interface the error is reported as "Printer selected is not valid", and Print
  // returns true.
  EXPECT_EQ(messages, QStringList{"Error: Printer selected is not valid"});
}

TEST_F(PrintJobTest, MalformedRangeFailsBeforePrintingAndRestoresTheOptions) {
  TPrintedReport report(A4Pages(2));
  report.Report.PrintOptions.PageNumbers = "1,x";
  // The range is parsed before any sheet is drawn, so the failure leaves no sheets, and the
  // options keep the text as given.
  EXPECT_THROW(Print(report.Pages), EConvertError);
  EXPECT_TRUE(Current().Sheets.empty());
  EXPECT_EQ(report.Report.PrintOptions.PageNumbers, "1,x");
}

TEST(TfrxCustomPrinter, ListsFindEntriesByNumberAndName) {
  TRecordingPrinter printer("Oficina");
  printer.Init();
  // A5 (11) sits at index 3. DMPAPER_USER is at 0, the custom "Personalizar" entry. Paper 5 is not
  // listed, so it gives -1.
  EXPECT_EQ(printer.PaperIndex(11), 3);
  EXPECT_EQ(printer.PaperIndex(DMPAPER_USER), 0);
  EXPECT_EQ(printer.PaperIndex(5), -1);
  EXPECT_EQ(printer.PaperNameToNumber("A5"), 11);
  // Paper names match case-sensitively: "a5" is unknown and falls back to DMPAPER_USER.
  EXPECT_EQ(printer.PaperNameToNumber("a5"), DMPAPER_USER);
  EXPECT_EQ(printer.Papers().first().Name, "Personalizar");
  EXPECT_EQ(printer.Bins().first(), (TfrxNamedNumber{"Por defecto", DMBIN_AUTO}));
  EXPECT_EQ(printer.BinNameToNumber("Bandeja 1"), 1);
  // An unknown tray name falls back to DMBIN_AUTO.
  EXPECT_EQ(printer.BinNameToNumber("Bandeja 9"), DMBIN_AUTO);
  EXPECT_EQ(printer.BinIndex(1), 1);
}

TEST(TfrxVirtualPrinter, KnowsEveryStandardPaperWithFiveMillimetreMargins) {
  TfrxVirtualPrinter printer;
  printer.Init();
  EXPECT_EQ(printer.Paper(), 9);
  EXPECT_EQ(printer.PaperWidth(), 210);
  // Landscape swaps the sizes: A3 (paper 8) reports 420 wide and 297 high.
  printer.SetViewParams(8, TPrinterOrientation::poLandscape, 0, 0);
  EXPECT_EQ(printer.PaperWidth(), 420);
  EXPECT_EQ(printer.PaperHeight(), 297);
  // A custom paper takes the width and height passed in, here 100 by 50.
  printer.SetViewParams(DMPAPER_USER, TPrinterOrientation::poPortrait, 100, 50);
  EXPECT_EQ(printer.PaperWidth(), 100);
  EXPECT_EQ(printer.LeftMargin(), 5);
  EXPECT_EQ(printer.BottomMargin(), 5);
}

TEST(TfrxCustomPrinter, DuplexModesTurnIntoDeviceCodes) {
  // The codes follow the enum's order: dmNone 0, dmSimplex 1, dmVertical 2, dmHorizontal 3.
  EXPECT_EQ(TfrxCustomPrinter::DuplexCode(TfrxDuplexMode::dmNone), 0);
  EXPECT_EQ(TfrxCustomPrinter::DuplexCode(TfrxDuplexMode::dmSimplex), 1);
  EXPECT_EQ(TfrxCustomPrinter::DuplexCode(TfrxDuplexMode::dmVertical), 2);
  EXPECT_EQ(TfrxCustomPrinter::DuplexCode(TfrxDuplexMode::dmHorizontal), 3);
}

}  // namespace
