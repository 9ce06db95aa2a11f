#include "objects/check_box_view.h"

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxCheckStyle>() {
  static const TEnumInfo info{{"csCross", "csCheck", "csLineCross", "csPlus"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxUncheckStyle>() {
  static const TEnumInfo info{{"usEmpty", "usCross", "usLineCross", "usMinus"}};
  return info;
}

TfrxCheckBoxView::TfrxCheckBoxView() {
  SetWidth(5 * fr01cm);
  SetHeight(5 * fr01cm);
}

const TClassInfo& TfrxCheckBoxView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxCheckBoxView>;
  using C = TfrxCheckBoxView;
  static const TClassInfo info{"TfrxCheckBoxView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxCheckBoxView>(); },
                               {
                                   v::BrushStyle(),
                                   P::Field("CheckColor", &C::CheckColor).Default(clBlack),
                                   P::Field("Checked", &C::Checked).Default(1),
                                   P::Field("CheckStyle", &C::CheckStyle).Default(0),
                                   v::Color(),
                                   v::Cursor(),
                                   v::DataField(),
                                   v::DataSet(),
                                   v::DataSetName(),
                                   P::Field("Expression", &C::Expression),
                                   v::Frame(),
                                   v::TagStr(),
                                   P::Field("UncheckStyle", &C::UncheckStyle).Default(0),
                                   v::URL(),
                               }};
  return info;
}

QString TfrxCheckBoxView::GetDescription() const { return frxResources().Get(QStringLiteral("obChBox")); }
