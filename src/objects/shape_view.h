#pragma once

#include <QString>

#include "objects/view.h"

enum class TfrxShapeKind { skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2 };

template <>
const TEnumInfo& EnumInfoOf<TfrxShapeKind>();

// A geometric figure outlined in the frame's colour, style and width (the
// frame's sides are not used) and filled with the view's colour and hatch.
// Prepared pages keep it by its own difference text.
class TfrxShapeView : public TfrxView {
 public:
  TfrxShapeView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  // Size of the rounded corners: the corner ellipse measures Curve x 10
  // pixels; 0 lets the size follow the rectangle.
  int Curve = 0;
  TfrxShapeKind Shape = TfrxShapeKind::skRectangle;

  // The view difference, then Shape where it differs from Source's.
  QString Diff(const TfrxComponent* Source) const override;

  // The figure, outlined with the frame's pen and filled with the colour,
  // then hatched in the frame colour; no separate fill or frame. A double
  // frame draws the figure twice, the second time inside the first.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  void DrawShape(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
  // The figure with the current pen and brush.
  void DrawFigure();
};
