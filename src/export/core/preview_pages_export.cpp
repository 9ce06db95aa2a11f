/*
 * Drives an export of prepared pages through a filter: Run shows the filter's dialog, turns the
 * page-number text into a per-page selection, calls OnBeginExport and Start, and ExportPages then
 * walks the pages in order, skipping unselected ones. Each exported page is moved to its paper
 * margins and gets a made-up background picture object first, then its objects with their direct
 * children; text objects are prepared so their text reads as the preview shows it. Finish runs
 * after the pages even when one failed, told through SetExportFailed, and a failure ends in the
 * filter's ReportError with Run returning false.
 */
#include "export/core/preview_pages_export.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "export/core/export_filter.h"
#include "export/core/export_ui.h"
#include "export/core/page_range.h"
#include "objects/bands.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "platform/exception.h"
#include "platform/recording_canvas.h"
#include "platform/scope_exit.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

class TExportWalk {
 public:
  // The user interface is taken once here; one installed during the walk is not seen.
  TExportWalk(TfrxPreviewPages& Pages, TfrxCustomExportFilter& Filter, TfrxExportPreview* Preview)
      : FPages(Pages), FFilter(Filter), FPreview(Preview), FUI(frxExportUserInterface()) {}

  bool Run();

 private:
  void ExportPages();
  void ExportPage(int Index);
  void ExportBackground(TfrxComponent& Page, const TfrxReportPage* ReportPage);
  bool Suppressed(const TfrxComponent& Obj, int Index) const;
  void PrepareAndExport(TfrxComponent& Obj);
  void ReportProgress(int PageNo);
  void ProcessMessages() {
    if (FUI) FUI->ProcessMessages();
  }
  bool HandleFailure(std::exception_ptr Error);

  TfrxPreviewPages& FPages;
  TfrxCustomExportFilter& FFilter;
  TfrxExportPreview* FPreview;
  TfrxExportUserInterface* FUI;
  // Whether each page is in the range (page numbers looked up once, not
  // per page).
  std::vector<bool> FSelected;
  bool FAllPages = true;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  bool FTerminated = false;
  // Text objects that size their own width are drawn here once.
  TRecordingCanvas FScratch;
};

bool TExportWalk::Run() {
  FFilter.Report = &FPages.Report();
  if (FFilter.ShowDialog && FFilter.ShowModal() != 1) return false;
  // CurPage replaces the range text with a single page number, the preview's current page or 1
  // without a preview, and PageNumbers keeps that text afterwards.
  if (FFilter.CurPage) FFilter.PageNumbers = FPreview ? QString::number(FPages.CurPreviewPage) : QStringLiteral("1");
  // Numbers outside the document are dropped: with 5 pages, "4-7" marks pages 4 and 5 only.
  FSelected.assign(size_t(std::max(0, FPages.Count())), false);
  for (const QString& number : ExpandPageRange(FFilter.PageNumbers, FPages.Count())) {
    const int page = number.toInt();
    if (page >= 1 && page <= FPages.Count()) FSelected[size_t(page - 1)] = true;
  }
  // Only a blank range means all pages: a range that selects none ("5-3")
  // exports nothing.
  FAllPages = FFilter.PageNumbers.trimmed().isEmpty();
  // Cleared so a filter reused for another export does not see the previous result.
  FFilter.SetExportFailed(false);

  std::exception_ptr Error;
  try {
    // Inside the try, so a failure of OnBeginExport is reported like any other and Start is not
    // called.
    if (FFilter.OnBeginExport) FFilter.OnBeginExport(FFilter);
    // Start returning false skips the pages and Finish, and Run still returns true.
    if (FFilter.Start()) ExportPages();
  } catch (...) {
    Error = std::current_exception();
  }
  return HandleFailure(Error);
}

void TExportWalk::ExportPages() {
  if (FPreview) {
    FPreview->Lock();
    FPreview->Refresh();
  }
  if (FFilter.ShowProgress && FUI) {
    FProgress = FUI->StartProgress();
    ProcessMessages();
  }
  std::exception_ptr Error;
  try {
    // Every index is visited; ExportPage returns at once for unselected pages, so ProcessMessages
    // still runs for them.
    for (int i = 0; i < FPages.Count(); ++i) {
      ExportPage(i);
      if (FTerminated) break;
      ProcessMessages();
    }
  } catch (...) {
    Error = std::current_exception();
  }
  // The preview and the progress window are restored before Finish, also after a failure, since
  // the error is only kept above.
  if (FPreview) {
    FPreview->HideMessage();
    FPreview->Refresh();
  }
  if (FProgress) {
    FProgress.reset();
    ProcessMessages();
  }
  // Finish closes the output: the filter must know whether it is complete.
  FFilter.SetExportFailed(Error != nullptr);
  try {
    FFilter.Finish();
  } catch (...) {
    // A failure while exporting pages takes precedence over one raised by Finish, which is then
    // dropped.
    if (!Error) Error = std::current_exception();
  }
  if (Error) std::rethrow_exception(Error);
}

void TExportWalk::ExportPage(int Index) {
  if (!FAllPages && !FSelected[size_t(Index)]) return;
  TfrxComponent* Page = FPages.GetPage(Index);
  if (!Page) return;
  ReportProgress(Index + 1);

  // The built page stays in the container's cache: put it back where
  // drawing expects it, after the filter is done with it.
  TScopeExit Unplace([&] {
    Page->SetLeft(0);
    Page->SetTop(0);
  });
  FFilter.StartPage(*Page, Index);
  // Scope exits run in reverse order, so FinishPage runs before the page is put back at 0,0 and
  // still sees the margin-offset position.
  TScopeExit Finish([&] { FFilter.FinishPage(*Page, Index); });

  // Writers receive positions measured from the paper's top-left corner.
  const auto* ReportPage = dynamic_cast<const TfrxReportPage*>(Page);
  if (ReportPage) {
    // Odd indices (the 2nd, 4th page) take the right margin as their left offset when margins are
    // mirrored: index 1 with margins 10 and 20 gets left 20 * fr01cm.
    const bool Mirrored = ReportPage->MirrorMargins && Index % 2 == 1;
    Page->SetLeft((Mirrored ? ReportPage->RightMargin : ReportPage->LeftMargin) * fr01cm);
    Page->SetTop(ReportPage->TopMargin * fr01cm);
  }
  ExportBackground(*Page, ReportPage);

  // The page's objects and their direct children go out, each parent before its children.
  for (int c = 0; c < Page->ObjectCount(); ++c) {
    TfrxComponent& Obj = *Page->Objects(c);
    // A suppressed band is skipped with its children.
    if (Suppressed(Obj, Index)) continue;
    PrepareAndExport(Obj);
    for (int n = 0; n < Obj.ObjectCount(); ++n) PrepareAndExport(*Obj.Objects(n));
  }
}

void TExportWalk::ExportBackground(TfrxComponent& Page, const TfrxReportPage* ReportPage) {
  // A fresh picture object per page, exported before any of the page's objects; without a report
  // page it has no colour, frame or picture and spans the whole page.
  TfrxPictureView Background;
  Background.SetName(kPageBackgroundName);
  Background.Stretched = true;
  Background.KeepAspectRatio = false;
  double MarginsX = 0, MarginsY = 0;
  if (ReportPage) {
    Background.SetColor(ReportPage->Color());
    Background.Frame().Assign(ReportPage->Frame());
    Background.Picture().Assign(ReportPage->BackPicture());
    MarginsX = (ReportPage->LeftMargin + ReportPage->RightMargin) * fr01cm;
    MarginsY = (ReportPage->TopMargin + ReportPage->BottomMargin) * fr01cm;
  }
  // Left and Top already hold the margin offsets, so the background covers the area inside the
  // margins: width 800 with margins totalling 60 after scaling gives 740.
  Background.SetBounds(Page.Left(), Page.Top(), Page.Width() - MarginsX, Page.Height() - MarginsY);
  FFilter.ExportObject(Background);
}

bool TExportWalk::Suppressed(const TfrxComponent& Obj, int Index) const {
  if (!FFilter.SuppressPageHeadersFooters) return false;
  // Headers stay only on index 0 and footers only on the last index of the whole document, not of
  // the range: exporting "2-3" of 5 pages drops every page header and footer.
  if (Obj.InheritsFrom(TfrxPageHeader::StaticClassInfo())) return Index != 0;
  if (Obj.InheritsFrom(TfrxPageFooter::StaticClassInfo())) return Index != FPages.Count() - 1;
  return false;
}

void TExportWalk::PrepareAndExport(TfrxComponent& Obj) {
  if (auto* Memo = dynamic_cast<TfrxCustomMemoView*>(&Obj)) {
    // An active highlight's font is set on the memo itself before the writer reads it.
    if (Memo->Highlight().Active) Memo->SetFont(Memo->Highlight().Font);
    Memo->TotalPages = FPages.Count();
    Memo->CopyNo = 1;
    // Writers take the text as it stands: it must read as the preview shows it.
    Memo->ReplacePlaceholders();
    // AutoWidth text takes its width when drawn, so one draw on the scratch canvas settles it
    // before ExportObject.
    if (Memo->AutoWidth) Memo->Draw(FScratch, 1, 1, 0, 0);
  }
  FFilter.ExportObject(Obj);
}

void TExportWalk::ReportProgress(int PageNo) {
  if (!FProgress) return;
  // PageNo is 1-based: index 0 shows as page 1.
  FProgress->SetMessage(QStringLiteral("Exportando página %1").arg(PageNo));
  ProcessMessages();
  // The page reported now is still exported; the walk stops after it.
  if (FProgress->Terminated()) {
    FProgress.reset();
    FTerminated = true;
  }
}

bool TExportWalk::HandleFailure(std::exception_ptr Error) {
  if (!Error) return true;
  // Only Exception is caught; any other thrown type leaves Run as it was thrown, without
  // ReportError.
  try {
    std::rethrow_exception(Error);
  } catch (const Exception& E) {
    FFilter.ReportError(E);
  }
  return false;
}

}  // namespace

bool Export(TfrxPreviewPages& Pages, TfrxCustomExportFilter* Filter, TfrxExportPreview* Preview) {
  // A null filter exports nothing and returns false without touching the pages.
  if (!Filter) return false;
  return TExportWalk(Pages, *Filter, Preview).Run();
}

bool Export(TfrxReport& Report, TfrxCustomExportFilter* Filter, TfrxExportPreview* Preview) {
  return Export(Report.PreviewPages(), Filter, Preview);
}
