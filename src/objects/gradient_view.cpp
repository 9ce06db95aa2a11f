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
  return int(std::lround(double(qint64(Number) * Numerator) / Denominator));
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

TColor TfrxGradientView::Color() const {
  TColor result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int begin = (BeginColor >> shift) & 0xFF;
    const int end = (EndColor >> shift) & 0xFF;
    result |= ((begin + MulDiv(127, end - begin, 255)) & 0xFF) << shift;
  }
  return result;
}
