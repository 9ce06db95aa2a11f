/*
 * Tells the property system how to read and write frames and their four sides, and keeps the sides
 * in step with the frame. The frame's colour, style and width setters overwrite all four sides, so
 * those three are listed before the side lines. A reader that sets them first and the lines
 * afterwards ends with the per-side values. Assign and operator== go over the frame-wide fields
 * first and then the four lines by index.
 */
#include "objects/frame.h"

#include "platform/property_builder.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxFrameStyle>() {
  // Names listed in the order of the TfrxFrameStyle enumerators.
  static const TEnumInfo info{
      {"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"}};
  return info;
}

namespace {

const TEnumInfo& FrameTypes() {
  // Used with AsSet for Typ, in the ascending order of the ftLeft, ftRight, ftTop and ftBottom bit
  // values.
  static const TEnumInfo info{{"ftLeft", "ftRight", "ftTop", "ftBottom"}};
  return info;
}

}  // namespace

const TClassInfo& TfrxFrameLine::StaticClassInfo() {
  using P = TProperty<TfrxFrameLine>;
  using L = TfrxFrameLine;
  // A side is written only where it differs from its frame. With a frame width of 2, a left line
  // of width 2 is skipped and one of 0.5 is written.
  static const TClassInfo info{
      "TfrxFrameLine",
      nullptr,
      nullptr,
      {
          P::Field("Color", &L::Color).StoredWhen<L>([](const L& l) { return l.Color != l.Frame().Color(); }),
          P::Field("Style", &L::Style).StoredWhen<L>([](const L& l) { return l.Style != l.Frame().Style(); }),
          P::Field("Width", &L::Width).StoredWhen<L>([](const L& l) { return l.Width != l.Frame().Width(); }),
      }};
  return info;
}

// Only the three values are copied; the line keeps the reference to its own frame.
void TfrxFrameLine::Assign(const TfrxFrameLine& Source) {
  Color = Source.Color;
  Style = Source.Style;
  Width = Source.Width;
}

bool TfrxFrameLine::operator==(const TfrxFrameLine& Other) const {
  return Color == Other.Color && Style == Other.Style && Width == Other.Width;
}

TfrxFrame::TfrxFrame() = default;

// ShadowWidth, Typ and Width are written only when they differ from the member defaults of 4, 0
// and 1.
const TClassInfo& TfrxFrame::StaticClassInfo() {
  using P = TProperty<TfrxFrame>;
  using F = TfrxFrame;
  // The frame-wide colour, style and width come before the lines, whose
  // setters they overwrite, so that a reader keeps per-line values.
  static const TClassInfo info{
      "TfrxFrame",
      nullptr,
      [] { return std::make_unique<TfrxFrame>(); },
      {
          P::Accessors("Color", &F::Color, &F::SetColor).Default(0),
          P::Field("DropShadow", &F::DropShadow).Default(0),
          P::Field("ShadowColor", &F::ShadowColor).Default(0),
          P::Field("ShadowWidth", &F::ShadowWidth).StoredWhen<F>([](const F& f) { return f.ShadowWidth != 4; }),
          P::Accessors("Style", &F::Style, &F::SetStyle).Default(0),
          P::Field("Typ", &F::Typ).AsSet(FrameTypes()).StoredWhen<F>([](const F& f) { return f.Typ != 0; }),
          P::Accessors("Width", &F::Width, &F::SetWidth).StoredWhen<F>([](const F& f) { return f.Width() != 1; }),
          P::Accessors("LeftLine", [](const F& f) { return const_cast<TfrxFrameLine*>(&f.FLines[0]); }),
          P::Accessors("TopLine", [](const F& f) { return const_cast<TfrxFrameLine*>(&f.FLines[1]); }),
          P::Accessors("RightLine", [](const F& f) { return const_cast<TfrxFrameLine*>(&f.FLines[2]); }),
          P::Accessors("BottomLine", [](const F& f) { return const_cast<TfrxFrameLine*>(&f.FLines[3]); }),
      }};
  return info;
}

// Any per-side colour set earlier is lost here; the same holds for SetStyle and SetWidth.
void TfrxFrame::SetColor(int Value) {
  FColor = Value;
  for (auto& line : FLines) line.Color = Value;
}

void TfrxFrame::SetStyle(TfrxFrameStyle Value) {
  FStyle = Value;
  for (auto& line : FLines) line.Style = Value;
}

void TfrxFrame::SetWidth(double Value) {
  FWidth = Value;
  for (auto& line : FLines) line.Width = Value;
}

// The fields are written directly, not through the setters, and the lines are copied after them,
// so each side ends with the source's own values.
void TfrxFrame::Assign(const TfrxFrame& Source) {
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  FWidth = Source.FWidth;
  DropShadow = Source.DropShadow;
  ShadowColor = Source.ShadowColor;
  ShadowWidth = Source.ShadowWidth;
  Typ = Source.Typ;
  for (size_t i = 0; i < FLines.size(); ++i) FLines[i].Assign(Source.FLines[i]);
}

// A single side that differs makes two frames unequal, even when their frame-wide values match.
bool TfrxFrame::operator==(const TfrxFrame& Other) const {
  if (FColor != Other.FColor || FStyle != Other.FStyle || FWidth != Other.FWidth || DropShadow != Other.DropShadow ||
      ShadowColor != Other.ShadowColor || ShadowWidth != Other.ShadowWidth || Typ != Other.Typ)
    return false;
  for (size_t i = 0; i < FLines.size(); ++i)
    if (!(FLines[i] == Other.FLines[i])) return false;
  return true;
}
