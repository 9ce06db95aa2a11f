/*
 * Prints the prepared pages of a report on the current printer. Print checks for installed
 * printers, hands dot-matrix reports to their export filter, saves the print options and restores
 * them on exit, and shows the installed dialog when the options ask for one. It then builds a
 * TPrintJob and calls SetSheet before Run. Run goes through the page list once per collated copy,
 * or once with printer copies: default, scale and split modes go through PagePass, and join goes
 * through JoinPass, which tiles pages onto sheets. Printer settings change only when a page's
 * paper, orientation, tray or duplex differs from the last page printed. The job counts the sheets
 * it prints, and a cancel from the progress display aborts the printer document.
 */
#include "print/print_job.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "export/core/export_filter.h"
#include "export/core/export_menu.h"
#include "export/core/export_ui.h"
#include "export/core/page_range.h"
#include "export/core/preview_pages_export.h"
#include "objects/report_page.h"
#include "platform/canvas.h"
#include "platform/paper_sizes.h"
#include "platform/printer.h"
#include "platform/scope_exit.h"
#include "print/print_layout.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

TfrxPrintDialogFunction& InstalledDialog() {
  // A function-local static, so the hook exists on first use. It stays empty until
  // frxSetPrintDialog installs one, and an empty hook makes Print return false whenever a dialog
  // is asked for.
  static TfrxPrintDialogFunction dialog;
  return dialog;
}

// What a page asks of the sheet it is printed on.
struct TPageSheet {
  int Paper = 9;
  double Width = 210;  // millimetres, as the page lies
  double Height = 297;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  int Bin = DMBIN_AUTO;
  int BinOtherPages = DMBIN_AUTO;
  TfrxDuplexMode Duplex = TfrxDuplexMode::dmNone;
};

TPageSheet SheetOf(TfrxComponent* Page) {
  TPageSheet sheet;
  // Components that are not report pages keep the defaults above.
  if (const auto* page = dynamic_cast<const TfrxReportPage*>(Page)) {
    sheet.Paper = page->PaperSize();
    sheet.Width = page->PaperWidth();
    sheet.Height = page->PaperHeight();
    sheet.Orientation = page->Orientation();
    sheet.Bin = page->Bin;
    sheet.BinOtherPages = page->BinOtherPages;
    sheet.Duplex = page->Duplex;
  }
  return sheet;
}

// One print job: the walk of the page range in the options' mode.
class TPrintJob {
 public:
  TPrintJob(TfrxPreviewPages& Pages, TfrxCustomPrinter& Printer, TfrxDuplexMode Duplex, const QString& FileName)
      : FPages(Pages),
        FOptions(Pages.Report().PrintOptions),
        FPrinter(Printer),
        FUI(frxExportUserInterface()),
        FDuplex(Duplex),
        FFileName(FileName) {}

  // Establishes the sheet of the split, join and scale modes.
  void SetSheet();
  void Run(const QStringList& PageList);
  // FTerminated is set by Abort; a cancel in the progress display ends the job as well.
  bool Terminated() const { return FTerminated || (FProgress && FProgress->Terminated()); }
  int Sheets() const { return FSheets; }

 private:
  // The positions of the page pass (split: of the split pass) in order;
  // false when the user cancelled.
  bool PagePass(const QList<int>& Order, bool Split);
  void JoinPass();
  // Prints page Index on one sheet, or split over several, with its tray
  // and duplex.
  void PrintPage(int Index, const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex);
  void PrintSplitPage(int Index, const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex);
  // The copy number and printer copies of a page, and the report's event.
  int CopyNumber() const { return FOptions.Collate ? FCopy : 1; }
  int PrinterCopies() const { return FOptions.Collate ? 1 : FCopies; }
  TfrxDuplexMode PageDuplex(const TPageSheet& Sheet) const {
    // A duplex chosen in the dialog overrides each page's own; dmNone means each page uses its
    // own.
    return FDuplex != TfrxDuplexMode::dmNone ? FDuplex : Sheet.Duplex;
  }
  void StartDocument();
  // Drops the document when the user cancelled.
  void Abort();
  void Draw(int Index, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
  // Progress with page number n.
  void ReportProgress(int PageNo);
  void ProcessMessages() {
    if (FUI) FUI->ProcessMessages();
  }
  void Remember(const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex);
  double DpiX() const { return FPrinter.DPI().x(); }
  double DpiY() const { return FPrinter.DPI().y(); }

  TfrxPreviewPages& FPages;
  TfrxPrintOptions& FOptions;
  TfrxCustomPrinter& FPrinter;
  TfrxExportUserInterface* FUI;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  TfrxDuplexMode FDuplex;
  QString FFileName;
  QStringList FPageList;
  int FCopies = 1;
  int FCopy = 1;
  bool FDocumentStarted = false;
  bool FTerminated = false;
  int FSheets = 0;
  double FSheetWidth = 0, FSheetHeight = 0, FSplicingLine = 0;
  // The previously printed page's sheet.
  bool FHaveLast = false;
  int FLastPaper = 0, FLastWidth = 0, FLastHeight = 0, FLastBin = 0;
  TPrinterOrientation FLastOrientation = TPrinterOrientation::poPortrait;
  TfrxDuplexMode FLastDuplex = TfrxDuplexMode::dmNone;
  bool FDuplexSide = false;
};

void TPrintJob::SetSheet() {
  // Default mode prints every page on its own paper, so the job needs no common sheet.
  if (FOptions.PrintMode == pmDefault) return;
  // The user paper keeps the printer's current size. Any other paper is named by number alone, and
  // its size is then read back from the printer.
  if (FOptions.PrintOnSheet == DMPAPER_USER)
    FPrinter.SetViewParams(DMPAPER_USER, TPrinterOrientation::poPortrait, FPrinter.PaperWidth(),
                           FPrinter.PaperHeight());
  else
    FPrinter.SetViewParams(FOptions.PrintOnSheet, TPrinterOrientation::poPortrait, 0, 0);
  FSheetWidth = FPrinter.PaperWidth();
  FSheetHeight = FPrinter.PaperHeight();
  FSplicingLine = FOptions.SplicingLine;
}

void TPrintJob::Run(const QStringList& PageList) {
  if (FUI) FProgress = FUI->StartProgress();
  const TfrxReport& report = FPages.Report();
  // The document title is the report's name, or its file name when the name is empty.
  FPrinter.FTitle = report.ReportOptions.Name.isEmpty() ? ReportFileName(FPages.Report()) : report.ReportOptions.Name;
  FPrinter.FFileName = FFileName;
  FCopies = std::max(1, FOptions.Copies);
  FPageList = PageList;

  // Computed once and reused for every collated copy.
  const QList<int> order = PagePassOrder(PageList, FPages.Count(), FOptions.Reverse, FOptions.PrintPages);
  auto pass = [&] {
    switch (FOptions.PrintMode) {
      case pmDefault:
      case pmScale:
        return PagePass(order, false);
      case pmSplit:
        return PagePass(order, true);
      case pmJoin:
        JoinPass();
        return !FTerminated;
    }
    return true;
  };
  // Join places the copies side by side itself.
  if (FOptions.Collate && FOptions.PrintMode != pmJoin) {
    for (FCopy = 1; FCopy <= FCopies; ++FCopy) {
      const bool go = pass();
      // A copy that ended on a front side gets a blank back side, so the next copy starts on a
      // sheet of its own; that blank sheet is counted.
      if (FDuplexSide) {
        // The next copy starts on a sheet of its own.
        FPrinter.BeginPage();
        FPrinter.EndPage();
        ++FSheets;
        FDuplexSide = false;
      }
      if (!go || Terminated()) break;
    }
  } else {
    FCopy = 1;
    pass();
  }
  // EndDoc runs only if a page started the document and no Abort has cleared it since.
  if (FDocumentStarted) FPrinter.EndDoc();
  FProgress.reset();
  // Resets the drawing state shared with the preview.
  FPages.CopyNo = 0;
  FPages.PrintScale = 1;
}

bool TPrintJob::PagePass(const QList<int>& Order, bool Split) {
  for (int index : Order) {
    if (Terminated()) {
      Abort();
      return false;
    }
    const TPageSheet sheet = SheetOf(FPages.GetPage(index));
    // The choice goes by page index, not by position in the pass, so page 0 takes Bin even when it
    // prints last in reverse order.
    const int bin = index == 0 ? sheet.Bin : sheet.BinOtherPages;
    if (Split)
      PrintSplitPage(index, sheet, bin, PageDuplex(sheet));
    else
      PrintPage(index, sheet, bin, PageDuplex(sheet));
  }
  return true;
}

void TPrintJob::StartDocument() {
  if (FDocumentStarted) return;
  FPrinter.BeginDoc();
  FDocumentStarted = true;
}

void TPrintJob::Draw(int Index, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  FPages.CopyNo = CopyNumber();
  FPages.DrawPage(Index, FPrinter.GetCanvas(), ScaleX, ScaleY, OffsetX, OffsetY);
}

void TPrintJob::ReportProgress(int PageNo) {
  if (FProgress) FProgress->SetMessage(QStringLiteral("Imprimiendo página %1").arg(PageNo));
  ProcessMessages();
}

void TPrintJob::Remember(const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex) {
  FHaveLast = true;
  FLastPaper = Sheet.Paper;
  FLastWidth = qRound(Sheet.Width);
  FLastHeight = qRound(Sheet.Height);
  FLastBin = Bin;
  FLastOrientation = Sheet.Orientation;
  FLastDuplex = Duplex;
}

void TPrintJob::Abort() {
  FPrinter.Abort();
  FDocumentStarted = false;
  FTerminated = true;
}

void TPrintJob::PrintPage(int Index, const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex) {
  // FDuplexSide is true after a front side and false after a back side. A change of duplex mode
  // starts again on a front side, and simplex leaves it unchanged.
  if (Duplex != FLastDuplex) FDuplexSide = false;
  if (Duplex == TfrxDuplexMode::dmVertical || Duplex == TfrxDuplexMode::dmHorizontal) FDuplexSide = !FDuplexSide;

  const bool scale = FOptions.PrintMode == pmScale;
  if (scale) {
    // In scale mode every page goes on the job's sheet, so paper size plays no part. The sheet
    // size is read back because a new orientation can swap it.
    if (!FHaveLast || Bin != FLastBin || Sheet.Orientation != FLastOrientation || Duplex != FLastDuplex) {
      FPrinter.SetPrintParams(FOptions.PrintOnSheet, Sheet.Orientation, FSheetWidth, FSheetHeight, Bin, Duplex,
                              PrinterCopies());
      FSheetWidth = FPrinter.PaperWidth();
      FSheetHeight = FPrinter.PaperHeight();
    }
  } else if (!FHaveLast || Sheet.Paper != FLastPaper || qRound(Sheet.Width) != FLastWidth ||
             qRound(Sheet.Height) != FLastHeight || Bin != FLastBin || Sheet.Orientation != FLastOrientation ||
             Duplex != FLastDuplex) {
    // Sizes are compared rounded to whole millimetres, as Remember stores them.
    FPrinter.SetPrintParams(Sheet.Paper, Sheet.Orientation, Sheet.Width, Sheet.Height, Bin, Duplex, PrinterCopies());
  }
  StartDocument();
  FPrinter.BeginPage();

  double kx = 1, ky = 1;
  if (scale && Sheet.Width > 0 && Sheet.Height > 0) {
    // Each direction stretched to the Sheet; text takes the smaller factor.
    kx = FSheetWidth / Sheet.Width;
    ky = FSheetHeight / Sheet.Height;
  }
  // A 100 x 200 mm page on a 200 x 300 mm sheet gives kx 2 and ky 1.5, so PrintScale is 1.5.
  FPages.PrintScale = std::min(kx, ky);
  // Page units are taken as 96 per inch and scaled to printer dots. The offsets move the drawing
  // back by the unprintable margins: 5 mm at 600 dpi is about 118 dots.
  Draw(Index, kx * DpiX() / 96, ky * DpiY() / 96, -FPrinter.LeftMargin() * DpiX() / 25.4,
       -FPrinter.TopMargin() * DpiY() / 25.4);
  ReportProgress(Index + 1);
  FPrinter.EndPage();
  ++FSheets;
  Remember(Sheet, Bin, Duplex);
  FPages.EmptyPageCache();
}

void TPrintJob::PrintSplitPage(int Index, const TPageSheet& Sheet, int Bin, TfrxDuplexMode Duplex) {
  // The first count, on the whole sheet, shows in which directions pieces are needed. The second
  // count runs with the overlap taken off the sheet.
  TfrxSheetCount count = CalcPages(Sheet.Width, Sheet.Height, FSheetWidth, FSheetHeight);
  // The pieces overlap by the splicing line plus what the printer cannot print.
  double ox = 0, oy = 0;
  if (count.X > 1) ox = FSplicingLine + FPrinter.TopMargin() + FPrinter.BottomMargin();
  if (count.Y > 1) oy = FSplicingLine + FPrinter.LeftMargin() + FPrinter.RightMargin();
  if (count.Turned) std::swap(ox, oy);
  count = CalcPages(Sheet.Width, Sheet.Height, FSheetWidth - ox, FSheetHeight - oy);

  const TPrinterOrientation orientation =
      count.Turned ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  // Only orientation is compared here, because every piece goes on the job's sheet.
  if (!FHaveLast || orientation != FLastOrientation)
    FPrinter.SetPrintParams(FOptions.PrintOnSheet, orientation, FSheetWidth, FSheetHeight, Bin, Duplex,
                            PrinterCopies());
  StartDocument();

  const double dpiX = DpiX(), dpiY = DpiY();
  const double sheetW = count.Turned ? FSheetHeight : FSheetWidth;
  const double sheetH = count.Turned ? FSheetWidth : FSheetHeight;
  // The sheet in dots, in the orientation chosen for the pieces.
  const double W = sheetW * dpiX / 25.4, H = sheetH * dpiY / 25.4;
  const double left = FPrinter.LeftMargin() * dpiX / 25.4, top = FPrinter.TopMargin() * dpiY / 25.4;
  const double right = FPrinter.RightMargin() * dpiX / 25.4, bottom = FPrinter.BottomMargin() * dpiY / 25.4;
  const double spliceX = FSplicingLine * dpiX / 25.4, spliceY = FSplicingLine * dpiY / 25.4;
  // The area each sheet shows, measured from the paper's edge and moved to
  // the device's origin at the corner of the printable area: all but the
  // splicing strip on the sheets after the first.
  const int clipRight = qRound(Sheet.Width * fr01cm * dpiX / 96 - right - left) - 1;
  const int clipBottom = qRound(Sheet.Height * fr01cm * dpiY / 96 - bottom - top) - 1;

  double offsetY = -top;
  for (int r = 0; r < count.Y; ++r) {
    double offsetX = -left;
    for (int c = 0; c < count.X; ++c) {
      FPrinter.BeginPage();
      Canvas& canvas = FPrinter.GetCanvas();
      canvas.SaveClip();
      // Later columns and rows leave the splicing strip out, so the overlap prints only once.
      canvas.IntersectClipRect({qRound(c > 0 ? spliceX : 0), qRound(r > 0 ? spliceY : 0), clipRight, clipBottom});
      FPages.PrintScale = 1;
      Draw(Index, dpiX / 96, dpiY / 96, offsetX, offsetY);
      canvas.RestoreClip();
      FPrinter.EndPage();
      ++FSheets;
      // At 300 dpi, a 210 mm sheet is about 2480 dots. With 50-dot margins and a 5 mm splice, each
      // column moves by about 2321 dots.
      offsetX = -((c + 1) * (W - left - right - spliceX));
    }
    offsetY = -((r + 1) * (H - top - bottom - spliceY));
  }
  ReportProgress(Index + 1);
  TPageSheet printed = Sheet;
  // The orientation actually used is remembered, so the next page compares against it.
  printed.Orientation = orientation;
  Remember(printed, Bin, Duplex);
  FPages.EmptyPageCache();
}

void TPrintJob::JoinPass() {
  // Every entry of the range in the order written (entries naming no page
  // passed over), each page Copies times in consecutive cells: cell k holds
  // page range[k / Copies] with copy number k % Copies + 1.
  std::vector<int> range;
  const int count = FPages.Count();
  // An empty list stands for all pages.
  if (FPageList.isEmpty()) {
    for (int i = 0; i < count; ++i) range.push_back(i);
  } else {
    for (const QString& entry : FPageList) {
      const int index = entry.toInt() - 1;
      if (index >= 0 && index < count) range.push_back(index);
    }
  }
  if (range.empty()) return;
  // qint64 keeps pages times copies from overflowing int; copies can be as many as 9999.
  const qint64 cells = qint64(range.size()) * FCopies;
  const auto pageOf = [&](qint64 Cell) { return range[size_t(Cell / FCopies)]; };

  const TPageSheet first = SheetOf(FPages.GetPage(range.front()));
  // Every cell takes the size of the first page in the range, and this counts how many such cells
  // fit on a sheet.
  TfrxSheetCount fit = CalcPages(FSheetWidth, FSheetHeight, first.Width, first.Height);
  // When the sheet is turned, X and Y swap so X stays the count across the sheet in the
  // orientation printed.
  if (fit.Turned) std::swap(fit.X, fit.Y);
  const TPrinterOrientation orientation =
      fit.Turned ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  // One printer copy, because the join draws each copy in a cell of its own.
  FPrinter.SetPrintParams(FOptions.PrintOnSheet, orientation, FSheetWidth, FSheetHeight, first.Bin, PageDuplex(first),
                          1);
  StartDocument();

  const double dpiX = DpiX(), dpiY = DpiY();
  const double cellWidth = first.Width * dpiX / 25.4, cellHeight = first.Height * dpiY / 25.4;
  const double left = FPrinter.LeftMargin() * dpiX / 25.4, top = FPrinter.TopMargin() * dpiY / 25.4;
  FPages.PrintScale = 1;
  qint64 next = 0;
  while (next < cells) {
    FPrinter.BeginPage();
    double offsetY = -top;
    // The loops stop as soon as the cells run out, so the last sheet can be partly filled.
    for (int r = 0; r < fit.Y && next < cells; ++r) {
      double offsetX = -left;
      for (int c = 0; c < fit.X && next < cells; ++c, ++next) {
        const int copyNo = int(next % FCopies) + 1;
        // A repeated page is built afresh for its copy number.
        if (copyNo > 1) FPages.EmptyPageCache();
        FPages.CopyNo = copyNo;
        FPages.DrawPage(pageOf(next), FPrinter.GetCanvas(), dpiX / 96, dpiY / 96, offsetX, offsetY);
        offsetX += cellWidth;
      }
      offsetY += cellHeight;
    }
    FPrinter.EndPage();
    // Progress shows the last page on the sheet, 1-based.
    ReportProgress(pageOf(next - 1) + 1);
    // The cancel is checked after each sheet, and an aborted sheet is not counted.
    if (Terminated()) {
      Abort();
      return;
    }
    ++FSheets;
    FPages.EmptyPageCache();
  }
}

}  // namespace

// Replaces any earlier hook; an empty function removes it.
void frxSetPrintDialog(TfrxPrintDialogFunction Dialog) { InstalledDialog() = std::move(Dialog); }

namespace {

// A dot-matrix report prints as characters through the dot-matrix filter,
// which asks its own questions and writes its printer's escape sequences.
bool PrintDotMatrix(TfrxPreviewPages& Pages, TfrxCustomExportFilter& Filter, TfrxExportPreview* Preview,
                    int* SheetsPrinted) {
  TfrxPrintOptions& options = Pages.Report().PrintOptions;
  TfrxPrinters& printers = frxPrinters();
  // The printer named in the options becomes current if it is installed; otherwise the current
  // printer stays.
  const int named = printers.IndexOf(options.Printer);
  if (named >= 0) printers.SetPrinterIndex(named);
  Filter.ShowDialog = options.ShowDialog;
  Filter.PageNumbers = options.PageNumbers;
  // The filter prints the PageNumbers range, not only the current page.
  Filter.CurPage = false;
  if (!Export(Pages, &Filter, Preview)) return false;
  if (SheetsPrinted) {
    // Every page of the range is one page of the continuous paper.
    const QStringList range = ExpandPageRange(Filter.PageNumbers, Pages.Count());
    *SheetsPrinted =
        range.isEmpty() ? Pages.Count() : int(std::count_if(range.begin(), range.end(), [&](const QString& Page) {
          return Page.toInt() >= 1 && Page.toInt() <= Pages.Count();
        }));
  }
  return true;
}

}  // namespace

bool Print(TfrxPreviewPages& Pages, TfrxExportPreview* Preview, int* SheetsPrinted) {
  // Zeroed first, so every early return reports no sheets.
  if (SheetsPrinted) *SheetsPrinted = 0;
  TfrxExportUserInterface* ui = frxExportUserInterface();
  auto fail = [&](const QString& Text) {
    // Without a user interface to show it the message would be lost.
    if (!ui) throw EPrinterError(Text);
    ui->ShowError(Text);
  };
  TfrxPrinters& printers = frxPrinters();
  if (!printers.HasPhysicalPrinters()) {
    fail(QStringLiteral("No hay impresoras instaladas en su sistema"));
    return false;
  }
  TfrxReport& report = Pages.Report();
  // This path is taken only when the report is dot-matrix and a dot-matrix filter is available;
  // otherwise printing goes on as usual.
  if (TfrxCustomExportFilter* dotMatrix = report.DotMatrixReport ? frxDotMatrixExport() : nullptr)
    return PrintDotMatrix(Pages, *dotMatrix, Preview, SheetsPrinted);
  TfrxPrintOptions& options = report.PrintOptions;
  // The dialog's choices are for this job only; its duplex stays.
  TfrxPrintOptions saved;
  saved.Assign(options);
  // Runs on every exit, exceptions included, and also resets the copy number and print scale.
  TScopeExit restore([&] {
    options.Assign(saved);
    Pages.CopyNo = 0;
    Pages.PrintScale = 1;
  });
  // Data refers to the options themselves, so the dialog writes into them and restore later undoes
  // this.
  TfrxPrintDialogData data{options, options.Duplex, Pages.CurPreviewPage, QString()};
  // The printer the options name, when it is installed.
  const int named = printers.IndexOf(options.Printer);
  if (named >= 0) printers.SetPrinterIndex(named);

  if (options.ShowDialog) {
    const TfrxPrintDialogFunction& dialog = InstalledDialog();
    // With no dialog installed, or when it is cancelled, the job ends with false and nothing is
    // printed.
    if (!dialog || !dialog(data)) return false;
    options.Duplex = data.Duplex;
  }
  TfrxCustomPrinter& printer = *printers.Printer();
  // A file name from the dialog takes precedence over PrnOutFileName.
  TPrintJob job(Pages, printer, data.Duplex, data.FileName.isEmpty() ? options.PrnOutFileName : data.FileName);
  if (!printer.Initialized()) {
    fail(QStringLiteral("Printer selected is not valid"));
    // The error is shown, but true is still returned; false is kept for missing printers and a
    // cancelled dialog.
    return true;
  }
  // This must come before Run, because split, join and scale read the sheet sizes it sets.
  job.SetSheet();
  if (Preview) {
    // The preview stays locked while printing; unlock hides its message and refreshes it on every
    // exit.
    Preview->Lock();
    Preview->Refresh();
  }
  TScopeExit unlock([&] {
    if (Preview) {
      Preview->HideMessage();
      Preview->Refresh();
    }
  });
  // Expanded once, and shared by every copy.
  const QStringList pageList = ExpandPageRange(options.PageNumbers, Pages.Count());
  Pages.EmptyPageCache();
  try {
    job.Run(pageList);
  } catch (const EPrinterError& E) {
    // A printer error drops the document, and no sheets are reported.
    printer.Abort();
    if (SheetsPrinted) *SheetsPrinted = 0;
    fail(E.Message());
    return true;
  }
  if (SheetsPrinted) *SheetsPrinted = job.Sheets();
  return true;
}
