/*
 * Implements a scroll surface and the preview's page view built on it. TfrxScrollWin stores range
 * and page sizes itself and maps them onto Qt's bars; when Qt moves the contents it scrolls the
 * viewport and calls the position-changed hooks. TfrxPreviewWorkspace takes page rectangles from
 * its page list at the current zoom, shifts them by the scroll position to paint, hit-test and
 * invalidate, and passes page changes, clicks, wheel and keys to the owning preview.
 * FDisableUpdate is set around calls into the preview so a SetPageNo reached from them does not
 * scroll.
 */
#include "preview/workspace.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "objects/report_page.h"
#include "platform/painter_canvas.h"
#include "preview/preview.h"
#include "preview/search_results_panel.h"
#include "storage/preview_pages.h"

namespace {

// Pages painted around the first visible one.
constexpr int kPaintWindow = 40;

// TColor keeps red in the low byte, then green, then blue; the default ActiveFrameColor 0x804020
// becomes red 0x20, green 0x40, blue 0x80.
QColor ToQColor(TColor Color) { return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

TCanvasPen SolidPen(TColor Color, int Width) {
  TCanvasPen pen;
  pen.Color = Color;
  pen.Width = Width;
  return pen;
}

QRect ToQRect(const TRect& Rect) { return QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()); }

TRect Shifted(const TRect& Rect, QPoint By) {
  return {Rect.Left + By.x(), Rect.Top + By.y(), Rect.Right + By.x(), Rect.Bottom + By.y()};
}

// Only report pages have a top margin; a null page or another page type gives 0, since
// dynamic_cast yields null for both.
double TopMarginPixels(TfrxCustomPreviewPages& Pages, int Index) {
  const auto* page = dynamic_cast<const TfrxReportPage*>(Pages.GetPage(Index));
  return page ? page->TopMargin * fr01cm : 0;
}

Qt::CursorShape CursorShape(int Cursor) {
  switch (Cursor) {
    case crHand:
      return Qt::OpenHandCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    case -3:
      return Qt::CrossCursor;
    case -4:
      return Qt::IBeamCursor;
    case -6:
      return Qt::SizeBDiagCursor;
    case -7:
      return Qt::SizeVerCursor;
    case -8:
      return Qt::SizeFDiagCursor;
    case -9:
      return Qt::SizeHorCursor;
    case -10:
      return Qt::UpArrowCursor;
    case -11:
      return Qt::WaitCursor;
    case -12:
      return Qt::DragMoveCursor;
    case -13:
    case -18:
      return Qt::ForbiddenCursor;
    case -14:
      return Qt::SplitHCursor;
    case -15:
      return Qt::SplitVCursor;
    case -19:
      return Qt::BusyCursor;
    case -20:
      return Qt::WhatsThisCursor;
    case -22:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

// --- scrolling base ---

TfrxScrollWin::TfrxScrollWin(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // Painting covers the whole client area.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

int TfrxScrollWin::HorzPosition() const { return horizontalScrollBar()->value(); }
int TfrxScrollWin::VertPosition() const { return verticalScrollBar()->value(); }
void TfrxScrollWin::SetHorzPosition(int Value) { horizontalScrollBar()->setValue(Value); }
void TfrxScrollWin::SetVertPosition(int Value) { verticalScrollBar()->setValue(Value); }

void TfrxScrollWin::SetHorzRange(int Value) {
  FHorzRange = Value;
  UpdateBars();
}
void TfrxScrollWin::SetVertRange(int Value) {
  FVertRange = Value;
  UpdateBars();
}
void TfrxScrollWin::SetHorzPage(int Value) {
  FHorzPage = Value;
  UpdateBars();
}
void TfrxScrollWin::SetVertPage(int Value) {
  FVertPage = Value;
  UpdateBars();
}
void TfrxScrollWin::SetLargeChange(int Value) { FLargeChange = Value; }
void TfrxScrollWin::SetSmallChange(int Value) {
  FSmallChange = Value;
  UpdateBars();
}

// The bars' maxima are range - page, which also clamps the positions.
void TfrxScrollWin::UpdateBars() {
  // For example, range 1210 and page 600 allow positions 0 to 610; a page larger than the range
  // gives a maximum of 0, and a page of 0 still gets a page step of 1.
  for (auto [bar, range, page] : {std::tuple{horizontalScrollBar(), FHorzRange, FHorzPage},
                                  std::tuple{verticalScrollBar(), FVertRange, FVertPage}}) {
    bar->setSingleStep(FSmallChange);
    bar->setPageStep(std::max(1, page));
    bar->setRange(0, std::max(0, range - page));
  }
}

// Qt passes how far the contents moved, the opposite of the change in position: scrolling down 30
// pixels gives Dy = -30, so the hook gets 30.
void TfrxScrollWin::scrollContentsBy(int Dx, int Dy) {
  viewport()->scroll(Dx, Dy);
  if (Dx != 0) HorzPositionChanged(-Dx);
  if (Dy != 0) VertPositionChanged(-Dy);
}

// --- workspace ---

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview& Preview, bool IsThumbnail, QWidget* Parent)
    : TfrxScrollWin(Parent), FPreview(Preview), FIsThumbnail(IsThumbnail), FZoom(IsThumbnail ? 0.1 : 1) {
  // Thumbnails start at zoom 0.1, the main view at 1. Mouse tracking lets mouseMoveEvent set the
  // cursor with no button held.
  SetLargeChange(300);
  SetSmallChange(8);
  viewport()->setMouseTracking(true);
  viewport()->setCursor(CursorShape(crHand));
}

TfrxPreviewWorkspace::~TfrxPreviewWorkspace() = default;

void TfrxPreviewWorkspace::SetPreviewPages(TfrxCustomPreviewPages* Value) {
  FPreviewPages = Value;
  FSearch.Forget();
}

int TfrxPreviewWorkspace::LayoutWidth() const {
  // A vertical bar's width is always reserved, shown or not; 1000 pixels with 16-pixel bars leaves
  // 958.
  return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 26;
}

// Adds a 10-pixel margin past the widest page and the last page's bottom; each setter recomputes
// the bars, which clamps the current positions.
void TfrxPreviewWorkspace::UpdateScrollRanges() {
  SetHorzPage(viewport()->width());
  SetVertPage(viewport()->height());
  SetHorzRange(FPageList.MaxWidth() + 10);
  SetVertRange(FPageList.Bottom() + 10);
}

TRect TfrxPreviewWorkspace::PageBounds(int Index) const {
  return FPageList.GetPageBounds(Index, LayoutWidth(), FRTLLanguage, FZoom);
}

void TfrxPreviewWorkspace::SetPageNo(int Value) {
  const int old = FPageNo;
  FPageNo = Value;
  if (old != Value) {
    InvalidatePageFrame(old);
    InvalidatePageFrame(Value);
  }
  if (!FDisableUpdate && Value >= 1 && Value <= FPageList.Count())
    SetVertPosition(FPageList.Items(Value - 1).OffsetY - 10);
}

// The frame lies two pixels around the page rectangle.
void TfrxPreviewWorkspace::InvalidatePageFrame(int PageNo) {
  // The ring runs from 3 pixels outside the page to 1 pixel inside, covering the frame DrawPages
  // draws with a 2-pixel pen just outside the page.
  if (PageNo < 1 || PageNo > FPageList.Count()) return;
  const QRect page = ToQRect(Shifted(PageBounds(PageNo - 1), QPoint(-HorzPosition(), -VertPosition())));
  const QRect outer = page.adjusted(-3, -3, 3, 3);
  const QRegion ring = QRegion(outer) - QRegion(page.adjusted(1, 1, -1, -1));
  viewport()->update(ring);
}

void TfrxPreviewWorkspace::SetPosition(int PageN, int Top) {
  if (!FPreviewPages) return;
  // With no pages the clamp gives 1, which the next check rejects.
  PageN = std::clamp(PageN, 1, std::max(1, FPageList.Count()));
  if (PageN > FPageList.Count()) return;
  // A nonzero Top is in unzoomed units below the top margin: margin 40, Top 100 and zoom 1.5 put
  // the view 210 pixels into the page, less the 10-pixel gap.
  const int offset = Top == 0 ? 0 : qRound((TopMarginPixels(*FPreviewPages, PageN - 1) + Top) * FZoom);
  SetVertPosition(FPageList.Items(PageN - 1).OffsetY + offset - 10);
}

// The inverse of SetPosition: with the view 200 pixels into the page at zoom 1.5 and margin 40,
// (200 + 10) / 1.5 = 140, less 40 gives 100. Returns 0 without pages or a valid current page.
int TfrxPreviewWorkspace::GetTopPosition() const {
  if (!FPreviewPages || FPageNo < 1 || FPageNo > FPageList.Count()) return 0;
  const double top = (VertPosition() - FPageList.Items(FPageNo - 1).OffsetY + 10) / FZoom;
  return qRound(top - TopMarginPixels(*FPreviewPages, FPageNo - 1));
}

void TfrxPreviewWorkspace::HorzPositionChanged(int) {}

void TfrxPreviewWorkspace::VertPositionChanged(int) {
  // The thumbnail strip never changes the current page by scrolling; otherwise the page at the
  // view's top becomes current, passed 1-based to the preview.
  if (FIsThumbnail) return;
  const int page = FPageList.FindPage(VertPosition(), 0);
  FDisableUpdate = true;
  FPreview.PageNoFromScroll(page + 1);
  FDisableUpdate = false;
}

// --- text search ---

void TfrxPreviewWorkspace::ForgetSearchDrawing() { FSearch.Forget(); }

void TfrxPreviewWorkspace::StartSearch(int FromPage) { FSearch.LastFoundPage = FromPage; }

bool TfrxPreviewWorkspace::FindText() {
  TfrxSearchState& state = frxSearchState();
  // With no pages or no match the whole view repaints, so the inverted mark follows the shared
  // search state.
  if (!FPreviewPages || !FSearch.Run(*FPreviewPages, state)) {
    viewport()->update();
    return false;
  }
  ShowFound(FSearch.LastFoundPage);
  return true;
}

void TfrxPreviewWorkspace::ShowFound(int Index) {
  TfrxSearchState& state = frxSearchState();
  FSearch.LastFoundPage = Index;
  const TRect page = PageBounds(FSearch.LastFoundPage);
  const TRect& found = state.FoundRect;
  const int top = page.Top + qRound(found.Top * FZoom);
  const int bottom = page.Top + qRound(found.Bottom * FZoom);
  const int left = page.Left + qRound(found.Left * FZoom);
  const int right = page.Left + qRound(found.Right * FZoom);
  const QSize client = viewport()->size();
  // Each axis scrolls only if the match sticks out of the view, then leaves its far edge 20 pixels
  // inside: a view 600 high and a match bottom at 2500 give position 1920.
  if (top < VertPosition() || bottom > VertPosition() + client.height()) SetVertPosition(bottom - client.height() + 20);
  if (left < HorzPosition() || right > HorzPosition() + client.width()) SetHorzPosition(right - client.width() + 20);
  // The found page becomes current even where the view's top is still on
  // the page before it; the view stays where the match is.
  FDisableUpdate = true;
  FPreview.SetPageNo(FSearch.LastFoundPage + 1);
  FDisableUpdate = false;
  viewport()->update();
}

int TfrxPreviewWorkspace::LastFoundPage() const { return FSearch.LastFoundPage; }

// --- painting ---

void TfrxPreviewWorkspace::paintEvent(QPaintEvent* Event) {
  QPainter painter(viewport());
  const QRect area = Event->rect();
  DrawPages(painter, TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
}

void TfrxPreviewWorkspace::DrawPages(QPainter& Painter, const TRect& Area) {
  const QColor back = ToQColor(BackColor);
  if (FLocked || !FPreviewPages || FPageList.Count() == 0) {
    Painter.fillRect(ToQRect(Area), back);
    return;
  }
  const QPoint shift(-HorzPosition(), -VertPosition());
  const int clientHeight = viewport()->height();
  // At most 81 pages, 40 either side of the one at the view's top, are considered, so painting
  // cost does not grow with the page count.
  const int first = std::max(0, FPageList.FindPage(VertPosition(), 0) - kPaintWindow);
  const int last = std::min(FPageList.Count() - 1, FPageList.FindPage(VertPosition(), 0) + kPaintWindow);
  // A page shows if its top is not below the view, its bottom plus Extra is not above it, and it
  // overlaps Area; the page pass allows one pixel more than the background pass.
  auto visible = [&](const TRect& Page, int Extra) {
    return Page.Top <= clientHeight && Page.Bottom + Extra >= 0 && !Page.Intersected(Area).IsEmpty();
  };

  // The background around the pages, so that pages do not flicker.
  QRegion background(ToQRect(Area));
  for (int i = first; i <= last; ++i) {
    const TRect page = Shifted(PageBounds(i), shift);
    if (visible(page, 0)) background -= QRegion(ToQRect(page));
  }
  Painter.save();
  Painter.setClipRegion(background);
  Painter.fillRect(ToQRect(Area), back);
  Painter.restore();

  TPainterCanvas canvas(Painter);
  canvas.SaveClip();
  canvas.IntersectClipRect(Area);
  if (FPageNo >= 1 && FPageNo <= FPageList.Count()) {
    const TRect page = Shifted(PageBounds(FPageNo - 1), shift);
    canvas.SetPen(SolidPen(ActiveFrameColor, 2));
    // The frame lies 1 pixel outside the page; the last point ends at Top - 2, past the start, so
    // the left edge overlaps the top one at the corner.
    const QPoint frame[] = {{page.Left - 1, page.Top - 1},
                            {page.Right + 1, page.Top - 1},
                            {page.Right + 1, page.Bottom + 1},
                            {page.Left - 1, page.Bottom + 1},
                            {page.Left - 1, page.Top - 2}};
    canvas.Polyline(frame);
  }
  for (int i = first; i <= last; ++i) {
    const TRect page = Shifted(PageBounds(i), shift);
    if (visible(page, 1)) DrawPageItem(Painter, canvas, i, page);
  }
  canvas.RestoreClip();
}

// Draws the white sheet with a 1-pixel frame, then the page content at the workspace zoom.
// Thumbnails add only the 1-based page number and return.
void TfrxPreviewWorkspace::DrawPageItem(QPainter& Painter, Canvas& ACanvas, int Index, const TRect& Bounds) {
  ACanvas.SetPen(SolidPen(FrameColor, 1));
  ACanvas.SetBrush({clWhite, TBrushStyle::bsSolid});
  ACanvas.Rectangle(Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom);
  FPreviewPages->DrawPage(Index, ACanvas, FZoom, FZoom, Bounds.Left, Bounds.Top);
  if (FIsThumbnail) {
    TCanvasFont font;
    font.Name = QStringLiteral("Arial");
    font.Height = -11;  // 8 points at 96 dpi
    font.Color = clWhite;
    ACanvas.SetFont(font);
    ACanvas.SetBrush({BackColor, TBrushStyle::bsSolid});
    ACanvas.TextOut(Bounds.Left + 1, Bounds.Top + 1, QStringLiteral(" %1 ").arg(Index + 1));
    return;
  }
  // Every match of "Buscar todo" on the page has a yellow marker.
  if (const TfrxSearchAll* all = FPreview.SearchResults().Search()) {
    // MatchesOnPage gives a half-open range [first, last) into Matches(). Multiply blending tints
    // the text under each marker instead of hiding it.
    const auto [first, last] = all->MatchesOnPage(Index);
    Painter.save();
    Painter.setClipRect(ToQRect(Bounds.Intersected(*ACanvas.ClipRect())));
    Painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (size_t i = first; i < last; ++i) {
      const TRect& match = all->Matches()[i].Bounds;
      Painter.fillRect(
          QRect(Bounds.Left + qRound(match.Left * FZoom) - 1, Bounds.Top + qRound(match.Top * FZoom),
                qRound((match.Right - match.Left) * FZoom) + 2, qRound((match.Bottom - match.Top) * FZoom) + 1),
          QColor(255, 235, 60));
    }
    Painter.restore();
  }
  const TfrxSearchState& state = frxSearchState();
  if (state.Found && Index == FSearch.LastFoundPage) {
    // The found text is inverted, one pixel wider on each side.
    const TRect& found = state.FoundRect;
    const int left = Bounds.Left + qRound(found.Left * FZoom) - 1;
    const int right = Bounds.Left + qRound(found.Right * FZoom) + 1;
    const int top = Bounds.Top + qRound(found.Top * FZoom);
    const int bottom = Bounds.Top + qRound(found.Bottom * FZoom);
    Painter.save();
    Painter.setClipRect(ToQRect(Bounds.Intersected(*ACanvas.ClipRect())));
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.fillRect(QRect(left, top, right - left, bottom - top + 1), Qt::white);
    Painter.restore();
  }
}

// --- mouse and keys ---

void TfrxPreviewWorkspace::mousePressEvent(QMouseEvent* Event) {
  // The preview's handler sees every press in the main view; panning starts only on a left press
  // in an unlocked view with pages.
  if (!FIsThumbnail && FPreview.OnMouseDown) FPreview.OnMouseDown(Event);
  if (FPageList.Count() > 0 && !FLocked && Event->button() == Qt::LeftButton) {
    FDown = true;
    FLastPoint = Event->position().toPoint();
  }
}

void TfrxPreviewWorkspace::mouseMoveEvent(QMouseEvent* Event) {
  if (FPageList.Count() == 0 || FLocked || FIsThumbnail) return;
  const QPoint point = Event->position().toPoint();
  // The view moves opposite to the mouse by the change since the last event, so dragging 15 pixels
  // down scrolls up by 15.
  if (FDown) {
    SetHorzPosition(HorzPosition() - (point.x() - FLastPoint.x()));
    SetVertPosition(VertPosition() - (point.y() - FLastPoint.y()));
    FLastPoint = point;
    return;
  }
  const int page = HitPage(point);
  const TRect bounds = PageBounds(page);
  int cursor = crHand;
  FPreview.ObjectOver(page, point.x(), point.y(), Qt::LeftButton, Qt::NoModifier, FZoom, bounds.Left - HorzPosition(),
                      bounds.Top - VertPosition(), false, cursor);
  viewport()->setCursor(CursorShape(cursor));
}

int TfrxPreviewWorkspace::HitPage(QPoint ClientPoint) const {
  // In right-to-left layout x is measured from the layout's right edge; x is kept at least 1.
  const int x = FRTLLanguage ? LayoutWidth() - HorzPosition() - ClientPoint.x() : ClientPoint.x() + HorzPosition();
  return FPageList.FindPage(ClientPoint.y() + VertPosition(), std::max(1, x));
}

void TfrxPreviewWorkspace::mouseReleaseEvent(QMouseEvent* Event) {
  if (!FIsThumbnail && FPreview.OnClick) FPreview.OnClick();
  if (FPageList.Count() == 0 || FLocked) return;
  FDown = false;
  const QPoint point = Event->position().toPoint();
  const int page = HitPage(point);
  // Any release, right button and thumbnails included, makes the page under the cursor current
  // without scrolling to it.
  FDisableUpdate = true;
  FPreview.SetPageNo(page + 1);
  FDisableUpdate = false;
  if (FIsThumbnail || Event->button() == Qt::RightButton) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // A release within the system double-click interval of the previous one counts as a double
  // click; the stored time then resets to 0, so a third quick release does not count again.
  const bool doubleClick = now - FTimeOffset <= QApplication::doubleClickInterval();
  FTimeOffset = doubleClick ? 0 : now;
  const TRect bounds = PageBounds(page);
  int cursor = crHand;
  FPreview.ObjectOver(page, point.x(), point.y(), Event->button(), Event->modifiers(), FZoom,
                      bounds.Left - HorzPosition(), bounds.Top - VertPosition(), true, cursor, doubleClick);
}

// Qt delivers press, release, double-click, release; the double-click is handled as another press
// so panning can start again.
void TfrxPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* Event) {
  mousePressEvent(Event);
  if (!FIsThumbnail && FPreview.OnDblClick) FPreview.OnDblClick();
}

void TfrxPreviewWorkspace::wheelEvent(QWheelEvent* Event) {
  // The thumbnail strip scrolls normally; the main view hands vertical turns, or else horizontal
  // ones, to the preview and accepts the event.
  if (FIsThumbnail) {
    TfrxScrollWin::wheelEvent(Event);
    return;
  }
  const QPoint delta = Event->angleDelta();
  if (delta.y() != 0)
    FPreview.MouseWheelScroll(delta.y(), false, Event->modifiers().testFlag(Qt::ControlModifier));
  else if (delta.x() != 0)
    FPreview.MouseWheelScroll(delta.x(), true, false);
  Event->accept();
}

void TfrxPreviewWorkspace::keyPressEvent(QKeyEvent* Event) { FPreview.keyPressEvent(Event); }

void TfrxPreviewWorkspace::resizeEvent(QResizeEvent* Event) {
  TfrxScrollWin::resizeEvent(Event);
  FPreview.UpdatePages();
}
