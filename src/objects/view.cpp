/*
 * Implements the base printable component and the base view. That covers the enum name tables, the
 * shared property entries the concrete views pick from, and the saving and restoring of state
 * around printing. It also builds the difference text that a prepared page stores for a view
 * against a source object. Diff starts from ComponentLevelDiff, adds the view fields and then
 * FrameDiff's frame and per-side attributes, each written through frxAppendDiff. AfterPrint
 * restores whatever BeforePrint last saved, so the two must be called as a pair.
 */
#include "objects/view.h"

#include "objects/align_children.h"
#include "storage/value_text.h"
#include "storage/xml_escape.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxAlign>() {
  // The names are in declaration order, so stored indexes and names map to the same enum values.
  static const TEnumInfo info{{"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxShiftMode>() {
  static const TEnumInfo info{{"smDontShift", "smAlways", "smWhenOverlapped"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxStretchMode>() {
  static const TEnumInfo info{{"smDontStretch", "smActualHeight", "smMaxHeight"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TBrushStyle>() {
  static const TEnumInfo info{
      {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"}};
  return info;
}

// Example: an empty Text with Name Color and Value 255 becomes ` Color="255"`. Value is not
// escaped here; callers escape free text such as TagStr and URL first.
void frxAppendDiff(QString& Text, QStringView Name, const QString& Value) {
  Text += u' ';
  Text += Name;
  Text += QStringLiteral("=\"");
  Text += Value;
  Text += u'"';
}

namespace {

// Booleans in a difference text are "1" or "0".
QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }

// The frame attributes of a difference text. A line's value is compared with
// the frame's when the frame's own value is written (a reader applies that
// to all four lines first), else with the source line's.
QString FrameDiff(const TfrxFrame& Frame, const TfrxFrame& Source) {
  QString s;
  // These three flags also choose, for every side, what that side's line is compared against.
  const bool colorWritten = Frame.Color() != Source.Color();
  const bool styleWritten = Frame.Style() != Source.Style();
  const bool widthWritten = Frame.Width() != Source.Width();
  if (colorWritten) frxAppendDiff(s, u"Frame.Color", QString::number(Frame.Color()));
  if (Frame.DropShadow != Source.DropShadow) frxAppendDiff(s, u"Frame.DropShadow", Flag(Frame.DropShadow));
  if (Frame.ShadowColor != Source.ShadowColor)
    frxAppendDiff(s, u"Frame.ShadowColor", QString::number(Frame.ShadowColor));
  if (Frame.ShadowWidth != Source.ShadowWidth) frxAppendDiff(s, u"Frame.ShadowWidth", FloatToStr(Frame.ShadowWidth));
  if (styleWritten) frxAppendDiff(s, u"Frame.Style", QString::number(int(Frame.Style())));
  if (Frame.Typ != Source.Typ) frxAppendDiff(s, u"Frame.Typ", QString::number(Frame.Typ));
  if (widthWritten) frxAppendDiff(s, u"Frame.Width", FloatToStr(Frame.Width()));

  struct Side {
    const char* Name;
    const TfrxFrameLine& Line;
    const TfrxFrameLine& SourceLine;
  };
  const Side sides[] = {{"Frame.LeftLine.", Frame.LeftLine(), Source.LeftLine()},
                        {"Frame.TopLine.", Frame.TopLine(), Source.TopLine()},
                        {"Frame.RightLine.", Frame.RightLine(), Source.RightLine()},
                        {"Frame.BottomLine.", Frame.BottomLine(), Source.BottomLine()}};
  for (const Side& side : sides) {
    // The side prefix and the attribute name form names such as Frame.LeftLine.Color; sides are
    // written left, top, right, bottom.
    const QString prefix = QLatin1StringView(side.Name);
    const TfrxFrameLine& line = side.Line;
    if (colorWritten ? line.Color != Frame.Color() : line.Color != side.SourceLine.Color)
      frxAppendDiff(s, prefix + QStringLiteral("Color"), QString::number(line.Color));
    if (styleWritten ? line.Style != Frame.Style() : line.Style != side.SourceLine.Style)
      frxAppendDiff(s, prefix + QStringLiteral("Style"), QString::number(int(line.Style)));
    if (widthWritten ? line.Width != Frame.Width() : line.Width != side.SourceLine.Width)
      frxAppendDiff(s, prefix + QStringLiteral("Width"), FloatToStr(line.Width));
  }
  return s;
}

}  // namespace

namespace frx_view_props {
using R = TProperty<TfrxReportComponent>;
using V = TProperty<TfrxView>;
TPropInfo Description() { return R::Field("Description", &TfrxReportComponent::Description); }
TPropInfo OnAfterData() { return R::Field("OnAfterData", &TfrxReportComponent::OnAfterData).AsMethod(); }
TPropInfo OnAfterPrint() { return R::Field("OnAfterPrint", &TfrxReportComponent::OnAfterPrint).AsMethod(); }
TPropInfo OnBeforePrint() { return R::Field("OnBeforePrint", &TfrxReportComponent::OnBeforePrint).AsMethod(); }
TPropInfo OnPreviewClick() { return R::Field("OnPreviewClick", &TfrxReportComponent::OnPreviewClick).AsMethod(); }
TPropInfo OnPreviewDblClick() {
  return R::Field("OnPreviewDblClick", &TfrxReportComponent::OnPreviewDblClick).AsMethod();
}
TPropInfo Align() { return V::Field("Align", &TfrxView::Align).Default(0); }
TPropInfo Printable() { return V::Field("Printable", &TfrxView::Printable).Default(1); }
// ShiftMode defaults to index 1, smAlways, the same as the field's initializer.
TPropInfo ShiftMode() { return V::Field("ShiftMode", &TfrxView::ShiftMode).Default(int(TfrxShiftMode::smAlways)); }
TPropInfo Hint() { return V::Field("Hint", &TfrxView::Hint); }
TPropInfo ShowHint() { return V::Field("ShowHint", &TfrxView::ShowHint).Default(0); }
TPropInfo BrushStyle() { return V::Field("BrushStyle", &TfrxView::BrushStyle).Default(0); }
// Color goes through the virtual accessors, so views that derive their fill read and write it
// through their overrides.
TPropInfo Color() { return V::Accessors("Color", &TfrxView::Color, &TfrxView::SetColor).Default(clNone); }
TPropInfo Cursor() { return V::Field("Cursor", &TfrxView::Cursor).Default(0); }
TPropInfo DataField() { return V::Field("DataField", &TfrxView::DataField); }
TPropInfo DataSet() { return V::Accessors("DataSet", &TfrxView::DataSet, &TfrxView::SetDataSet).AsReference(); }
TPropInfo DataSetName() { return V::Field("DataSetName", &TfrxView::DataSetName); }
TPropInfo Frame() {
  // The getter receives a const view; the const_cast gives a writable pointer so the frame's own
  // properties can be set through it.
  return V::Accessors("Frame", [](const TfrxView& v) { return const_cast<TfrxFrame*>(&v.Frame()); });
}
TPropInfo TagStr() { return V::Field("TagStr", &TfrxView::TagStr); }
TPropInfo URL() { return V::Field("URL", &TfrxView::URL); }
TPropInfo StretchMode() {
  // This entry is typed on TfrxStretcheable, so only stretcheable classes can publish it.
  return TProperty<TfrxStretcheable>::Field("StretchMode", &TfrxStretcheable::StretchMode).Default(0);
}
}  // namespace frx_view_props

// --- TfrxReportComponent ---

const TClassInfo& TfrxReportComponent::StaticClassInfo() {
  // No factory, and Description is its only property.
  static const TClassInfo info{
      "TfrxReportComponent", &TfrxComponent::StaticClassInfo(), nullptr, {frx_view_props::Description()}};
  return info;
}

// Until the first BeforePrint, the saved bounds are all 0.
void TfrxReportComponent::BeforePrint() {
  FSavedLeft = Left();
  FSavedTop = Top();
  FSavedWidth = Width();
  FSavedHeight = Height();
}

void TfrxReportComponent::AfterPrint() { SetBounds(FSavedLeft, FSavedTop, FSavedWidth, FSavedHeight); }

// Example: AbsLeft 50, AbsTop 30, Width 100 and Height 20 give (50, 30, 150, 50).
TfrxRect TfrxReportComponent::GetRealBounds() const {
  const double left = AbsLeft();
  const double top = AbsTop();
  return {left, top, left + Width(), top + Height()};
}

void TfrxReportComponent::AlignChildren() { frxAlignChildViews(*this); }

// --- TfrxView ---

TfrxView::TfrxView() { frComponentStyle |= csDefaultDiff; }

const TClassInfo& TfrxView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  // No factory. This is the list of component and view properties every view publishes.
  static const TClassInfo info{
      "TfrxView",
      &TfrxReportComponent::StaticClassInfo(),
      nullptr,
      {v::Align(), v::Printable(), v::ShiftMode(), c::Left(), c::Top(), c::Width(), c::Height(), c::GroupIndex(),
       c::Restrictions(), c::Visible(), v::OnAfterData(), v::OnAfterPrint(), v::OnBeforePrint(), v::OnPreviewClick(),
       v::OnPreviewDblClick(), v::Hint(), v::ShowHint()}};
  return info;
}

// Both are needed: a field name without a bound data set does not count.
bool TfrxView::IsDataField() const { return DataSet() && !DataField.isEmpty(); }

void TfrxView::BeforePrint() {
  // The base saves the bounds first; the view then saves the two fields the engine fills.
  TfrxReportComponent::BeforePrint();
  FSavedTagStr = TagStr;
  FSavedURL = URL;
}

void TfrxView::AfterPrint() {
  TfrxReportComponent::AfterPrint();
  TagStr = FSavedTagStr;
  URL = FSavedURL;
}

// A null Source gives an empty text, and a Source that is not a view gives only the
// component-level part. Attributes always follow the order written below.
QString TfrxView::Diff(const TfrxComponent* Source) const {
  if (!Source) return {};
  QString s = ComponentLevelDiff(*Source);
  const auto* source = dynamic_cast<const TfrxView*>(Source);
  if (!source) return s;
  if (BrushStyle != source->BrushStyle) frxAppendDiff(s, u"BrushStyle", QString::number(int(BrushStyle)));
  if (Align != source->Align) frxAppendDiff(s, u"Align", QString::number(int(Align)));
  if (Color() != source->Color()) frxAppendDiff(s, u"Color", QString::number(Color()));
  s += FrameDiff(FFrame, source->FFrame);
  if (Cursor != source->Cursor) frxAppendDiff(s, u"Cursor", QString::number(Cursor));
  if (Printable != source->Printable) frxAppendDiff(s, u"Printable", Flag(Printable));
  // TagStr and URL are free text placed inside quotes, so they are escaped.
  if (TagStr != source->TagStr) frxAppendDiff(s, u"TagStr", EscapeAttributeText(TagStr));
  if (URL != source->URL) frxAppendDiff(s, u"URL", EscapeAttributeText(URL));
  return s;
}

// --- TfrxStretcheable ---

const TClassInfo& TfrxStretcheable::StaticClassInfo() {
  // No properties of its own; each concrete stretcheable view publishes StretchMode where it
  // chooses.
  static const TClassInfo info{"TfrxStretcheable", &TfrxView::StaticClassInfo(), nullptr, {}};
  return info;
}
