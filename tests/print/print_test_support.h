/*
 * Test fixtures for printing: a printer that logs each call of a print job and draws each page
 * onto its own recording canvas, a user interface that collects the errors it is told to show, and
 * a builder that prepares a report with one memo per page from a list of page specifications. A
 * test builds a TPrintedReport, prints it through a TRecordingPrinter, and then checks the
 * printer's Log, Sheets and Raw. The printer's canvas exists only once BeginPage has run, because
 * GetCanvas hands out the latest sheet.
 */
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "export/core/export_ui.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "platform/paper_sizes.h"
#include "platform/printer.h"
#include "platform/recording_canvas.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

// Gives the letter used in the printer's log: "L" for landscape, "P" for any other orientation.
inline const char* Lies(TPrinterOrientation Orientation) {
  return Orientation == TPrinterOrientation::poLandscape ? "L" : "P";
}

// A printer that writes down what the job asks of it. 96 dots per inch, so
// that page pixels are device pixels; margins of 5 mm left and top, 10 mm
// right and bottom; knows A3, A4 and A5 unless given its papers.
class TRecordingPrinter final : public TfrxCustomPrinter {
 public:
  // The paper numbers are looked up only later, in Init; the second base argument is built from
  // Name.
  explicit TRecordingPrinter(QString Name, QList<int> Papers = {8, 9, 11})
      : TfrxCustomPrinter(Name, QStringLiteral("ipp://localhost/printers/") + Name), FPaperNumbers(std::move(Papers)) {}

  void Init() override {
    FDPI = {96, 96};
    // Each number must be known to frxFindPaperSize, since its result is dereferenced here without
    // a check.
    for (int number : FPaperNumbers) FPapers.append({frxPaperName(*frxFindPaperSize(number)), number});
    FBins.append({QStringLiteral("Bandeja 1"), 1});
    // Starts on paper number 9 in portrait, the same default that TPageSpec uses, so sizes come
    // from the paper table.
    SetViewParams(9, TPrinterOrientation::poPortrait, 0, 0);
    FInitialized = true;
  }
  void Abort() override {
    Log << "Abort";
    FPrinting = false;
  }
  void BeginDoc() override {
    // The file name is added only when one was set, so a plain job logs just its title.
    Log << "BeginDoc " + FTitle + (FFileName.isEmpty() ? QString() : " > " + FFileName);
    FPrinting = true;
  }
  void BeginPage() override {
    // A fresh 96-dpi canvas per page, so Sheets holds one entry per printed page, in printing
    // order.
    Sheets.push_back(std::make_unique<TRecordingCanvas>(96));
    Log << "BeginPage";
  }
  void EndPage() override { Log << "EndPage"; }
  void EndDoc() override {
    Log << "EndDoc";
    FPrinting = false;
  }
  void SetViewParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth,
                     double APaperHeight) override {
    FPaper = APaperSize;
    FOrientation = AOrientation;
    if (const TfrxPaperSize* size = frxFindPaperSize(APaperSize)) {
      // The table holds tenths of the unit kept in FPaperWidth: a table width of 2100 gives 210.
      FPaperWidth = size->Width / 10.0;
      FPaperHeight = size->Height / 10.0;
      // Table sizes are portrait, so landscape swaps them; an unknown number, such as a custom
      // paper, takes the given sizes as they are, with no swap.
      if (AOrientation == TPrinterOrientation::poLandscape) std::swap(FPaperWidth, FPaperHeight);
    } else {
      FPaperWidth = APaperWidth;
      FPaperHeight = APaperHeight;
    }
    // The margins are the same whatever the paper or orientation.
    FLeftMargin = FTopMargin = 5;
    FRightMargin = FBottomMargin = 10;
  }
  void SetPrintParams(int APaperSize, TPrinterOrientation AOrientation, double APaperWidth, double APaperHeight,
                      int ABin, TfrxDuplexMode ADuplex, int ACopies) override {
    // Applies paper and orientation as SetViewParams does, then logs the arguments as passed: the
    // logged width and height are the requested ones, not the sizes looked up.
    SetViewParams(APaperSize, AOrientation, APaperWidth, APaperHeight);
    Log << QStringLiteral("Params %1 %2 %3x%4 bin %5 duplex %6 copies %7")
               .arg(APaperSize)
               .arg(Lies(AOrientation))
               .arg(APaperWidth)
               .arg(APaperHeight)
               .arg(FBin >= 0 ? FBin : ABin)
               .arg(int(ADuplex))
               .arg(ACopies);
  }
  // Needs at least one BeginPage first, since it takes the last sheet.
  Canvas& GetCanvas() override { return *Sheets.back(); }
  void BeginRAWDoc() override {
    Log << "BeginRAWDoc " + FTitle;
    // Each raw document opens a new empty entry that WriteRAWDoc appends to.
    Raw.append(QByteArray());
  }
  void WriteRAWDoc(const QByteArray& Buffer) override { Raw.back() += Buffer; }
  void EndRAWDoc() override { Log << "EndRAWDoc"; }

  // One line per call, in call order, so tests can compare the whole job at once.
  QStringList Log;
  // The bytes of each raw document.
  QList<QByteArray> Raw;
  std::vector<std::unique_ptr<TRecordingCanvas>> Sheets;

 private:
  QList<int> FPaperNumbers;
};

// A user interface that writes down the errors it is asked to show.
class TRecordingUserInterface final : public TfrxExportUserInterface {
 public:
  // The list is held by reference and must outlive this interface.
  explicit TRecordingUserInterface(QStringList& Errors) : FErrors(Errors) {}
  // Offers no progress display.
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override { return nullptr; }
  void ProcessMessages() override {}
  void ShowError(const QString& Text) override { FErrors << Text; }

 private:
  QStringList& FErrors;
};

// One page of a TPrintedReport; the defaults describe a plain page on paper number 9.
struct TPageSpec {
  int Paper = 9;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  int Bin = DMBIN_AUTO;
  int BinOtherPages = DMBIN_AUTO;
  TfrxDuplexMode Duplex = TfrxDuplexMode::dmNone;
  // The size of a custom paper as it lies, in millimetres.
  double Width = 0, Height = 0;
};

// A prepared report whose page n (1-based) carries one memo "Pn" 40
// pixels (10.6 mm) from the paper's top and left edges, on the papers given.
struct TPrintedReport {
  TfrxReport Report;
  // Bound to Report, which is declared first and so exists when this reference is made.
  TfrxPreviewPages& Pages = Report.PreviewPages();
  // Keeps the template pages alive for as long as this object, since Pages is given raw pointers
  // to them.
  std::vector<std::unique_ptr<TfrxReportPage>> Templates;

  explicit TPrintedReport(const std::vector<TPageSpec>& Specs) {
    frxRegisterClasses();
    Pages.Initialize();
    Pages.Engine.Running = true;
    for (size_t i = 0; i < Specs.size(); ++i) {
      auto page = std::make_unique<TfrxReportPage>();
      page->SetName(QStringLiteral("Page%1").arg(i + 1));
      page->SetPaperSize(Specs[i].Paper);
      page->SetOrientation(Specs[i].Orientation);
      // Width and height are applied only to a custom paper; other papers take their sizes from
      // the number.
      if (Specs[i].Paper == DMPAPER_USER) {
        page->SetPaperWidth(Specs[i].Width);
        page->SetPaperHeight(Specs[i].Height);
      }
      page->Bin = Specs[i].Bin;
      page->BinOtherPages = Specs[i].BinOtherPages;
      page->Duplex = Specs[i].Duplex;
      // With no margins the memo's 40,40 is measured from the paper's edge itself.
      page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 0;
      auto* memo = static_cast<TfrxMemoView*>(page->Add(std::make_unique<TfrxMemoView>()));
      memo->SetName(QStringLiteral("Memo%1").arg(i + 1));
      memo->SetBounds(40, 40, 100, 20);
      // The source page is added before the memo gets its text, and the text is set before AddPage
      // and AddObject record the prepared page.
      Pages.AddSourcePage(page.get());
      memo->SetText(QStringLiteral("P%1").arg(i + 1));
      Pages.AddPage(page.get());
      Pages.AddObject(memo);
      Templates.push_back(std::move(page));
    }
    Pages.Finish();
    Pages.Engine.Running = false;
    // Printing from a test must not wait on a dialog.
    Report.PrintOptions.ShowDialog = false;
  }
};
