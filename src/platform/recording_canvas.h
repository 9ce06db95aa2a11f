#pragma once

#include <QPainter>
#include <functional>
#include <memory>
#include <variant>

#include "platform/canvas.h"

class TPainterCanvas;

// The records of a drawing, one per canvas call. Pen and brush records
// appear when the pen or brush in use changes; a text record carries its
// font, so that a text found while walking the records is complete.
struct TPenRecord {
  TCanvasPen Pen;
};
struct TBrushRecord {
  TCanvasBrush Brush;
};
struct TPolylineRecord {
  std::vector<QPoint> Points;
};
struct TPolygonRecord {
  std::vector<QPoint> Points;
};
struct TRectangleRecord {
  TRect Rect;
};
struct TRoundRectRecord {
  TRect Rect;
  int CornerWidth = 0;
  int CornerHeight = 0;
};
struct TEllipseRecord {
  TRect Rect;
};
struct TFillRectRecord {
  TRect Rect;
};
// Bounds: the area the text covers (its cells, turned by the escapement and
// cut by its clip rectangle), measured on the recording's reference device.
struct TTextRecord {
  QPoint Origin;
  QString Text;
  TCanvasFont Font;
  TTextOutOptions Options;
  TRect Bounds;
};
struct TImageRecord {
  TRect Dest;
  QImage Image;
  bool Smooth = false;
};
struct TMaskRecord {
  TRect Dest;
  QImage Mask;
  TColor Color = clBlack;
};
struct TSaveClipRecord {};
struct TIntersectClipRecord {
  TRect Rect;
};
struct TRestoreClipRecord {};

using TCanvasRecord = std::variant<TPenRecord, TBrushRecord, TPolylineRecord, TPolygonRecord, TRectangleRecord,
                                   TRoundRectRecord, TEllipseRecord, TFillRectRecord, TTextRecord, TImageRecord,
                                   TMaskRecord, TSaveClipRecord, TIntersectClipRecord, TRestoreClipRecord>;

// A canvas that keeps every drawing call as a record (a display list), to be
// replayed onto any canvas at any scale and walked record by record. Text is
// measured on a reference device of the given resolution. Once Finish() is
// called the records are final and further drawing fails.
class TRecordingCanvas : public Canvas {
 public:
  explicit TRecordingCanvas(int PixelsPerInch = 96);
  ~TRecordingCanvas() override;

  void Finish() { FFinished = true; }
  bool Finished() const { return FFinished; }
  const std::vector<TCanvasRecord>& Records() const { return FRecords; }

  // Draws the records onto Target with coordinates, sizes and fonts scaled
  // (rounded to the nearest pixel, halves to even). Records whose area lies
  // outside Target's clip are skipped; ShouldStop, when given, is asked
  // before every record and ends the replay when it answers true. Target's
  // pen, brush, font and clip are as before afterwards.
  void Replay(Canvas& Target, double ScaleX, double ScaleY, const std::function<bool()>& ShouldStop = {}) const;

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
  void Add(TCanvasRecord Record);
  void AddDrawing(TCanvasRecord Record);

  const int FPixelsPerInch;
  QImage FReferenceImage;
  std::unique_ptr<QPainter> FReferencePainter;
  std::unique_ptr<TPainterCanvas> FReference;
  std::vector<TCanvasRecord> FRecords;
  std::optional<TCanvasPen> FRecordedPen;
  std::optional<TCanvasBrush> FRecordedBrush;
  bool FFinished = false;
};
