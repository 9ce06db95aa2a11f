#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QString>
#include <memory>

#include "platform/colors.h"
#include "preview/preview_search.h"
#include "preview/workspace_page_list.h"

class Canvas;
class QPainter;
class TfrxCustomPreviewPages;
class TfrxPreview;

// A scrolling surface whose positions, ranges and pages are whole pixels.
// Setting a position clamps it to [0, range - page]; the position-changed
// hooks run after a real change, once the client area has been moved.
class TfrxScrollWin : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TfrxScrollWin(QWidget* Parent = nullptr);

  int HorzPosition() const;
  int VertPosition() const;
  void SetHorzPosition(int Value);
  void SetVertPosition(int Value);
  int HorzRange() const { return FHorzRange; }
  int VertRange() const { return FVertRange; }
  void SetHorzRange(int Value);
  void SetVertRange(int Value);
  int HorzPage() const { return FHorzPage; }
  int VertPage() const { return FVertPage; }
  void SetHorzPage(int Value);
  void SetVertPage(int Value);
  int LargeChange() const { return FLargeChange; }
  int SmallChange() const { return FSmallChange; }
  void SetLargeChange(int Value);
  void SetSmallChange(int Value);

 protected:
  virtual void HorzPositionChanged(int Delta) = 0;
  virtual void VertPositionChanged(int Delta) = 0;
  void scrollContentsBy(int Dx, int Dy) override;

 private:
  void UpdateBars();

  int FHorzPage = 0;
  int FHorzRange = 0;
  int FVertPage = 0;
  int FVertRange = 0;
  int FLargeChange = 10;
  int FSmallChange = 1;
};

// The pages of the preview at one zoom: the main workspace, or (at zoom 0.1)
// the thumbnail strip. Lays pages out, paints the visible ones, tracks the
// current page, pans with the mouse, follows hyperlinks and runs the text
// search.
class TfrxPreviewWorkspace final : public TfrxScrollWin {
  Q_OBJECT

 public:
  TfrxPreviewWorkspace(TfrxPreview& Preview, bool IsThumbnail, QWidget* Parent = nullptr);
  ~TfrxPreviewWorkspace() override;

  TColor ActiveFrameColor = 0x804020;
  TColor BackColor = 0x808080;
  TColor FrameColor = 0;

  bool IsThumbnail() const { return FIsThumbnail; }
  TfrxCustomPreviewPages* PreviewPages() const { return FPreviewPages; }
  void SetPreviewPages(TfrxCustomPreviewPages* Value);
  const TfrxPageList& PageList() const { return FPageList; }
  TfrxPageList& PageList() { return FPageList; }
  double Zoom() const { return FZoom; }
  void SetZoom(double Value) { FZoom = Value; }
  int PageNo() const { return FPageNo; }
  // Stores the page number; with a change, repaints the page frames; unless
  // the change came from this workspace's own scrolling, scrolls to the page.
  void SetPageNo(int Value);
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  bool RTLLanguage() const { return FRTLLanguage; }
  void SetRTLLanguage(bool Value) { FRTLLanguage = Value; }

  // Width available to the pages: the client less a vertical scroll bar and
  // 26 pixels of margin.
  int LayoutWidth() const;
  // Sets the scroll ranges and pages from the layout and clamps the positions.
  void UpdateScrollRanges();
  // Scrolls so that the top of page PageN (1-based) is 10 pixels below the
  // top of the view, or the given position within the page.
  void SetPosition(int PageN, int Top);
  int GetTopPosition() const;
  TRect PageBounds(int Index) const;

  // The text search: StartSearch sets the page it begins on; FindText goes
  // on from where it stopped, scrolls the match into view and marks it.
  void StartSearch(int FromPage);
  bool FindText();
  // Scrolls the found text (the search state's) on page Index into view and
  // makes that page current; the search goes on from there.
  void ShowFound(int Index);
  int LastFoundPage() const;
  // Forgets the cached drawing of the searched page.
  void ForgetSearchDrawing();

  // Paints Area of the client: background, the current-page frame and the
  // pages that show.
  void DrawPages(QPainter& Painter, const TRect& Area);

 protected:
  void HorzPositionChanged(int Delta) override;
  void VertPositionChanged(int Delta) override;
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void DrawPageItem(QPainter& Painter, Canvas& ACanvas, int Index, const TRect& Bounds);
  void InvalidatePageFrame(int PageNo);
  int HitPage(QPoint ClientPoint) const;

  TfrxPreview& FPreview;
  const bool FIsThumbnail;
  TfrxCustomPreviewPages* FPreviewPages = nullptr;
  TfrxPageList FPageList;
  double FZoom = 1;
  int FPageNo = 1;
  bool FLocked = false;
  bool FRTLLanguage = false;
  bool FDisableUpdate = false;
  bool FDown = false;
  QPoint FLastPoint;
  qint64 FTimeOffset = 0;
  TfrxPageSearch FSearch;
};
