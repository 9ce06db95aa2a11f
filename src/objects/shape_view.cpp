/*
 * Registers the shape view's enum names and property table, writes its difference text and draws
 * it. Draw either draws the figure once, or, for a double frame, draws it twice through a scope
 * object. That object switches the frame to solid, shrinks the bounds for the second pass and
 * restores bounds and double style on exit. DrawShape sets pen and brush from the frame and the
 * fill, then calls DrawFigure, which reads the device rectangle that PrepareDraw filled in.
 */
#include "objects/shape_view.h"

#include <QPoint>
#include <algorithm>

#include "objects/frame_pen_style.h"
#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxShapeKind>() {
  // The names follow the enum's declaration order, so a stored index and its name map to the same
  // TfrxShapeKind value.
  static const TEnumInfo info{
      {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond", "skDiagonal1", "skDiagonal2"}};
  return info;
}

// Removes the csDefaultDiff style that the TfrxView constructor sets.
TfrxShapeView::TfrxShapeView() { frComponentStyle &= ~csDefaultDiff; }

const TClassInfo& TfrxShapeView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxShapeView>;
  using S = TfrxShapeView;
  // Curve and Shape both default to 0, which is skRectangle for Shape and a size that follows the
  // rectangle for Curve.
  static const TClassInfo info{"TfrxShapeView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxShapeView>(); },
                               {
                                   v::BrushStyle(),
                                   v::Color(),
                                   v::Cursor(),
                                   P::Field("Curve", &S::Curve).Default(0),
                                   v::Frame(),
                                   P::Field("Shape", &S::Shape).Default(0),
                                   v::TagStr(),
                                   v::URL(),
                               }};
  return info;
}

QString TfrxShapeView::GetDescription() const { return frxResources().Get(QStringLiteral("obShape")); }

// A Source of another class adds nothing beyond the view difference; Shape is written as its enum
// index.
QString TfrxShapeView::Diff(const TfrxComponent* Source) const {
  QString s = TfrxView::Diff(Source);
  const auto* source = dynamic_cast<const TfrxShapeView*>(Source);
  if (source && Shape != source->Shape) frxAppendDiff(s, u"Shape", QString::number(int(Shape)));
  return s;
}

namespace {

// Restores the geometry and the double frame style of a shape that is drawn
// a second time inside itself, also when drawing fails.
class TDoubleFrameScope {
 public:
  // Bounds are captured before the first drawing so that the destructor can put them back. Solid
  // style makes each pass draw a single line of the frame width.
  explicit TDoubleFrameScope(TfrxShapeView& View)
      : FView(View), FLeft(View.Left()), FTop(View.Top()), FWidth(View.Width()), FHeight(View.Height()) {
    FView.Frame().SetStyle(TfrxFrameStyle::fsSolid);
  }
  // Sets fsDouble back unconditionally; Draw builds the scope only after it has checked that the
  // style is double.
  ~TDoubleFrameScope() {
    FView.SetBounds(FLeft, FTop, FWidth, FHeight);
    FView.Frame().SetStyle(TfrxFrameStyle::fsDouble);
  }
  TDoubleFrameScope(const TDoubleFrameScope&) = delete;
  TDoubleFrameScope& operator=(const TDoubleFrameScope&) = delete;

  // Moves the shape inside the first drawing by multiples of the frame width.
  void Shrink(TfrxShapeKind Shape) {
    const double w = FView.Frame().Width();
    switch (Shape) {
      case TfrxShapeKind::skTriangle:
        FView.SetBounds(FLeft, FTop + 4 * w, FWidth - 8 * w, FHeight - 6 * w);
        break;
      case TfrxShapeKind::skDiamond:
        FView.SetBounds(FLeft, FTop + 3 * w, FWidth, FHeight - 6 * w);
        break;
      case TfrxShapeKind::skDiagonal1:
      case TfrxShapeKind::skDiagonal2:
        // Diagonals only move right by 2w and keep their size, so the second line runs parallel to
        // the first.
        FView.SetBounds(FLeft + 2 * w, FTop, FWidth, FHeight);
        break;
      default:
        FView.SetBounds(FLeft + 2 * w, FTop + 2 * w, FWidth - 4 * w, FHeight - 4 * w);
        break;
    }
  }

 private:
  TfrxShapeView& FView;
  const double FLeft, FTop, FWidth, FHeight;
};

}  // namespace

void TfrxShapeView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  if (Frame().Style() != TfrxFrameStyle::fsDouble) {
    DrawShape(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
    return;
  }
  // The scope is declared before the first DrawShape so that bounds and style are restored even if
  // a drawing call throws.
  TDoubleFrameScope scope(*this);
  DrawShape(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  scope.Shrink(Shape);
  DrawShape(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
}

void TfrxShapeView::DrawShape(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  const TColor frameColor = ColorToRGB(Frame().Color());
  TCanvasPen pen;
  pen.Color = frameColor;
  pen.Width = FFrameWidth;
  // A frame colour of clNone gives a clear pen, so the figure has no outline; otherwise the frame
  // style is mapped to a pen style.
  pen.Style = frameColor == clNone ? TPenStyle::psClear : frxPenStyleOf(Frame().Style());
  ACanvas.SetPen(pen);
  const TCanvasBrush clear{clWhite, TBrushStyle::bsClear};
  const TCanvasBrush fill{ColorToRGB(Color()), TBrushStyle::bsSolid};
  // With a solid BrushStyle the figure is drawn once: filled with the colour, or with a clear
  // brush when there is no colour.
  if (BrushStyle == TBrushStyle::bsSolid) {
    ACanvas.SetBrush(Color() == clNone ? clear : fill);
    DrawFigure();
    return;
  }
  // Hatch lines in the frame colour over the fill.
  if (Color() != clNone) {
    ACanvas.SetBrush(fill);
    DrawFigure();
  }
  ACanvas.SetBrush({frameColor, BrushStyle});
  DrawFigure();
}

void TfrxShapeView::DrawFigure() {
  Canvas& canvas = *FCanvas;
  switch (Shape) {
    case TfrxShapeKind::skRectangle:
      canvas.Rectangle(FX, FY, FX1 + 1, FY1 + 1);
      break;
    case TfrxShapeKind::skRoundRectangle: {
      // Example: Curve 0 with FDX 200 and FDY 80 gives r = 20; Curve 3 at FScaleX 2 gives r = 60.
      const int r = Curve == 0 ? std::min(FDX, FDY) / 4 : frxRound(Curve * FScaleX * 10);
      canvas.RoundRect(FX, FY, FX1 + 1, FY1 + 1, r, r);
      break;
    }
    case TfrxShapeKind::skEllipse:
      canvas.Ellipse(FX, FY, FX1 + 1, FY1 + 1);
      break;
    case TfrxShapeKind::skTriangle: {
      // Base along the bottom edge, apex at the top middle.
      const QPoint points[] = {{FX1, FY1}, {FX, FY1}, {FX + FDX / 2, FY}};
      canvas.Polygon(points);
      break;
    }
    case TfrxShapeKind::skDiamond: {
      const QPoint points[] = {{FX + FDX / 2, FY}, {FX1, FY + FDY / 2}, {FX + FDX / 2, FY1}, {FX, FY + FDY / 2}};
      canvas.Polygon(points);
      break;
    }
    case TfrxShapeKind::skDiagonal1:
      // skDiagonal1 runs bottom-left to top-right and skDiagonal2 runs top-left to bottom-right,
      // each FFrameWidth pixels thick.
      DrawThickLine(FX, FY1, FX1, FY, FFrameWidth);
      break;
    case TfrxShapeKind::skDiagonal2:
      DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
      break;
  }
}
