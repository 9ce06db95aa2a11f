#include "objects/line_view.h"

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
