// A prepared page on a canvas: its background, then every view that can be
// seen, at the caller's scale and offset.

#include <utility>

#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"

namespace {

// The views whose rectangle, grown by this many pixels, misses the canvas
// are not drawn.
constexpr int kVisibilityMargin = 20;

}  // namespace

// The background always takes the printable area's size, even when it is then not drawn. Hidden
// backgrounds, and backgrounds that are not printable while printing, stop here.
void TfrxReportPage::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  FBackground->SetWidth(PrintableWidth() * fr01cm);
  FBackground->SetHeight(PrintableHeight() * fr01cm);
  if (!BackPictureVisible || (IsPrinting && !BackPicturePrintable)) return;
  FBackground->IsPrinting = IsPrinting;
  // The background is placed at the top-left margin, converted by fr01cm and scaled, so it covers
  // the printable area rather than the whole paper.
  FBackground->Draw(ACanvas, ScaleX, ScaleY, OffsetX + LeftMargin * fr01cm * ScaleX,
                    OffsetY + TopMargin * fr01cm * ScaleY);
  // Reset so that a later screen draw is not treated as printing.
  FBackground->IsPrinting = false;
}

void TfrxReportPage::DrawPreparedPage(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY,
                                      bool OddIndex, const TPageDrawState& State) {
  // On mirrored pages the margins are swapped for this draw only. They are swapped back at the
  // end, so nothing may return in between.
  const bool mirrored = MirrorMargins && OddIndex;
  if (mirrored) std::swap(LeftMargin, RightMargin);
  const bool printing = ACanvas.IsPrinter();
  if (!printing) {
    ACanvas.SaveClip();
    // On screen, drawing is clipped to the scaled paper rectangle. The right and bottom edges are
    // inclusive, hence the -1.
    ACanvas.IntersectClipRect({frxRound(OffsetX), frxRound(OffsetY),
                               frxRound(OffsetX + PaperWidth() * fr01cm * ScaleX) - 1,
                               frxRound(OffsetY + PaperHeight() * fr01cm * ScaleY) - 1});
  }
  IsPrinting = printing;
  Draw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  IsPrinting = false;

  OffsetX += LeftMargin * fr01cm * ScaleX;
  OffsetY += TopMargin * fr01cm * ScaleY;
  const int dx = frxRound(OffsetX), dy = frxRound(OffsetY);
  for (TfrxComponent* object : AllObjects()) {
    auto* view = dynamic_cast<TfrxView*>(object);
    if (!view) continue;
    // The view's device rectangle is grown by the margin on each side. For example, AbsLeft 100 at
    // ScaleX 2 with dx 10 gives a left edge of 200 - 20 + 10 = 190.
    const TRect area{frxRound(view->AbsLeft() * ScaleX) - kVisibilityMargin + dx,
                     frxRound(view->AbsTop() * ScaleY) - kVisibilityMargin + dy,
                     frxRound((view->AbsLeft() + view->Width()) * ScaleX + kVisibilityMargin) + dx,
                     frxRound((view->AbsTop() + view->Height()) * ScaleY + kVisibilityMargin) + dy};
    // Metafile canvases skip the visibility test, so every view is recorded.
    if (!ACanvas.IsMetafile() && !ACanvas.RectVisible(area)) continue;
    if (printing && !view->Printable) continue;
    view->IsPrinting = printing;
    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) {
      memo->TotalPages = State.TotalPages;
      memo->CopyNo = State.CopyNo;
      // Memos get the print scale only when printing. On screen they use 1.
      memo->PrintScale = printing ? State.PrintScale : 1;
    }
    view->Draw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
    view->IsPrinting = false;
  }

  if (mirrored) std::swap(LeftMargin, RightMargin);
  if (!printing) ACanvas.RestoreClip();
}
