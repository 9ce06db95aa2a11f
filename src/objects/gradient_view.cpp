/*
 * Paints a colour gradient over the object's pixel rectangle, then the frame on top. Draw calls
 * PrepareDraw before reading FX to FY1 and FCanvas, then picks a pattern by Style. The patterns
 * are bands, nested rectangles, ellipses, or lines mirrored about the centre. Every colour comes
 * from Blend, which steps the red, green and blue bytes separately from BeginColor to EndColor.
 */
#include "objects/gradient_view.h"

#include <cmath>

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxGradientStyle>() {
  static const TEnumInfo info{
      {"gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter", "gsHorizCenter"}};
  return info;
}

namespace {

// Number * Numerator / Denominator, rounded half away from zero.
int MulDiv(int Number, int Numerator, int Denominator) {
  // The 64-bit product keeps large sizes from overflowing int. MulDiv(1, 255, 2) is 127.5, which
  // rounds to 128.
  return int(std::lround(double(qint64(Number) * Numerator) / Denominator));
}

// Step Index of Steps from From to To, each channel on its own and cut to
// eight bits.
TColor Blend(TColor From, TColor To, int Index, int Steps) {
  // Only the three low bytes are set, so the top byte of the result is always zero.
  TColor result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int begin = (From >> shift) & 0xFF;
    const int end = (To >> shift) & 0xFF;
    result |= ((begin + MulDiv(Index, end - begin, Steps)) & 0xFF) << shift;
  }
  return result;
}

}  // namespace

const TClassInfo& TfrxGradientView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxGradientView>;
  using G = TfrxGradientView;
  static const TClassInfo info{"TfrxGradientView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxGradientView>(); },
                               {
                                   P::Field("BeginColor", &G::BeginColor).Default(clWhite),
                                   P::Field("EndColor", &G::EndColor).Default(0x808080),
                                   // Written even with its first value.
                                   P::Field("Style", &G::Style),
                                   v::Frame(),
                                   v::Color(),
                               }};
  return info;
}

QString TfrxGradientView::GetDescription() const { return frxResources().Get(QStringLiteral("obGrad")); }

// Blends the stored values as they are. With white and 0x808080, each channel is 255 + round(127 *
// -127 / 255) = 255 - 63 = 192, giving 0xC0C0C0.
TColor TfrxGradientView::Color() const { return Blend(BeginColor, EndColor, 127, 255); }

TColor TfrxGradientView::StepColor(int Index, int Steps) const {
  return Blend(ColorToRGB(BeginColor), ColorToRGB(EndColor), Index, Steps);
}

void TfrxGradientView::FillWith(TColor Color, const TRect& Rect) {
  FCanvas->SetBrush({Color, TBrushStyle::bsSolid});
  FCanvas->FillRect(Rect);
}

void TfrxGradientView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  const int x = FX, y = FY, w = FX1 - FX, h = FY1 - FY;
  switch (Style) {
    case TfrxGradientStyle::gsHorizontal:
      // Band i runs from MulDiv(i, w, 256) to MulDiv(i + 1, w, 256), so neighbouring bands share
      // edges. With w = 512, each band is 2 px wide; with w below 256, some bands have no width.
      for (int i = 0; i < 256; ++i)
        FillWith(StepColor(i, 255), {x + MulDiv(i, w, 256), y, x + MulDiv(i + 1, w, 256), y + h});
      break;
    case TfrxGradientStyle::gsVertical:
      for (int i = 0; i < 256; ++i)
        FillWith(StepColor(i, 255), {x, y + MulDiv(i, h, 256), x + w, y + MulDiv(i + 1, h, 256)});
      break;
    case TfrxGradientStyle::gsElliptic:
      DrawEllipses(x, y, w, h);
      break;
    case TfrxGradientStyle::gsRectangle:
      // Drawn outermost first, each inset on every side by (i + 1)/255 of half the size,
      // truncated. With w = 510, step 0 insets 1 px and step 254 insets 255 px.
      for (int i = 0; i < 256; ++i) {
        const int dx = int((i + 1) * double(w) / 2 / 255);
        const int dy = int((i + 1) * double(h) / 2 / 255);
        FillWith(StepColor(i, 255), {x + dx, y + dy, x + w - dx, y + h - dy});
      }
      break;
    case TfrxGradientStyle::gsVertCenter: {
      // Less than two pixels high: no steps, nothing painted.
      const int n = h / 2;
      // Rows are filled from both edges inward. With h = 10 and n = 5, rows 4 and 5 are filled at
      // steps 4 and 5, so they end in EndColor.
      for (int i = 0; n > 0 && i <= n; ++i) {
        FillWith(StepColor(i, n), {x, y + i, x + w, y + i + 1});
        FillWith(StepColor(i, n), {x, y + h - 1 - i, x + w, y + h - i});
      }
      break;
    }
    case TfrxGradientStyle::gsHorizCenter: {
      const int n = w / 2;
      for (int i = 0; n > 0 && i <= n; ++i) {
        FillWith(StepColor(i, n), {x + i, y, x + i + 1, y + h});
        FillWith(StepColor(i, n), {x + w - 1 - i, y, x + w - i, y + h});
      }
      break;
    }
  }
  DrawFrame();
}

// Shrinking ellipses from beyond the corners to the centre. The outermost
// already covers the whole rectangle, so drawing them cut at its edges gives
// the pixels of drawing them on a bitmap of the rectangle's size.
void TfrxGradientView::DrawEllipses(int X, int Y, int W, int H) {
  if (W <= 0 || H <= 0) return;
  Canvas& canvas = *FCanvas;
  TCanvasPen none;
  none.Style = TPenStyle::psClear;
  canvas.SetPen(none);
  canvas.SaveClip();
  canvas.IntersectClipRect({X, Y, X + W, Y + H});
  // The edges start a quarter of the size beyond each side. With W = 620, dx is 3, so after step
  // 154 left and right both sit at 310, the centre.
  double left = -W / 4.0, top = -H / 4.0, right = W + W / 4.0, bottom = H + H / 4.0;
  const double dx = (W / 4.0 + W / 2.0) / 155;
  const double dy = (H / 4.0 + H / 2.0) / 155;
  for (int i = 0; i <= 155; ++i) {
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
    canvas.SetBrush({StepColor(i, 155), TBrushStyle::bsSolid});
    canvas.Ellipse(X + int(left), Y + int(top), X + int(right), Y + int(bottom));
  }
  // Lifts the clip so that drawing afterwards is not limited to the rectangle.
  canvas.RestoreClip();
}
