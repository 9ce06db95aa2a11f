#include "objects/shape_view.h"

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxShapeKind>() {
  static const TEnumInfo info{
      {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond", "skDiagonal1", "skDiagonal2"}};
  return info;
}

TfrxShapeView::TfrxShapeView() { frComponentStyle &= ~csDefaultDiff; }

const TClassInfo& TfrxShapeView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxShapeView>;
  using S = TfrxShapeView;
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

QString TfrxShapeView::Diff(const TfrxComponent* Source) const {
  QString s = TfrxView::Diff(Source);
  const auto* source = dynamic_cast<const TfrxShapeView*>(Source);
  if (source && Shape != source->Shape) frxAppendDiff(s, u"Shape", QString::number(int(Shape)));
  return s;
}
