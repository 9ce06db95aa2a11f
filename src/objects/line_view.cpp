/*
 * Describes a line object to the property system and draws it. Draw first turns a line that is not
 * Diagonal into a vertical or horizontal frame side, prepares the canvas and scale, then draws the
 * line. It then hands each enabled end to DrawArrow, which works out the head from the two end
 * points and draws it filled or as two strokes.
 */
#include "objects/line_view.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "objects/frame_pen_style.h"
#include "platform/property_builder.h"
#include "storage/resources.h"

TfrxCustomLineView::TfrxCustomLineView() { frComponentStyle &= ~csDefaultDiff; }

const TClassInfo& TfrxCustomLineView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxCustomLineView>;
  using L = TfrxCustomLineView;
  static const TClassInfo info{"TfrxCustomLineView",
                               &TfrxStretcheable::StaticClassInfo(),
                               [] { return std::make_unique<TfrxCustomLineView>(); },
                               {
                                   v::StretchMode(),
                                   v::TagStr(),
                                   P::Field("ArrowEnd", &L::ArrowEnd).Default(0),
                                   P::Field("ArrowLength", &L::ArrowLength).Default(20),
                                   P::Field("ArrowSolid", &L::ArrowSolid).Default(0),
                                   P::Field("ArrowStart", &L::ArrowStart).Default(0),
                                   P::Field("ArrowWidth", &L::ArrowWidth).Default(5),
                                   v::Frame(),
                                   P::Field("Diagonal", &L::Diagonal).Default(0),
                               }};
  return info;
}

QString TfrxCustomLineView::GetDescription() const { return frxResources().Get(QStringLiteral("obLine")); }

const TClassInfo& TfrxLineView::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxLineView", &TfrxCustomLineView::StaticClassInfo(), [] { return std::make_unique<TfrxLineView>(); }, {}};
  return info;
}

void TfrxCustomLineView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  // The new size stays in the object. A 3 by 100 line becomes vertical (Width 0, left side) and a
  // 100 by 3 line horizontal; a square one turns vertical because the test is <=.
  if (!Diagonal) {
    if (Width() <= Height()) {
      SetWidth(0);
      Frame().Typ = ftLeft;
    } else {
      SetHeight(0);
      Frame().Typ = ftTop;
    }
  }
  // Runs after the collapse above, so the preparation works from the new size.
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  if (Diagonal) {
    // Returns before the arrow code, so an invisible diagonal line also draws no arrow heads.
    if (Frame().Color() == clNone || Frame().Width() == 0) return;
    // The brush shows in the gaps of a patterned pen.
    ACanvas.SetBrush(Color() == clNone ? TCanvasBrush{clWhite, TBrushStyle::bsClear}
                                       : TCanvasBrush{ColorToRGB(Color()), TBrushStyle::bsSolid});
    TCanvasPen pen;
    pen.Color = ColorToRGB(Frame().Color());
    pen.Style = frxPenStyleOf(Frame().Style());
    ACanvas.SetPen(pen);
    DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
  } else {
    DrawFrame();
  }
  if (ArrowStart) DrawArrow(FX, FY, FX1, FY1);
  if (ArrowEnd) DrawArrow(FX1, FY1, FX, FY);
}

void TfrxCustomLineView::DrawArrow(int TX, int TY, int OX, int OY) {
  // Both sizes scale by FScaleX alone. DrawArrow is called only from Draw after PrepareDraw, and
  // it uses that drawing's canvas and scale.
  const double w = ArrowWidth * FScaleX;
  const double l = ArrowLength * FScaleX;
  const double tx = TX, ty = TY, ox = OX, oy = OY;
  double bx, by, p1x, p1y, p2x, p2y;
  // Ends within 8 of each other horizontally take the branch below, where the slope k would be
  // huge or divide by zero.
  if (std::abs(TX - OX) > 8) {
    // The base is where the line meets the circle of radius l around the
    // tip, on the side of the other end.
    const double k = (ty - oy) / (tx - ox);
    const double m = (tx * oy - ty * ox) / (tx - ox);
    // Putting the line y = kx + m into (x-tx)^2 + (y-ty)^2 = l^2 gives a x^2 + b x + c = 0, and
    // the discriminant is clamped at 0. Example: tip (0,0), other end (100,0), l 20 gives k 0, m
    // 0, b 0, c -400, root 40, bx 20.
    const double a = 1 + k * k;
    const double b = 2 * (k * (m - ty) - tx);
    const double c = tx * tx + ty * ty - l * l + m * m - 2 * ty * m;
    const double root = std::sqrt(std::max(0.0, b * b - 4 * a * c));
    bx = (-b + root) / (2 * a);
    // A root with both ends on one side of it lies behind the tip, so the other root is taken; in
    // the example 0 < 20 < 100 keeps bx at 20.
    if ((tx > bx && ox > bx) || (tx < bx && ox < bx)) bx = (-b - root) / (2 * a);
    by = m + k * bx;
    const double phi = std::atan(k);
    // The wings sit w from the base across the line, since (sin phi, -cos phi) is perpendicular to
    // its direction; the example gives (20, -w) and (20, w).
    p1x = bx + w * std::sin(phi);
    p1y = by - w * std::cos(phi);
    p2x = bx - w * std::sin(phi);
    p2y = by + w * std::cos(phi);
  } else {
    // Almost vertical.
    bx = tx;
    by = ty - l;
    // The base goes l below the tip's y unless that is below both ends' y, and then l above: tip
    // (0,0), other (0,100), l 20 gives -20, smaller than both, so 20.
    if (by < ty && by < oy) by = ty + l;
    p1x = bx - w;
    p1y = by;
    p2x = bx + w;
    p2y = by;
  }
  const QPoint tip(TX, TY);
  const QPoint p1(frxRound(p1x), frxRound(p1y));
  const QPoint p2(frxRound(p2x), frxRound(p2y));
  Canvas& canvas = *FCanvas;
  TCanvasPen pen;
  pen.Color = ColorToRGB(Frame().Color());
  // A solid head is a closed triangle filled in the frame colour with the pen's default width; an
  // open one is the two wings drawn through the tip at the frame's scaled width.
  if (ArrowSolid) {
    canvas.SetPen(pen);
    canvas.SetBrush({pen.Color, TBrushStyle::bsSolid});
    const QPoint head[] = {tip, p1, p2, tip};
    canvas.Polygon(head);
  } else {
    pen.Width = frxRound(Frame().Width() * FScaleX);
    canvas.SetPen(pen);
    const QPoint head[] = {p1, tip, p2};
    canvas.Polyline(head);
  }
}
