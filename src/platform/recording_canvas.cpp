/*
 * Records drawing calls as a list of typed records and later replays them onto another canvas at a
 * scale. Each Do override appends a record through Add. Figures and text go through AddDrawing,
 * which first writes pen and brush records, but only when they changed, so a replay sets the
 * target's state in the recorded order. Text is measured on a 1x1 reference image painted at the
 * recording's resolution, which gives each text record its rotated bounds. Replay scales
 * coordinates with TScaler, skips records whose area does not show, and leaves the target's pen,
 * brush, font and clip restored by TReplayGuard.
 */
#include "platform/recording_canvas.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/painter_canvas.h"

namespace {

// Round to nearest, halves to the even neighbour; values past the device's
// coordinate range stay just past it, where the canvas refuses them.
int RoundEven(double Value) { return static_cast<int>(std::nearbyint(std::clamp(Value, -2e9, 2e9))); }

// Merges the lambdas passed to std::visit into one callable that has an operator() for each record
// type.
template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
// Lets TOverloaded{...} deduce the lambda types from its arguments.
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

// Gives the half-open pixel box of the points: the single point (3,4) gives {3,4,4,5}. The list
// must not be empty, because front() is read first.
TRect BoundsOf(const std::vector<QPoint>& Points) {
  TRect Result{Points.front().x(), Points.front().y(), Points.front().x() + 1, Points.front().y() + 1};
  for (const QPoint& P : Points)
    Result = {std::min(Result.Left, P.x()), std::min(Result.Top, P.y()), std::max(Result.Right, P.x() + 1),
              std::max(Result.Bottom, P.y() + 1)};
  return Result;
}

// Grows a rectangle by By pixels on every side; Replay uses it to widen a figure's test area by
// the pen's reach.
TRect Inflated(const TRect& Rect, int By) { return {Rect.Left - By, Rect.Top - By, Rect.Right + By, Rect.Bottom + By}; }

// Maps recorded coordinates and sizes to the target's.
class TScaler {
 public:
  TScaler(double ScaleX, double ScaleY) : FX(ScaleX), FY(ScaleY) {}

  // At scale 0.5, 3 gives 1.5, which rounds to 2, and 5 gives 2.5, which also rounds to 2, the
  // even neighbour.
  int X(int Value) const { return RoundEven(Value * FX); }
  int Y(int Value) const { return RoundEven(Value * FY); }
  QPoint Point(const QPoint& P) const { return QPoint(X(P.x()), Y(P.y())); }
  std::vector<QPoint> Points(const std::vector<QPoint>& Source) const {
    std::vector<QPoint> Result;
    Result.reserve(Source.size());
    for (const QPoint& P : Source) Result.push_back(Point(P));
    return Result;
  }
  TRect Rect(const TRect& R) const { return {X(R.Left), Y(R.Top), X(R.Right), Y(R.Bottom)}; }

  // A one-pixel cosmetic pen stays one pixel wide, as on any device.
  TCanvasPen Pen(TCanvasPen P) const {
    // A geometric pen or one wider than 1 scales, but never below 1. A cosmetic pen of width 0 or
    // 1 keeps its width. Dash entries scale too, and when they all round to 0 the pattern is
    // cleared.
    if (P.Geometric || P.Width > 1) P.Width = std::max(1, X(P.Width));
    int Total = 0;
    for (int& Entry : P.DashPattern) Total += (Entry = X(Entry));
    if (Total == 0) P.DashPattern.clear();
    return P;
  }
  TCanvasFont Font(TCanvasFont F) const {
    const int Height = Y(F.Height);
    // A height that rounds to 0 becomes 1 or -1 with the original sign. For example, -1 at scale
    // 0.4 gives -0.4, which rounds to 0, so -1 is used.
    F.Height = Height != 0 ? Height : (F.Height < 0 ? -1 : 1);
    return F;
  }
  // Advances are scaled as running sums so that rounding does not drift.
  TTextOutOptions Options(const TTextOutOptions& Source) const {
    TTextOutOptions Result = Source;
    if (Source.ClipRect) Result.ClipRect = Rect(*Source.ClipRect);
    int Sum = 0;
    int Previous = 0;
    // With advances 3,3,3 at scale 0.5, the sums 3,6,9 map to 2,3,4 and give advances 2,1,1. These
    // add up to the scaled total 4, whereas scaling each advance alone would give 2,2,2, adding up
    // to 6.
    for (std::size_t I = 0; I < Source.Advances.size(); ++I) {
      Sum += Source.Advances[I];
      const int Scaled = X(Sum);
      Result.Advances[I] = Scaled - Previous;
      Previous = Scaled;
    }
    return Result;
  }

 private:
  double FX;
  double FY;
};

// Keeps a replay's target as it was: restores its pen, brush, font and
// clip, also when a replay ends early or fails.
class TReplayGuard {
 public:
  explicit TReplayGuard(Canvas& Target)
      : FTarget(Target), FPen(Target.Pen()), FBrush(Target.Brush()), FFont(Target.Font()) {
    FTarget.SaveClip();
  }
  ~TReplayGuard() {
    // Restores Saved + 1 clips: each save that a record left open, then the one taken in the
    // constructor.
    for (; Saved >= 0; --Saved) FTarget.RestoreClip();
    FTarget.SetPen(FPen);
    FTarget.SetBrush(FBrush);
    FTarget.SetFont(FFont);
  }
  TReplayGuard(const TReplayGuard&) = delete;
  TReplayGuard& operator=(const TReplayGuard&) = delete;

  int Saved = 0;  // clips saved by the records and not yet restored

 private:
  Canvas& FTarget;
  const TCanvasPen FPen;
  const TCanvasBrush FBrush;
  const TCanvasFont FFont;
};

}  // namespace

TRecordingCanvas::TRecordingCanvas(int PixelsPerInch)
    : Canvas(TKind::Metafile), FPixelsPerInch(PixelsPerInch), FReferenceImage(1, 1, QImage::Format_RGB32) {
  // A resolution of zero or below throws before the reference image is set up.
  if (PixelsPerInch <= 0)
    throw ECanvasError(QStringLiteral("Resolution %1 of a recording is not positive").arg(PixelsPerInch));
  // At 600 per inch this gives 600 / 0.0254 = 23622.05, rounded to 23622 dots per metre.
  const int DotsPerMeter = RoundEven(PixelsPerInch / 0.0254);
  FReferenceImage.setDotsPerMeterX(DotsPerMeter);
  FReferenceImage.setDotsPerMeterY(DotsPerMeter);
  FReferencePainter = std::make_unique<QPainter>(&FReferenceImage);
  FReference = std::make_unique<TPainterCanvas>(*FReferencePainter);
}

TRecordingCanvas::~TRecordingCanvas() = default;

void TRecordingCanvas::Add(TCanvasRecord Record) {
  // Once FFinished is set, every call that would record anything throws here.
  if (FFinished) throw ECanvasError(QStringLiteral("The recording is finished; nothing more can be drawn on it"));
  FRecords.push_back(std::move(Record));
}

// Drawing records follow the pen and brush they are drawn with.
void TRecordingCanvas::AddDrawing(TCanvasRecord Record) {
  // Compares against the last recorded pen, so a run of figures drawn with one pen gets a single
  // pen record before the first figure.
  if (FRecordedPen != Pen()) {
    Add(TPenRecord{Pen()});
    FRecordedPen = Pen();
  }
  if (FRecordedBrush != Brush()) {
    Add(TBrushRecord{Brush()});
    FRecordedBrush = Brush();
  }
  Add(std::move(Record));
}

void TRecordingCanvas::DoPolyline(std::span<const QPoint> Points) {
  AddDrawing(TPolylineRecord{{Points.begin(), Points.end()}});
}

void TRecordingCanvas::DoPolygon(std::span<const QPoint> Points) {
  AddDrawing(TPolygonRecord{{Points.begin(), Points.end()}});
}

void TRecordingCanvas::DoRectangle(const TRect& Rect) { AddDrawing(TRectangleRecord{Rect}); }

void TRecordingCanvas::DoRoundRect(const TRect& Rect, int CornerWidth, int CornerHeight) {
  AddDrawing(TRoundRectRecord{Rect, CornerWidth, CornerHeight});
}

void TRecordingCanvas::DoEllipse(const TRect& Rect) { AddDrawing(TEllipseRecord{Rect}); }

void TRecordingCanvas::DoFillRect(const TRect& Rect) { AddDrawing(TFillRectRecord{Rect}); }

void TRecordingCanvas::DoTextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options) {
  // The width is the measured text width, or the sum of the per-glyph advances when these are
  // given. A negative sum puts the box to the left of X.
  const TTextExtents Extents = DoTextExtents(Text);
  int Width = Extents.Width();
  if (!Options.Advances.empty()) {
    Width = 0;
    for (int Advance : Options.Advances) Width += Advance;
  }
  const int Height = Extents.Height;
  QTransform Turn;
  Turn.translate(X, Y);
  // Escapement is divided by ten into degrees and negated for rotate: 900 turns the box by -90
  // degrees about (X, Y).
  Turn.rotate(-Font().Escapement / 10.0);
  // mapRect returns the axis-aligned box around the turned cells, so the bounds of rotated text
  // enclose all of it.
  const QRect Cells = Turn.mapRect(QRect(std::min(0, Width), 0, std::abs(Width), Height));
  // The right and bottom edges become left plus width and top plus height, making them exclusive.
  TRect Bounds{Cells.left(), Cells.top(), Cells.left() + Cells.width(), Cells.top() + Cells.height()};
  if (Options.ClipRect) Bounds = Bounds.Intersected(*Options.ClipRect);
  AddDrawing(TTextRecord{QPoint(X, Y), Text, Font(), Options, Bounds});
}

TTextExtents TRecordingCanvas::DoTextExtents(const QString& Text) const {
  // The reference canvas does not follow this canvas's font, so the font is set on it before each
  // measurement.
  FReference->SetFont(Font());
  return FReference->TextExtents(Text);
}

void TRecordingCanvas::DoStretchDraw(const TRect& Dest, const QImage& Image, bool Smooth) {
  // Images and masks go through Add, not AddDrawing, so no pen or brush record is written before
  // them.
  Add(TImageRecord{Dest, Image, Smooth});
}

void TRecordingCanvas::DoMaskCopy(const TRect& Dest, const QImage& Mask, TColor Color) {
  Add(TMaskRecord{Dest, Mask, Color});
}

void TRecordingCanvas::DoSaveClip() { Add(TSaveClipRecord{}); }

void TRecordingCanvas::DoIntersectClipRect(const TRect& Rect) { Add(TIntersectClipRecord{Rect}); }

void TRecordingCanvas::DoRestoreClip() { Add(TRestoreClipRecord{}); }

// A recording reports no surface bounds.
std::optional<TRect> TRecordingCanvas::DoSurfaceBounds() const { return std::nullopt; }

// The same resolution is reported on both axes.
QSize TRecordingCanvas::DoPixelsPerInch() const { return QSize(FPixelsPerInch, FPixelsPerInch); }

void TRecordingCanvas::Replay(Canvas& Target, double ScaleX, double ScaleY,
                              const std::function<bool()>& ShouldStop) const {
  // The test is written as !(x > 0), so a NaN scale is refused as well as zero and negative ones.
  if (!(ScaleX > 0) || !(ScaleY > 0))
    throw ECanvasError(QStringLiteral("Replay scale %1 x %2 is not positive").arg(ScaleX).arg(ScaleY));
  const TScaler Scale(ScaleX, ScaleY);
  TReplayGuard Guard(Target);
  // Stays 1 for figures recorded before any pen record. Pen records update it with their unscaled
  // width, because test areas are in recorded coordinates.
  int PenReach = 1;  // how far the recorded pen reaches beyond a figure
  // Draws a record only when its area, scaled, shows on the target.
  const auto Visible = [&](const TRect& Area) { return Target.RectVisible(Scale.Rect(Area)); };
  for (const TCanvasRecord& Record : FRecords) {
    // ShouldStop is polled before each record; breaking out still lets the guard restore the
    // target.
    if (ShouldStop && ShouldStop()) break;
    std::visit(TOverloaded{
                   [&](const TPenRecord& R) {
                     Target.SetPen(Scale.Pen(R.Pen));
                     PenReach = std::max(1, R.Pen.Width);
                   },
                   [&](const TBrushRecord& R) { Target.SetBrush(R.Brush); },
                   [&](const TPolylineRecord& R) {
                     if (Visible(Inflated(BoundsOf(R.Points), PenReach))) Target.Polyline(Scale.Points(R.Points));
                   },
                   [&](const TPolygonRecord& R) {
                     if (Visible(Inflated(BoundsOf(R.Points), PenReach))) Target.Polygon(Scale.Points(R.Points));
                   },
                   [&](const TRectangleRecord& R) {
                     const TRect To = Scale.Rect(R.Rect);
                     // The unscaled rectangle is inflated, and Visible scales it for the test.
                     if (Visible(Inflated(R.Rect, PenReach))) Target.Rectangle(To.Left, To.Top, To.Right, To.Bottom);
                   },
                   [&](const TRoundRectRecord& R) {
                     const TRect To = Scale.Rect(R.Rect);
                     if (Visible(Inflated(R.Rect, PenReach)))
                       Target.RoundRect(To.Left, To.Top, To.Right, To.Bottom, Scale.X(R.CornerWidth),
                                        Scale.Y(R.CornerHeight));
                   },
                   [&](const TEllipseRecord& R) {
                     const TRect To = Scale.Rect(R.Rect);
                     if (Visible(Inflated(R.Rect, PenReach))) Target.Ellipse(To.Left, To.Top, To.Right, To.Bottom);
                   },
                   [&](const TFillRectRecord& R) {
                     // Fills are tested on their bare rectangle, without the pen's reach.
                     if (Visible(R.Rect)) Target.FillRect(Scale.Rect(R.Rect));
                   },
                   [&](const TTextRecord& R) {
                     // Glyphs may reach past their cells (italic overhang, another
                     // device's metrics): a margin of half the font's height.
                     if (!Visible(Inflated(R.Bounds, std::abs(R.Font.Height) / 2 + 1))) return;
                     Target.SetFont(Scale.Font(R.Font));
                     const QPoint At = Scale.Point(R.Origin);
                     // The font stays set on the target until the guard restores it; each text
                     // record sets its own.
                     Target.TextOut(At.x(), At.y(), R.Text, Scale.Options(R.Options));
                   },
                   [&](const TImageRecord& R) {
                     // Images and masks are tested by their destination alone.
                     if (Visible(R.Dest)) Target.StretchDraw(Scale.Rect(R.Dest), R.Image, R.Smooth);
                   },
                   [&](const TMaskRecord& R) {
                     if (Visible(R.Dest)) Target.MaskCopy(Scale.Rect(R.Dest), R.Mask, R.Color);
                   },
                   [&](const TSaveClipRecord&) {
                     Target.SaveClip();
                     // Counting the saves lets the guard undo any that the records never restore.
                     ++Guard.Saved;
                   },
                   [&](const TIntersectClipRecord& R) { Target.IntersectClipRect(Scale.Rect(R.Rect)); },
                   [&](const TRestoreClipRecord&) {
                     Target.RestoreClip();
                     --Guard.Saved;
                   },
               },
               Record);
  }
}
