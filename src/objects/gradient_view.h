#pragma once

#include <QString>

#include "objects/view.h"

enum class TfrxGradientStyle { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };

template <>
const TEnumInfo& EnumInfoOf<TfrxGradientStyle>();

// A colour gradient from BeginColor to EndColor. Prepared pages keep it by
// its full property set.
class TfrxGradientView : public TfrxView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  TColor BeginColor = clWhite;
  TColor EndColor = 0x808080;
  TfrxGradientStyle Style = TfrxGradientStyle::gsHorizontal;

  // The colour halfway between BeginColor and EndColor, channel by channel.
  // A colour set here is kept but never drawn.
  TColor Color() const override;

  // The gradient over the object's rectangle, then the frame; no fill.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  // Step Index of Steps from BeginColor (0) to EndColor (Steps), channel by
  // channel.
  TColor StepColor(int Index, int Steps) const;
  void FillWith(TColor Color, const TRect& Rect);
  void DrawEllipses(int X, int Y, int W, int H);
};
