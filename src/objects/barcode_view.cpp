#include "objects/barcode_view.h"

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxBarcodeType>() {
  static const TEnumInfo info{{"bcCode_2_5_interleaved",
                               "bcCode_2_5_industrial",
                               "bcCode_2_5_matrix",
                               "bcCode39",
                               "bcCode39Extended",
                               "bcCode128A",
                               "bcCode128B",
                               "bcCode128C",
                               "bcCode93",
                               "bcCode93Extended",
                               "bcCodeMSI",
                               "bcCodePostNet",
                               "bcCodeCodabar",
                               "bcCodeEAN8",
                               "bcCodeEAN13",
                               "bcCodeUPC_A",
                               "bcCodeUPC_E0",
                               "bcCodeUPC_E1",
                               "bcCodeUPC_Supp2",
                               "bcCodeUPC_Supp5",
                               "bcCodeEAN128A",
                               "bcCodeEAN128B",
                               "bcCodeEAN128C"}};
  return info;
}

namespace {

constexpr int MaxFontSize = 9;

}  // namespace

TfrxBarCodeView::TfrxBarCodeView() {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.SetSize(MaxFontSize);
  SetFont(font);
}

const TClassInfo& TfrxBarCodeView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  using P = TProperty<TfrxBarCodeView>;
  using B = TfrxBarCodeView;
  // BarType, Rotation, Text, WideBarRatio and Zoom are written even with
  // their first values.
  static const TClassInfo info{"TfrxBarCodeView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxBarCodeView>(); },
                               {
                                   P::Field("BarType", &B::BarType),
                                   v::BrushStyle(),
                                   P::Field("CalcCheckSum", &B::CalcCheckSum).Default(0),
                                   v::Color(),
                                   v::Cursor(),
                                   v::Frame(),
                                   v::TagStr(),
                                   v::URL(),
                                   v::DataField(),
                                   v::DataSet(),
                                   v::DataSetName(),
                                   P::Field("Expression", &B::Expression),
                                   P::Field("HAlign", &B::HAlign).Default(0),
                                   P::Field("Rotation", &B::Rotation),
                                   P::Field("ShowText", &B::ShowText).Default(1),
                                   P::Field("Text", &B::Text),
                                   P::Field("WideBarRatio", &B::WideBarRatio),
                                   P::Field("Zoom", &B::Zoom),
                                   c::Font(),
                               }};
  return info;
}

QString TfrxBarCodeView::GetDescription() const { return frxResources().Get(QStringLiteral("obBarC")); }

void TfrxBarCodeView::FontChanged() {
  TfrxView::FontChanged();
  if (Font().Size() > MaxFontSize) Font().SetSize(MaxFontSize);
}
