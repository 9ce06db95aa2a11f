/*
 * Tests the run-time class information that persistence relies on. A two-level hierarchy declares
 * its properties in static TClassInfo tables built with TProperty, the way report classes do. The
 * tests check that base-class properties come first, that lookups by property name and class name
 * ignore case, and that values pass through plain fields and accessor methods. They also cover
 * enum name lookup, creating an object through the class registry, and how TFont's Height and Size
 * relate.
 */
#include "platform/persistent.h"

#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/property_builder.h"
#include "test_printers.h"

namespace {

// Keeps the order AllProps gives, so comparing the list also checks inheritance order.
QStringList Names(const TClassInfo& info) {
  QStringList names;
  for (const TPropInfo* prop : info.AllProps()) names << prop->Name;
  return names;
}

// A small hierarchy declared the way report classes are.
enum class TShade { shLight, shDark };

}  // namespace

template <>
const TEnumInfo& EnumInfoOf<TShade>() {
  static const TEnumInfo info{{"shLight", "shDark"}};
  return info;
}

namespace {

class TBaseThing : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo() {
    using P = TProperty<TBaseThing>;
    // Passes no ancestor and no factory; its two properties head the derived class's list.
    static const TClassInfo info{"TBaseThing",
                                 nullptr,
                                 nullptr,
                                 {P::Field("Tag", &TBaseThing::Tag).Default(0), P::Field("Left", &TBaseThing::Left)}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Tag = 0;
  double Left = 0;
};

class TDerivedThing : public TBaseThing {
 public:
  static const TClassInfo& StaticClassInfo() {
    using P = TProperty<TDerivedThing>;
    static const TClassInfo info{"TDerivedThing",
                                 &TBaseThing::StaticClassInfo(),
                                 [] { return std::make_unique<TDerivedThing>(); },
                                 {P::Field("Shade", &TDerivedThing::Shade).Default(0),
                                  P::Accessors("Caption", &TDerivedThing::Caption, &TDerivedThing::SetCaption),
                                  P::Field("Visible", &TDerivedThing::Visible).Default(1)}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  TShade Shade = TShade::shLight;
  bool Visible = true;
  QString Caption() const { return FCaption; }
  void SetCaption(QString Value) { FCaption = Value.trimmed(); }

 private:
  QString FCaption;
};

TEST(TClassInfo, PropertiesOfBaseClassesComeFirst) {
  EXPECT_EQ(Names(TDerivedThing::StaticClassInfo()), QStringList({"Tag", "Left", "Shade", "Caption", "Visible"}));
  // "shade" and "LEFT" both match, so lookup ignores case; the kind follows the member type, with
  // the enum giving tkEnumeration and the double giving tkFloat.
  EXPECT_EQ(TDerivedThing::StaticClassInfo().FindProp(u"shade")->Kind, TTypeKind::tkEnumeration);
  EXPECT_EQ(TDerivedThing::StaticClassInfo().FindProp(u"LEFT")->Kind, TTypeKind::tkFloat);
  EXPECT_EQ(TDerivedThing::StaticClassInfo().FindProp(u"Nothing"), nullptr);
  EXPECT_TRUE(TDerivedThing::StaticClassInfo().InheritsFrom(TBaseThing::StaticClassInfo()));
  EXPECT_FALSE(TBaseThing::StaticClassInfo().InheritsFrom(TDerivedThing::StaticClassInfo()));
}

TEST(TClassInfo, AccessorsReachFieldsAndSetters) {
  TDerivedThing thing;
  const TClassInfo& info = thing.ClassInfo();
  // Enums and bools are set as qint64 ordinals: 1 selects shDark and 0 makes Visible false.
  info.FindProp(u"Shade")->Set(thing, qint64(1));
  info.FindProp(u"Visible")->Set(thing, qint64(0));
  info.FindProp(u"Caption")->Set(thing, QString("  padded "));
  info.FindProp(u"Left")->Set(thing, 10.5);
  EXPECT_EQ(thing.Shade, TShade::shDark);
  EXPECT_FALSE(thing.Visible);
  EXPECT_EQ(thing.Caption(), "padded");  // through the setter
  EXPECT_EQ(std::get<double>(info.FindProp(u"Left")->Get(thing)), 10.5);
  EXPECT_EQ(std::get<qint64>(info.FindProp(u"Shade")->Get(thing)), 1);
  // The bool property also carries enum info, so "TRUE" resolves to 1 regardless of case.
  EXPECT_EQ(info.FindProp(u"Visible")->Enum->Find(u"TRUE"), 1);
  EXPECT_EQ(info.FindProp(u"Shade")->Enum->Find(u"shdark"), 1);
  EXPECT_EQ(info.FindProp(u"Shade")->Enum->Find(u"shNone"), -1);
}

TEST(TClassRegistry, FindsClassesAndTheirAncestorsIgnoringCase) {
  TClassRegistry::RegisterClass(TDerivedThing::StaticClassInfo());
  EXPECT_EQ(TClassRegistry::FindClass(u"tderivedthing"), &TDerivedThing::StaticClassInfo());
  EXPECT_EQ(TClassRegistry::FindClass(u"TBASETHING"), &TBaseThing::StaticClassInfo());
  EXPECT_EQ(TClassRegistry::FindClass(u"TOtherThing"), nullptr);
  auto made = TClassRegistry::FindClass(u"TDerivedThing")->Create();
  EXPECT_EQ(made->ClassName(), "TDerivedThing");
}

TEST(TFont, HeightAndSizeAgreeAtNinetySixDpi) {
  TFont font;
  // A negative height is a pixel height; at 96 dpi, 10 points give 10 × 96 / 72 ≈ 13 pixels.
  EXPECT_EQ(font.Height(), -13);  // Arial 10
  font.SetHeight(-16);
  // 16 pixels × 72 / 96 = 12 points.
  EXPECT_EQ(font.Size(), 12);
  const TPropInfo* size = font.ClassInfo().FindProp(u"Size");
  EXPECT_FALSE(size->IsStored(font));  // stored through Height
  EXPECT_EQ(font.ClassInfo().FindProp(u"Style")->Kind, TTypeKind::tkSet);
  EXPECT_EQ(Names(font.ClassInfo()).first(), "Charset");
}

}  // namespace
