/*
 * Registers TFont with the persistence system: the names of its enumerations and style bits, and a
 * property table whose every setter also fires the font's change notification. It also converts
 * between Size in points and Height in pixels, and it copies and compares fonts. Height and
 * SetHeight convert through 96/72 with rounding, so a stored Height reads back the same point size
 * for ordinary sizes.
 */
#include "platform/font.h"

#include <cmath>

#include "platform/property_builder.h"

template <>
const TEnumInfo& EnumInfoOf<TFontPitch>() {
  // Names are listed in the order the enumerators are declared.
  static const TEnumInfo info{{"fpDefault", "fpVariable", "fpFixed"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TFontQuality>() {
  static const TEnumInfo info{
      {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased", "fqAntialiased", "fqClearType", "fqClearTypeNatural"}};
  return info;
}

namespace {

const TEnumInfo& FontStyles() {
  // Set names for Style, in the order of their bit values, fsBold = 1 to fsStrikeOut = 8.
  static const TEnumInfo info{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return info;
}

// The property table, each setter followed by the change notification.
std::vector<TPropInfo> Notifying(std::vector<TPropInfo> Props) {
  for (TPropInfo& prop : Props) {
    // The original setter is moved into the new one's capture, and the new setter runs it before
    // Changed. The cast to TFont holds because this table is only built for TFont's class info.
    auto set = std::move(prop.Set);
    prop.Set = [set](TPersistent& o, const TPropValue& v) {
      set(o, v);
      static_cast<TFont&>(o).Changed();
    };
  }
  return Props;
}

}  // namespace

const TClassInfo& TFont::StaticClassInfo() {
  using P = TProperty<TFont>;
  static const TClassInfo info{
      "TFont", nullptr, [] { return std::make_unique<TFont>(); },
      Notifying({
          P::Field("Charset", &TFont::Charset),
          P::Field("Color", &TFont::Color),
          P::Accessors("Height", &TFont::Height, &TFont::SetHeight),
          P::Field("Name", &TFont::Name),
          P::Field("Orientation", &TFont::Orientation).Default(0),
          P::Field("Pitch", &TFont::Pitch).Default(0),
          P::Field("Quality", &TFont::Quality).Default(0),
          // Size is kept through Height.
          P::Accessors("Size", &TFont::Size, &TFont::SetSize).StoredWhen<TFont>([](const TFont&) { return false; }),
          P::Field("Style", &TFont::Style).AsSet(FontStyles()),
      })};
  return info;
}

// Negative pixel height at 96 dpi. For example FSize 10 gives 10 * 96 / 72 = 13.33, which rounds
// to 13, giving -13.
int TFont::Height() const { return -int(std::lround(FSize * 96.0 / 72.0)); }

// Inverse of Height. For example -13 gives 13 * 72 / 96 = 9.75, which rounds to 10, so size 10
// round-trips.
void TFont::SetHeight(int Value) { FSize = int(std::lround(-Value * 72.0 / 96.0)); }

void TFont::Assign(const TFont& Source) {
  Name = Source.Name;
  Color = Source.Color;
  Style = Source.Style;
  Charset = Source.Charset;
  Orientation = Source.Orientation;
  Pitch = Source.Pitch;
  Quality = Source.Quality;
  // FSize is copied directly, so no rounding through Height takes place; the target's OnChange is
  // kept.
  FSize = Source.FSize;
}

bool TFont::operator==(const TFont& Other) const {
  // OnChange is not compared.
  return Name == Other.Name && Color == Other.Color && Style == Other.Style && Charset == Other.Charset &&
         Orientation == Other.Orientation && Pitch == Other.Pitch && Quality == Other.Quality && FSize == Other.FSize;
}
