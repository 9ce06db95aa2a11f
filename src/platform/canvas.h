#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/brush_style.h"
#include "platform/colors.h"
#include "platform/exception.h"

// A drawing call that cannot be carried out as asked: a bad argument or a
// clip restored more often than it was saved.
class ECanvasError : public Exception {
 public:
  using Exception::Exception;
};

// A rectangle in device pixels whose right and bottom edges are exclusive,
// as every rectangle the drawing code passes around.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  TRect Intersected(const TRect& Other) const {
    return {std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right),
            std::min(Bottom, Other.Bottom)};
  }
  bool operator==(const TRect&) const = default;
};

// Pen styles in the order the frame styles map onto them by ordinal.
// psInsideFrame draws like psSolid, except that a wide pen keeps rectangles
// and ellipses inside their bounds.
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenEndCap { pecRound, pecSquare, pecFlat };

// A pen. A cosmetic pen (Geometric false) of width 0 or 1 is one pixel wide
// and draws its dash style, the pattern running on over the points of one
// call and starting afresh at the next; a wider cosmetic pen draws solid
// with round caps. A geometric pen is Width pixels wide (at least one) with
// the given end caps on every dash; DashPattern, when not empty, is its
// user pattern (on, off, on, off ... in pixels along the line), otherwise
// Style's pattern stretched by the width.
struct TCanvasPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  bool Geometric = false;
  TPenEndCap EndCap = TPenEndCap::pecRound;
  std::vector<int> DashPattern;

  bool operator==(const TCanvasPen&) const = default;
};

// A brush: solid, clear or one of the six hatches (8-pixel patterns
// aligned to the device origin, lines in Color over a transparent ground).
struct TCanvasBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;

  bool operator==(const TCanvasBrush&) const = default;
};

// A font. Height in device pixels: negative for the character height (em
// size), positive for the cell height (ascent plus descent). Style holds
// TFontStyle bits; Escapement is the baseline angle in tenths of a degree,
// counter-clockwise.
struct TCanvasFont {
  QString Name = QStringLiteral("Arial");
  int Height = -13;
  int Style = 0;
  int Charset = 1;
  int Escapement = 0;
  TColor Color = clBlack;

  bool operator==(const TCanvasFont&) const = default;
};

// Size of a text in the current font: cumulative extents (Extents[i] is the
// width of the first i + 1 characters, UTF-16 units), the cell height and
// the ascent (distance from the cell top to the baseline).
struct TTextExtents {
  std::vector<int> Extents;
  int Height = 0;
  int Ascent = 0;

  int Width() const { return Extents.empty() ? 0 : Extents.back(); }
};

// How a text is put out: optional per-character advances (one per UTF-16
// unit, in pixels), optional clip rectangle, right-to-left reading order.
struct TTextOutOptions {
  std::vector<int> Advances;
  std::optional<TRect> ClipRect;
  bool RightToLeft = false;

  bool operator==(const TTextOutOptions&) const = default;
};

// The drawing surface every report object draws on. Device pixels, y down,
// pixel centres at integer coordinates. The public calls are not virtual:
// they check their arguments, keep the drawing state (pen, brush, font, pen
// position, clip) and forward to the protected hooks that a device
// implements.
//
// Colours are RGB values (0x00BBGGRR); system colours must be resolved by
// the caller. A pen, brush or text of colour clNone paints nothing.
// Coordinates lie within +-2^27, as on the design's device: a call with a
// point or rectangle beyond draws nothing, and a clip rectangle beyond is
// cut to that range.
// Patterned cosmetic pens and text paint their gaps and cells in the
// brush colour while the brush is solid, and leave them clear otherwise.
class Canvas {
 public:
  // Coordinates lie within +-CoordinateLimit; calls beyond it draw nothing.
  static constexpr int CoordinateLimit = 1 << 27;

  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas() = default;

  // -- drawing state -------------------------------------------------------
  const TCanvasPen& Pen() const { return FPen; }
  void SetPen(const TCanvasPen& Value) {
    CheckColor(Value.Color, "pen");
    if (Value.Width < 0) Fail(QStringLiteral("Pen width %1 is negative").arg(Value.Width));
    if (!Value.DashPattern.empty()) {
      if (!Value.Geometric) Fail(QStringLiteral("A user dash pattern needs a geometric pen"));
      if (Value.DashPattern.size() % 2 != 0 || Value.DashPattern.size() > 16)
        Fail(QStringLiteral("A dash pattern needs an even number of entries, at most 16"));
      int Total = 0;
      for (int Entry : Value.DashPattern) {
        if (Entry < 0) Fail(QStringLiteral("Dash pattern entry %1 is negative").arg(Entry));
        Total += Entry;
      }
      if (Total == 0) Fail(QStringLiteral("A dash pattern must not be all zero"));
    }
    FPen = Value;
  }
  const TCanvasBrush& Brush() const { return FBrush; }
  void SetBrush(const TCanvasBrush& Value) {
    CheckColor(Value.Color, "brush");
    FBrush = Value;
  }
  const TCanvasFont& Font() const { return FFont; }
  void SetFont(const TCanvasFont& Value) {
    CheckColor(Value.Color, "font");
    if (Value.Name.isEmpty()) Fail(QStringLiteral("Font name is empty"));
    FFont = Value;
  }

  // -- lines and figures ---------------------------------------------------
  QPoint PenPos() const { return FPenPos; }
  void MoveTo(int X, int Y) { FPenPos = QPoint(X, Y); }
  // Draws from the pen position to (X, Y), the end point excluded for a
  // cosmetic pen, and moves the pen position there.
  void LineTo(int X, int Y) {
    const QPoint Points[2] = {FPenPos, QPoint(X, Y)};
    if (InRange(Points)) DoPolyline(Points);
    FPenPos = QPoint(X, Y);
  }
  // Connected lines through Points; the last point excluded as by LineTo.
  void Polyline(std::span<const QPoint> Points) {
    if (Points.size() >= 2 && InRange(Points)) DoPolyline(Points);
  }
  // Closed figure: filled with the brush (alternate rule), outlined with the pen.
  void Polygon(std::span<const QPoint> Points) {
    if (Points.size() >= 2 && InRange(Points)) DoPolygon(Points);
  }
  // Outline with the pen along [X1, X2 - 1] x [Y1, Y2 - 1], inside filled
  // with the brush; with a clear pen the fill covers one pixel less to the
  // right and bottom.
  void Rectangle(int X1, int Y1, int X2, int Y2) {
    const TRect Rect = Normalized(X1, Y1, X2, Y2);
    if (InRange(Rect)) DoRectangle(Rect);
  }
  // Rectangle with corners rounded by ellipses CornerWidth x CornerHeight.
  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight) {
    if (CornerWidth < 0 || CornerHeight < 0)
      Fail(QStringLiteral("Corner size %1 x %2 is negative").arg(CornerWidth).arg(CornerHeight));
    const TRect Rect = Normalized(X1, Y1, X2, Y2);
    if (InRange(Rect) && CornerWidth <= Limit && CornerHeight <= Limit) DoRoundRect(Rect, CornerWidth, CornerHeight);
  }
  // Ellipse inscribed in the rectangle, with Rectangle's pen and brush rules.
  void Ellipse(int X1, int Y1, int X2, int Y2) {
    const TRect Rect = Normalized(X1, Y1, X2, Y2);
    if (InRange(Rect)) DoEllipse(Rect);
  }
  // Fills the rectangle with the brush only; right and bottom exclusive.
  void FillRect(const TRect& Rect) {
    if (!Rect.IsEmpty() && InRange(Rect)) DoFillRect(Rect);
  }

  // -- text ------------------------------------------------------------------
  // Puts Text out with its cell's top-left corner at (X, Y), along the font's
  // escapement, in the font colour.
  void TextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options = {}) {
    if (!Options.Advances.empty() && Options.Advances.size() != static_cast<std::size_t>(Text.size()))
      Fail(QStringLiteral("%1 advances given for a text of %2 characters")
               .arg(Options.Advances.size())
               .arg(Text.size()));
    if (Text.isEmpty() || !InRange(X) || !InRange(Y)) return;
    if (Options.ClipRect && !InRange(*Options.ClipRect)) {
      TTextOutOptions Cut = Options;
      Cut.ClipRect = Cut.ClipRect->Intersected(FullRange());
      DoTextOut(X, Y, Text, Cut);
      return;
    }
    DoTextOut(X, Y, Text, Options);
  }
  TTextExtents TextExtents(const QString& Text) const { return DoTextExtents(Text); }
  QSize TextExtent(const QString& Text) const {
    const TTextExtents E = DoTextExtents(Text);
    return QSize(E.Width(), E.Height);
  }

  // -- images ----------------------------------------------------------------
  // Draws Image scaled into Dest (its alpha blends with the canvas); Smooth
  // asks for filtered (halftone) scaling instead of pixel replication.
  void StretchDraw(const TRect& Dest, const QImage& Image, bool Smooth) {
    if (Image.isNull()) Fail(QStringLiteral("Image to draw is empty"));
    if (!Dest.IsEmpty() && InRange(Dest)) DoStretchDraw(Dest, Image, Smooth);
  }
  // Scales Mask into Dest and paints its dark pixels (grey below 128) in
  // Color; its light pixels leave the canvas unchanged.
  void MaskCopy(const TRect& Dest, const QImage& Mask, TColor Color) {
    if (Mask.isNull()) Fail(QStringLiteral("Mask to copy is empty"));
    CheckColor(Color, "mask");
    if (!Dest.IsEmpty() && InRange(Dest) && Color != clNone) DoMaskCopy(Dest, Mask, Color);
  }

  // -- clipping --------------------------------------------------------------
  void SaveClip() {
    FClipStack.push_back(FClip);
    DoSaveClip();
  }
  // Narrows the clip to the part inside Rect (right and bottom exclusive).
  void IntersectClipRect(const TRect& Rect) {
    const TRect Cut = Rect.Intersected(FullRange());
    FClip = FClip ? FClip->Intersected(Cut) : Cut;
    DoIntersectClipRect(Cut);
  }
  void RestoreClip() {
    if (FClipStack.empty()) Fail(QStringLiteral("Clip restored without a saved clip"));
    FClip = FClipStack.back();
    FClipStack.pop_back();
    DoRestoreClip();
  }
  // The current clip bounds; none when nothing narrows the device surface.
  std::optional<TRect> ClipRect() const { return FClip; }
  // Whether any part of Rect lies inside the clip and on the surface.
  bool RectVisible(const TRect& Rect) const {
    TRect Visible = Rect;
    if (FClip) Visible = Visible.Intersected(*FClip);
    if (const std::optional<TRect> Surface = DoSurfaceBounds()) Visible = Visible.Intersected(*Surface);
    return !Visible.IsEmpty();
  }

  // -- device ----------------------------------------------------------------
  // Pixels per inch of the device (horizontal, vertical).
  QSize PixelsPerInch() const { return DoPixelsPerInch(); }
  bool IsPrinter() const { return FKind == TKind::Printer; }
  bool IsMetafile() const { return FKind == TKind::Metafile; }

 protected:
  enum class TKind { Screen, Printer, Metafile };
  explicit Canvas(TKind Kind) : FKind(Kind) {}

  // Hooks, called with checked arguments and at least two points for the
  // point lists; the current pen, brush and font are those of Pen(), Brush()
  // and Font().
  virtual void DoPolyline(std::span<const QPoint> Points) = 0;
  virtual void DoPolygon(std::span<const QPoint> Points) = 0;
  virtual void DoRectangle(const TRect& Rect) = 0;
  virtual void DoRoundRect(const TRect& Rect, int CornerWidth, int CornerHeight) = 0;
  virtual void DoEllipse(const TRect& Rect) = 0;
  virtual void DoFillRect(const TRect& Rect) = 0;
  virtual void DoTextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options) = 0;
  virtual TTextExtents DoTextExtents(const QString& Text) const = 0;
  virtual void DoStretchDraw(const TRect& Dest, const QImage& Image, bool Smooth) = 0;
  virtual void DoMaskCopy(const TRect& Dest, const QImage& Mask, TColor Color) = 0;
  virtual void DoSaveClip() = 0;
  virtual void DoIntersectClipRect(const TRect& Rect) = 0;
  virtual void DoRestoreClip() = 0;
  virtual std::optional<TRect> DoSurfaceBounds() const = 0;
  virtual QSize DoPixelsPerInch() const = 0;

 private:
  [[noreturn]] static void Fail(const QString& Message) { throw ECanvasError(Message); }
  static void CheckColor(TColor Color, const char* What) {
    if (Color != clNone && (Color & 0xFF000000) != 0)
      Fail(QStringLiteral("The %1 colour %2 is not an RGB value")
               .arg(QLatin1String(What))
               .arg(QString::number(static_cast<unsigned>(Color), 16).toUpper()));
  }
  static constexpr int Limit = CoordinateLimit;
  static bool InRange(int Value) { return Value >= -Limit && Value <= Limit; }
  static bool InRange(const TRect& Rect) {
    return InRange(Rect.Left) && InRange(Rect.Top) && InRange(Rect.Right) && InRange(Rect.Bottom);
  }
  static bool InRange(std::span<const QPoint> Points) {
    return std::all_of(Points.begin(), Points.end(), [](const QPoint& P) { return InRange(P.x()) && InRange(P.y()); });
  }
  static TRect FullRange() { return {-Limit, -Limit, Limit, Limit}; }
  // Figures accept their corners in any order, as the device does.
  static TRect Normalized(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
  }

  const TKind FKind;
  TCanvasPen FPen;
  TCanvasBrush FBrush;
  TCanvasFont FFont;
  QPoint FPenPos;
  std::optional<TRect> FClip;
  std::vector<std::optional<TRect>> FClipStack;
};
