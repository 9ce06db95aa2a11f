#include "platform/painter_canvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/font.h"

namespace {

QColor ToQColor(TColor Color) { return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

QRect ToQRect(const TRect& Rect) { return QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()); }

bool PenPaints(const TCanvasPen& Pen) { return Pen.Style != TPenStyle::psClear && Pen.Color != clNone; }

bool BrushPaints(const TCanvasBrush& Brush) { return Brush.Style != TBrushStyle::bsClear && Brush.Color != clNone; }

// Gaps of patterned lines and text cells take the colour of a solid brush.
std::optional<QColor> GroundColor(const TCanvasBrush& Brush) {
  if (Brush.Style == TBrushStyle::bsSolid && Brush.Color != clNone) return ToQColor(Brush.Color);
  return std::nullopt;
}

// On and off run lengths, in pixels, of the one-pixel pen styles.
std::vector<int> CosmeticPattern(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash:
      return {18, 6};
    case TPenStyle::psDot:
      return {3, 3};
    case TPenStyle::psDashDot:
      return {9, 6, 3, 6};
    case TPenStyle::psDashDotDot:
      return {9, 3, 3, 3, 3, 3};
    default:
      return {};
  }
}

// Rows of the 8 x 8 hatch patterns, most significant bit leftmost.
std::array<unsigned char, 8> HatchRows(TBrushStyle Style) {
  switch (Style) {
    case TBrushStyle::bsHorizontal:
      return {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00};
    case TBrushStyle::bsVertical:
      return {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
    case TBrushStyle::bsFDiagonal:
      return {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    case TBrushStyle::bsBDiagonal:
      return {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    case TBrushStyle::bsCross:
      return {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08};
    case TBrushStyle::bsDiagCross:
      return {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    default:
      return {};
  }
}

// The brush as Qt paints it; a hatch is an 8-pixel texture repeated from the
// device origin, clear between its lines.
QBrush ToQBrush(const TCanvasBrush& Brush) {
  if (!BrushPaints(Brush)) return Qt::NoBrush;
  if (Brush.Style == TBrushStyle::bsSolid) return ToQColor(Brush.Color);
  QImage Texture(8, 8, QImage::Format_ARGB32_Premultiplied);
  Texture.fill(Qt::transparent);
  const std::array<unsigned char, 8> Rows = HatchRows(Brush.Style);
  const QRgb Ink = ToQColor(Brush.Color).rgba();
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if (Rows[Y] & (0x80 >> X)) Texture.setPixel(X, Y, Ink);
  return QBrush(Texture);
}

// Walks the on-parts of a dash pattern along a path of several pieces,
// carrying the pattern's phase from one piece to the next. An empty pattern
// is one endless dash.
class TDashWalker {
 public:
  explicit TDashWalker(std::vector<int> Pattern) : FPattern(std::move(Pattern)) {
    if (!FPattern.empty()) FRemaining = FPattern[0];
  }
  bool Solid() const { return FPattern.empty(); }
  // Calls OnDash(start, end) for each on-part within [From, To), the
  // pattern continuing from where it stands.
  template <class F>
  void Walk(double From, double To, F&& OnDash) {
    if (Solid()) {
      if (To > From) OnDash(From, To);
      return;
    }
    double Pos = From;
    while (Pos < To) {
      const double End = std::min(To, Pos + FRemaining);
      if (FIndex % 2 == 0) OnDash(Pos, End);
      FRemaining -= End - Pos;
      Pos = End;
      if (FRemaining <= 0) {
        FIndex = (FIndex + 1) % FPattern.size();
        FRemaining = FPattern[FIndex];
      }
    }
  }
  // Advances the pattern by Distance along a line, drawing nothing.
  void Advance(double Distance) {
    if (Solid() || Distance <= 0) return;
    double Period = 0;
    for (int Length : FPattern) Period += Length;
    Walk(0, std::fmod(Distance, Period), [](double, double) {});
  }
  // Advances the pattern by Pixels pixels of a one-pixel line.
  void Skip(qint64 Pixels) {
    if (Solid() || Pixels <= 0) return;
    qint64 Period = 0;
    for (int Length : FPattern) Period += Length;
    for (qint64 I = Pixels % Period; I > 0; --I) NextPixelOn();
  }
  // Whether the next pixel of a one-pixel line is on; advances by one pixel.
  bool NextPixelOn() {
    if (Solid()) return true;
    while (FRemaining <= 0) {
      FIndex = (FIndex + 1) % FPattern.size();
      FRemaining = FPattern[FIndex];
    }
    FRemaining -= 1;
    return FIndex % 2 == 0;
  }

 private:
  std::vector<int> FPattern;
  std::size_t FIndex = 0;
  double FRemaining = 0;
};

// Collects the pixels of a one-pixel line into runs along its major axis so
// that they are filled as rectangles.
class TPixelRuns {
 public:
  template <class F>
  void Add(int X, int Y, bool Horizontal, const QColor& Color, F&& Flush) {
    const int Along = Horizontal ? X : Y;
    const int Across = Horizontal ? Y : X;
    if (FStarted && Color == FColor && Horizontal == FHorizontal && Across == FAcross) {
      if (Along == FHigh + 1 || Along == FLow - 1) {
        FLow = std::min(FLow, Along);
        FHigh = std::max(FHigh, Along);
        return;
      }
    }
    Finish(Flush);
    FHorizontal = Horizontal;
    FAcross = Across;
    FLow = FHigh = Along;
    FColor = Color;
    FStarted = true;
  }
  template <class F>
  void Finish(F&& Flush) {
    if (!FStarted) return;
    const int Length = FHigh - FLow + 1;
    Flush(FHorizontal ? QRect(FLow, FAcross, Length, 1) : QRect(FAcross, FLow, 1, Length), FColor);
    FStarted = false;
  }

 private:
  bool FHorizontal = true;
  int FAcross = 0;
  int FLow = 0;
  int FHigh = 0;
  QColor FColor;
  bool FStarted = false;
};

// The part of the segment from A to B inside Box, as fractions of its
// length (near >= far when it misses the box).
std::pair<double, double> SpanInside(const QPointF& A, const QPointF& B, const QRectF& Box) {
  double Near = 0;
  double Far = 1;
  const double Toward[4] = {A.x() - B.x(), B.x() - A.x(), A.y() - B.y(), B.y() - A.y()};
  const double Room[4] = {A.x() - Box.left(), Box.right() - A.x(), A.y() - Box.top(), Box.bottom() - A.y()};
  for (int I = 0; I < 4; ++I) {
    if (Toward[I] == 0) {
      if (Room[I] < 0) return {1, 0};
    } else if (Toward[I] < 0) {
      Near = std::max(Near, Room[I] / Toward[I]);
    } else {
      Far = std::min(Far, Room[I] / Toward[I]);
    }
  }
  return {Near, Far};
}

}  // namespace

TPainterCanvas::TPainterCanvas(QPainter& Painter, bool ForPrinter)
    : Canvas(ForPrinter ? TKind::Printer : TKind::Screen), FPainter(Painter) {
  if (!FPainter.isActive()) throw ECanvasError(QStringLiteral("The painter of a canvas is not active"));
  FPainter.save();
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  // Hatches line up with the device's pixel grid, whatever the painter's
  // translation.
  FPainter.setBrushOrigin(FPainter.combinedTransform().inverted().map(QPointF(0, 0)));
}

TPainterCanvas::~TPainterCanvas() {
  for (; FClipDepth > 0; --FClipDepth) FPainter.restore();
  FPainter.restore();
}

void TPainterCanvas::FillPixels(const QRect& Rect, const QColor& Color) { FPainter.fillRect(Rect, Color); }

// Paths are built with pixel centres at integer coordinates; Qt's aliased
// fill takes a pixel when its centre, half a pixel further, lies inside.
void TPainterCanvas::FillWithBrush(const QPainterPath& Path) {
  if (!BrushPaints(Brush())) return;
  FPainter.fillPath(Path.translated(0.5, 0.5), ToQBrush(Brush()));
}

void TPainterCanvas::DoPolyline(std::span<const QPoint> Points) { DrawLines(Points, false); }

void TPainterCanvas::DrawLines(std::span<const QPoint> Points, bool Closed) {
  if (!PenPaints(Pen())) return;
  std::vector<QPoint> Path(Points.begin(), Points.end());
  if (Closed && Path.front() != Path.back()) Path.push_back(Path.front());
  if (Pen().Geometric || Pen().Width > 1)
    DrawWideLines(Path);
  else
    DrawCosmeticLines(Path);
}

// One-pixel lines step along the major axis from the start point and stop
// before the end point; the minor coordinate is rounded with halves toward
// the start. The style's pattern runs on over the whole polyline and its
// gaps show a solid brush's colour.
void TPainterCanvas::DrawCosmeticLines(std::span<const QPoint> Points) {
  TDashWalker Dashes(CosmeticPattern(Pen().Style));
  const QColor Ink = ToQColor(Pen().Color);
  const std::optional<QColor> Ground = GroundColor(Brush());
  const QRect Area = VisibleArea();
  TPixelRuns Runs;
  const auto Flush = [this](const QRect& Rect, const QColor& Color) { FillPixels(Rect, Color); };
  for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
    const QPoint A = Points[I];
    const QPoint B = Points[I + 1];
    const qint64 DX = std::abs(qint64(B.x()) - A.x());
    const qint64 DY = std::abs(qint64(B.y()) - A.y());
    const int SX = B.x() >= A.x() ? 1 : -1;
    const int SY = B.y() >= A.y() ? 1 : -1;
    const bool XMajor = DX >= DY;
    const qint64 Steps = std::max(DX, DY);
    // Only the steps whose major coordinate lies in the visible area are
    // drawn; the pattern still runs over the others.
    const qint64 Start = XMajor ? A.x() : A.y();
    const int Sign = XMajor ? SX : SY;
    const qint64 Low = XMajor ? Area.left() : Area.top();
    const qint64 High = XMajor ? Area.right() : Area.bottom();
    const qint64 First = std::max<qint64>(0, Sign > 0 ? Low - Start : Start - High);
    const qint64 Last = std::min<qint64>(Steps - 1, Sign > 0 ? High - Start : Start - Low);
    if (First > Last) {
      Dashes.Skip(Steps);
      continue;
    }
    Dashes.Skip(First);
    for (qint64 Step = First; Step <= Last; ++Step) {
      const qint64 Minor = (2 * Step * std::min(DX, DY) + Steps - 1) / (2 * Steps);
      const int X = static_cast<int>(A.x() + SX * (XMajor ? Step : Minor));
      const int Y = static_cast<int>(A.y() + SY * (XMajor ? Minor : Step));
      const bool On = Dashes.NextPixelOn();
      if (!Area.contains(X, Y)) continue;
      if (On)
        Runs.Add(X, Y, XMajor, Ink, Flush);
      else if (Ground)
        Runs.Add(X, Y, XMajor, *Ground, Flush);
    }
    Dashes.Skip(Steps - 1 - Last);
  }
  Runs.Finish(Flush);
}

// The device surface in the canvas's coordinates, which are the painter's.
QRect TPainterCanvas::Surface() const {
  const QRect Device(0, 0, FPainter.device()->width(), FPainter.device()->height());
  return FPainter.combinedTransform().inverted().mapRect(Device);
}

// The pixels that drawing can reach: the surface, narrowed by the clip.
QRect TPainterCanvas::VisibleArea() const {
  if (!FPainter.hasClipping()) return Surface();
  return Surface() & FPainter.clipBoundingRect().toAlignedRect();
}

// Wide and geometric lines are strokes of the pen's width centred on the
// line, with the pen's caps on every dash. Axis-parallel dashes without
// round caps are exact rectangles: w pixels across, starting w div 2 before
// the line, and along the line the dash itself, lengthened by w div 2
// before and w - w div 2 after it with square caps.
void TPainterCanvas::DrawWideLines(std::span<const QPoint> Points) {
  const int W = std::max(1, Pen().Width);
  const TPenEndCap Cap = Pen().Geometric ? Pen().EndCap : TPenEndCap::pecRound;
  std::vector<int> Pattern = Pen().DashPattern;
  if (Pattern.empty() && Pen().Geometric)
    for (int Length : CosmeticPattern(Pen().Style)) Pattern.push_back(Length * W);
  TDashWalker Dashes(std::move(Pattern));
  const QColor Ink = ToQColor(Pen().Color);
  // Made for the first dash that is no rectangle: frames seldom need one.
  std::optional<QPainterPathStroker> Stroker;
  const auto Stroke = [&](const QPainterPath& Dash) {
    if (!Stroker) {
      Stroker.emplace();
      Stroker->setWidth(W);
      Stroker->setJoinStyle(Qt::RoundJoin);
      Stroker->setCapStyle(Cap == TPenEndCap::pecRound    ? Qt::RoundCap
                           : Cap == TPenEndCap::pecSquare ? Qt::SquareCap
                                                          : Qt::FlatCap);
    }
    return Stroker->createStroke(Dash);
  };
  std::optional<QRectF> Reach;
  QPainterPath Curved;
  for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
    const QPointF A = Points[I];
    const QPointF B = Points[I + 1];
    const double Length = std::hypot(B.x() - A.x(), B.y() - A.y());
    if (Length == 0) continue;
    const QPointF Unit = (B - A) / Length;
    const bool AxisParallel = A.x() == B.x() || A.y() == B.y();
    const auto AxisDash = [&](double Start, double End) {
      const int Before = Cap == TPenEndCap::pecSquare ? W / 2 : 0;
      const int After = Cap == TPenEndCap::pecSquare ? W - W / 2 : 0;
      const int From = static_cast<int>(std::ceil(Start)) - Before;
      const int To = static_cast<int>(std::ceil(End)) + After;
      if (To <= From) return;
      const bool Horizontal = A.y() == B.y();
      const int Sign = (Horizontal ? Unit.x() : Unit.y()) > 0 ? 1 : -1;
      const int Origin = static_cast<int>(Horizontal ? A.x() : A.y());
      const int Low = Sign > 0 ? Origin + From : Origin - To + 1;
      const int Across = static_cast<int>(Horizontal ? A.y() : A.x()) - W / 2;
      FillPixels(Horizontal ? QRect(Low, Across, To - From, W) : QRect(Across, Low, W, To - From), Ink);
    };
    if (Dashes.Solid() && AxisParallel && Cap != TPenEndCap::pecRound) {
      // One rectangle, which the painter's clip cuts to what can be seen.
      AxisDash(0, Length);
      continue;
    }
    // Only the part of the line near the visible area is stroked; the
    // pattern runs on over the rest.
    if (!Reach) Reach = QRectF(VisibleArea()).adjusted(-W - 1, -W - 1, W + 1, W + 1);
    const auto [Near, Far] = SpanInside(A, B, *Reach);
    if (Near >= Far) {
      Dashes.Advance(Length);
      continue;
    }
    // Whole pixels, so that the pattern's phase stays exact; the box's
    // margin keeps the rounding out of sight.
    const double ShownFrom = std::floor(Near * Length);
    const double ShownTo = std::min(Length, std::ceil(Far * Length));
    Dashes.Advance(ShownFrom);
    Dashes.Walk(ShownFrom, ShownTo, [&](double Start, double End) {
      if (AxisParallel && Cap != TPenEndCap::pecRound) {
        AxisDash(Start, End);
        return;
      }
      const QPointF P = A + Unit * Start;
      QPainterPath Dash(P);
      if (End > Start) {
        Dash.lineTo(A + Unit * End);
        Curved.addPath(Stroke(Dash));
      } else if (Cap == TPenEndCap::pecRound) {
        Curved.addEllipse(P, W / 2.0, W / 2.0);
      } else if (Cap == TPenEndCap::pecSquare) {
        Curved.addRect(QRectF(P.x() - W / 2.0, P.y() - W / 2.0, W, W));
      }
    });
    Dashes.Advance(Length - ShownTo);
  }
  if (!Curved.isEmpty()) {
    Curved.setFillRule(Qt::WindingFill);
    FPainter.fillPath(Curved.translated(0.5, 0.5), Ink);
  }
}

void TPainterCanvas::DoPolygon(std::span<const QPoint> Points) {
  QPainterPath Figure;
  Figure.setFillRule(Qt::OddEvenFill);
  Figure.addPolygon(QPolygonF(QPolygon(QList<QPoint>(Points.begin(), Points.end()))));
  Figure.closeSubpath();
  FillWithBrush(Figure);
  DrawLines(Points, true);
}

void TPainterCanvas::DoRectangle(const TRect& Rect) {
  if (!PenPaints(Pen())) {
    if (BrushPaints(Brush()))
      FPainter.fillRect(QRect(Rect.Left, Rect.Top, Rect.Width() - 1, Rect.Height() - 1), ToQBrush(Brush()));
    return;
  }
  if (BrushPaints(Brush())) FPainter.fillRect(ToQRect(Rect), ToQBrush(Brush()));
  const int W = std::max(1, Pen().Width);
  if (W == 1) {
    const QPoint Corners[5] = {{Rect.Left, Rect.Top},
                               {Rect.Right - 1, Rect.Top},
                               {Rect.Right - 1, Rect.Bottom - 1},
                               {Rect.Left, Rect.Bottom - 1},
                               {Rect.Left, Rect.Top}};
    if (Rect.Width() == 1 || Rect.Height() == 1)
      FillPixels(ToQRect(Rect), ToQColor(Pen().Color));
    else
      DrawCosmeticLines(Corners);
    return;
  }
  // A wide outline is four bands centred on the edge pixels, or lying just
  // inside the rectangle for an inside-frame pen; corners are square.
  const bool Inside = Pen().Style == TPenStyle::psInsideFrame;
  const int Left = Inside ? Rect.Left : Rect.Left - W / 2;
  const int Top = Inside ? Rect.Top : Rect.Top - W / 2;
  const int Right = Inside ? Rect.Right : Rect.Right - 1 - W / 2 + W;
  const int Bottom = Inside ? Rect.Bottom : Rect.Bottom - 1 - W / 2 + W;
  const QColor Ink = ToQColor(Pen().Color);
  FillPixels(QRect(Left, Top, Right - Left, W), Ink);
  FillPixels(QRect(Left, Bottom - W, Right - Left, W), Ink);
  FillPixels(QRect(Left, Top, W, Bottom - Top), Ink);
  FillPixels(QRect(Right - W, Top, W, Bottom - Top), Ink);
}

// Ellipses and rounded rectangles: the brush fills the figure through the
// edge pixels' centres, the pen strokes along them.
void TPainterCanvas::DrawCurvedFigure(const QPainterPath& Figure) {
  FillWithBrush(Figure);
  if (!PenPaints(Pen())) return;
  const int W = std::max(1, Pen().Width);
  if (W == 1 && !Pen().Geometric) {
    QPen Line(ToQColor(Pen().Color), 0);
    const std::vector<int> Pattern = CosmeticPattern(Pen().Style);
    if (!Pattern.empty()) Line.setDashPattern(QList<qreal>(Pattern.begin(), Pattern.end()));
    FPainter.save();
    FPainter.setPen(Line);
    FPainter.setBrush(Qt::NoBrush);
    if (const std::optional<QColor> Ground = GroundColor(Brush())) {
      FPainter.setBackgroundMode(Qt::OpaqueMode);
      FPainter.setBackground(*Ground);
    }
    FPainter.drawPath(Figure);
    FPainter.restore();
    return;
  }
  QPainterPathStroker Stroker;
  Stroker.setWidth(W);
  FPainter.fillPath(Stroker.createStroke(Figure).translated(0.5, 0.5), ToQColor(Pen().Color));
}

namespace {
// The figure's outline through the centres of its edge pixels; an
// inside-frame pen draws it half the pen's width further in.
QRectF FigureBox(const TRect& Rect, const TCanvasPen& Pen) {
  QRectF Box(Rect.Left, Rect.Top, Rect.Width() - 1, Rect.Height() - 1);
  if (Pen.Style == TPenStyle::psInsideFrame && Pen.Width > 1) {
    const double Inset = (Pen.Width - 1) / 2.0;
    Box.adjust(Inset, Inset, -Inset, -Inset);
  }
  return Box;
}
}  // namespace

void TPainterCanvas::DoRoundRect(const TRect& Rect, int CornerWidth, int CornerHeight) {
  QPainterPath Figure;
  Figure.addRoundedRect(FigureBox(Rect, Pen()), CornerWidth / 2.0, CornerHeight / 2.0, Qt::AbsoluteSize);
  DrawCurvedFigure(Figure);
}

void TPainterCanvas::DoEllipse(const TRect& Rect) {
  QPainterPath Figure;
  Figure.addEllipse(FigureBox(Rect, Pen()));
  DrawCurvedFigure(Figure);
}

void TPainterCanvas::DoFillRect(const TRect& Rect) {
  if (BrushPaints(Brush())) FPainter.fillRect(ToQRect(Rect), ToQBrush(Brush()));
}

namespace {

constexpr int SymbolCharset = 2;

// Symbol fonts keep their glyphs at U+F020..U+F0FF; a text in the symbol
// character set names them by their low byte.
QString ShownText(const QString& Text, const TCanvasFont& Font, const QFontMetrics& Metrics) {
  if (Font.Charset != SymbolCharset) return Text;
  QString Result = Text;
  for (QChar& C : Result)
    if (C.unicode() >= 0x20 && C.unicode() <= 0xFF && Metrics.inFontUcs4(0xF000 + C.unicode()))
      C = QChar(0xF000 + C.unicode());
  return Result;
}

// The characters (a surrogate pair counting as one) as first and last
// UTF-16 index, in the order they appear from left to right: logical order
// unless the text is read right to left or holds right-to-left letters,
// then the order of the bidirectional layout.
std::vector<std::pair<qsizetype, qsizetype>> VisualOrder(const QString& Text, const QFont& Font, bool RightToLeft) {
  std::vector<std::pair<qsizetype, qsizetype>> Characters;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const qsizetype Last = Text[I].isHighSurrogate() && I + 1 < Text.size() ? I + 1 : I;
    Characters.emplace_back(I, Last);
    I = Last;
  }
  const bool HasRightToLeft = std::any_of(
      Text.begin(), Text.end(), [](QChar C) { return C.direction() == QChar::DirR || C.direction() == QChar::DirAL; });
  if (!RightToLeft && !HasRightToLeft) return Characters;
  QTextLayout Layout(Text, Font);
  QTextOption Option;
  Option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  Layout.setTextOption(Option);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  Line.setLineWidth(1e6);
  Layout.endLayout();
  const auto Left = [&](const std::pair<qsizetype, qsizetype>& C) {
    const int Start = static_cast<int>(C.first);
    const int End = static_cast<int>(C.second + 1);
    return std::min(Line.cursorToX(Start), Line.cursorToX(End));
  };
  std::stable_sort(Characters.begin(), Characters.end(),
                   [&](const auto& A, const auto& B) { return Left(A) < Left(B); });
  return Characters;
}

}  // namespace

// The font of the canvas as Qt draws and measures it, looked up again only
// when the canvas font changes.
const TPainterFont& TPainterCanvas::QtFont() const {
  if (!FFace || !FFace->Fits(Font(), FPainter.device())) FFace = TPainterFont::Of(Font(), FPainter.device());
  return *FFace;
}

namespace {

// The glyphs of a text in the font's own face, one per UTF-16 unit; false
// when a character needs the general path (see TPainterFont::TGlyph).
bool DirectGlyphs(const QString& Text, const TPainterFont& Face, std::vector<const TPainterFont::TGlyph*>& Glyphs) {
  Glyphs.clear();
  Glyphs.reserve(Text.size());
  for (QChar C : Text) {
    const TPainterFont::TGlyph& Glyph = Face.Glyph(C);
    if (!Glyph.Direct) return false;
    Glyphs.push_back(&Glyph);
  }
  return true;
}

}  // namespace

// The text is laid out from the reference point along the escapement, its
// characters side by side from left to right, each taking its advance (the
// advances of a surrogate pair add up). Underline and strike-out run
// unbroken under the whole text, advances included.
void TPainterCanvas::DoTextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options) {
  if (Font().Color == clNone) return;
  const TPainterFont& Face = QtFont();
  const QFontMetrics& Metrics = Face.Metrics();
  const QString Shown = ShownText(Text, Font(), Metrics);
  std::vector<int> Advances = Options.Advances;
  if (Advances.empty()) {
    const std::vector<int> Extents = DoTextExtents(Text).Extents;
    for (std::size_t I = 0; I < Extents.size(); ++I) Advances.push_back(Extents[I] - (I ? Extents[I - 1] : 0));
  }
  int Total = 0;
  for (int Advance : Advances) Total += Advance;
  const int Ascent = Face.Ascent();
  std::vector<const TPainterFont::TGlyph*> Glyphs;
  const bool Direct = !Options.RightToLeft && DirectGlyphs(Shown, Face, Glyphs);
  const int Thickness = std::max(1, Metrics.lineWidth());
  const QRect Underline(0, Ascent + Metrics.underlinePos(), Total, Thickness);
  const QRect StrikeOut(0, Ascent - Metrics.strikeOutPos(), Total, Thickness);
  const std::optional<QColor> Ground = GroundColor(Brush());
  const QRect Cell(std::min(0, Total), 0, std::abs(Total), Face.Height());

  // A clip that takes no pixel away is not set: every new clip costs the
  // raster engine a table as high as the device once a glyph crosses it.
  const bool Upright = Font().Escapement == 0;
  bool Clipping = false;
  if (Options.ClipRect) {
    bool Inside = Direct && Upright;
    const QRect Clip = ToQRect(*Options.ClipRect).translated(-X, -Y);
    int Pos = 0;
    for (std::size_t I = 0; Inside && I < Glyphs.size(); ++I) {
      // A glyph that paints nothing (a space) has an empty box.
      Inside = Glyphs[I]->Ink.isEmpty() || Clip.contains(Glyphs[I]->Ink.translated(Pos, Ascent));
      Pos += Advances[I];
    }
    if (Inside && Ground) Inside = Clip.contains(Cell);
    if (Inside && (Font().Style & fsUnderline)) Inside = Clip.contains(Underline);
    if (Inside && (Font().Style & fsStrikeOut)) Inside = Clip.contains(StrikeOut);
    Clipping = !Inside;
  }
  // An upright run of the face's own glyphs without a clip is drawn in
  // place, changing only the painter's pen; anything else in a saved state
  // turned about the reference point.
  const bool Saved = Clipping || !Upright || !Direct;
  if (Saved) {
    FPainter.save();
    if (Clipping) FPainter.setClipRect(ToQRect(*Options.ClipRect), Qt::IntersectClip);
    FPainter.translate(X, Y);
    if (!Upright) FPainter.rotate(-Font().Escapement / 10.0);
  }
  const QPoint Origin = Saved ? QPoint(0, 0) : QPoint(X, Y);
  if (Ground) FPainter.fillRect(Cell.translated(Origin), *Ground);
  const QColor Ink = ToQColor(Font().Color);
  const QPen& Current = FPainter.pen();
  if (Current.style() != Qt::SolidLine || Current.brush().style() != Qt::SolidPattern || Current.color() != Ink)
    FPainter.setPen(Ink);
  if (Direct && !Glyphs.empty()) {
    // One glyph run at the given advances.
    QList<quint32> Indexes(Glyphs.size());
    QList<QPointF> Positions(Glyphs.size());
    int Pos = 0;
    for (std::size_t I = 0; I < Glyphs.size(); ++I) {
      Indexes[I] = Glyphs[I]->Index;
      Positions[I] = QPointF(Origin.x() + Pos, Origin.y() + Ascent);
      Pos += Advances[I];
    }
    QGlyphRun Run;
    Run.setRawFont(Face.Raw());
    Run.setGlyphIndexes(Indexes);
    Run.setPositions(Positions);
    FPainter.drawGlyphRun(QPointF(0, 0), Run);
  } else {
    QFont Plain = Face.Font();
    Plain.setUnderline(false);
    Plain.setStrikeOut(false);
    FPainter.setFont(Plain);
    int Pos = 0;
    for (const auto& [First, Last] : VisualOrder(Shown, Plain, Options.RightToLeft)) {
      FPainter.drawText(QPoint(Pos, Ascent), Shown.mid(First, Last - First + 1));
      for (qsizetype I = First; I <= Last; ++I) Pos += Advances[I];
    }
  }
  if (Font().Style & fsUnderline) FPainter.fillRect(Underline.translated(Origin), Ink);
  if (Font().Style & fsStrikeOut) FPainter.fillRect(StrikeOut.translated(Origin), Ink);
  if (Saved) FPainter.restore();
}

TTextExtents TPainterCanvas::DoTextExtents(const QString& Text) const {
  const TPainterFont& Face = QtFont();
  const QFontMetrics& Metrics = Face.Metrics();
  const QString Shown = ShownText(Text, Font(), Metrics);
  TTextExtents Result;
  Result.Height = Face.Height();
  Result.Ascent = Face.Ascent();
  Result.Extents.reserve(Shown.size());
  int Sum = 0;
  thread_local std::vector<const TPainterFont::TGlyph*> Glyphs;
  if (DirectGlyphs(Shown, Face, Glyphs)) {
    for (const TPainterFont::TGlyph* Glyph : Glyphs) {
      Sum += Glyph->Advance;
      Result.Extents.push_back(Sum);
    }
    return Result;
  }
  for (qsizetype I = 0; I < Shown.size(); ++I) {
    // A surrogate pair's width counts at its second unit.
    if (Shown[I].isHighSurrogate() && I + 1 < Shown.size()) {
      Result.Extents.push_back(Sum);
      Sum += Metrics.horizontalAdvance(Shown.mid(I++, 2));
    } else {
      Sum += Metrics.horizontalAdvance(Shown[I]);
    }
    Result.Extents.push_back(Sum);
  }
  return Result;
}

// Enlarging with smoothing interpolates; reducing with smoothing averages
// the source pixels that fall on each device pixel.
void TPainterCanvas::DoStretchDraw(const TRect& Dest, const QImage& Image, bool Smooth) {
  const QRect Target = ToQRect(Dest);
  FPainter.save();
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
  if (Smooth && (Target.width() < Image.width() || Target.height() < Image.height()))
    FPainter.drawImage(Target.topLeft(), Image.scaled(Target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  else
    FPainter.drawImage(Target, Image);
  FPainter.restore();
}

void TPainterCanvas::DoMaskCopy(const TRect& Dest, const QImage& Mask, TColor Color) {
  const QImage Grey = Mask.convertToFormat(QImage::Format_Grayscale8);
  QImage Ink(Grey.size(), QImage::Format_ARGB32_Premultiplied);
  Ink.fill(Qt::transparent);
  const QRgb Colour = ToQColor(Color).rgba();
  for (int Y = 0; Y < Grey.height(); ++Y) {
    const uchar* Row = Grey.constScanLine(Y);
    for (int X = 0; X < Grey.width(); ++X)
      if (Row[X] < 128) Ink.setPixel(X, Y, Colour);
  }
  FPainter.save();
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  FPainter.drawImage(ToQRect(Dest), Ink);
  FPainter.restore();
}

void TPainterCanvas::DoSaveClip() {
  FPainter.save();
  ++FClipDepth;
}

void TPainterCanvas::DoIntersectClipRect(const TRect& Rect) {
  FPainter.setClipRect(ToQRect(Rect), FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TPainterCanvas::DoRestoreClip() {
  FPainter.restore();
  --FClipDepth;
}

std::optional<TRect> TPainterCanvas::DoSurfaceBounds() const {
  const QRect Area = Surface();
  return TRect{Area.left(), Area.top(), Area.left() + Area.width(), Area.top() + Area.height()};
}

QSize TPainterCanvas::DoPixelsPerInch() const {
  const QPaintDevice* Device = FPainter.device();
  return QSize(Device->logicalDpiX(), Device->logicalDpiY());
}
