#pragma once

#include <QPainter>
#include <memory>

#include "platform/canvas.h"
#include "platform/painter_font.h"

// A Canvas on an active QPainter (a QImage, a widget or a printer), in the
// painter's coordinates, which should be device pixels or shifted from them
// by whole pixels. The lines, rectangles, hatches and mask copies
// hit the pixels the design's device hits: pixel centres at integer
// coordinates, no antialiasing, cosmetic lines without their end point,
// right and bottom edges of rectangles exclusive. Ellipses and rounded
// corners follow the painter's own aliased rasterisation.
//
// The canvas leaves the painter's state (pen, brush, clip, hints) as it
// found it when it is destroyed.
class TPainterCanvas : public Canvas {
 public:
  // ForPrinter makes IsPrinter() true: the drawing code prints then.
  explicit TPainterCanvas(QPainter& Painter, bool ForPrinter = false);
  ~TPainterCanvas() override;

 protected:
  void DoPolyline(std::span<const QPoint> Points) override;
  void DoPolygon(std::span<const QPoint> Points) override;
  void DoRectangle(const TRect& Rect) override;
  void DoRoundRect(const TRect& Rect, int CornerWidth, int CornerHeight) override;
  void DoEllipse(const TRect& Rect) override;
  void DoFillRect(const TRect& Rect) override;
  void DoTextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options) override;
  TTextExtents DoTextExtents(const QString& Text) const override;
  void DoStretchDraw(const TRect& Dest, const QImage& Image, bool Smooth) override;
  void DoMaskCopy(const TRect& Dest, const QImage& Mask, TColor Color) override;
  void DoSaveClip() override;
  void DoIntersectClipRect(const TRect& Rect) override;
  void DoRestoreClip() override;
  std::optional<TRect> DoSurfaceBounds() const override;
  QSize DoPixelsPerInch() const override;

 private:
  const TPainterFont& QtFont() const;
  void FillPixels(const QRect& Rect, const QColor& Color);
  void FillWithBrush(const QPainterPath& Path);
  void DrawLines(std::span<const QPoint> Points, bool Closed);
  void DrawCosmeticLines(std::span<const QPoint> Points);
  void DrawWideLines(std::span<const QPoint> Points);
  void DrawCurvedFigure(const QPainterPath& Figure);
  QRect Surface() const;
  QRect VisibleArea() const;

  QPainter& FPainter;
  int FClipDepth = 0;
  mutable std::shared_ptr<const TPainterFont> FFace;
};
