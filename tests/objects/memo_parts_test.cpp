/*
 * Tests the defaults and property order of a memo's highlight, and the enumerated kind property of
 * its format. Names lists a class's properties in declaration order so the order can be compared
 * as a whole.
 */
#include "objects/memo_parts.h"

#include <gtest/gtest.h>

#include "test_printers.h"

namespace {

QStringList Names(const TClassInfo& info) {
  QStringList names;
  for (const TPropInfo* prop : info.AllProps()) names << prop->Name;
  return names;
}

TEST(TfrxHighlight, DefaultsAndPropertyOrder) {
  TfrxHighlight highlight;
  EXPECT_FALSE(highlight.Active);
  EXPECT_EQ(highlight.Font.Color, clRed);
  EXPECT_EQ(highlight.Font.Name, "Arial");
  EXPECT_EQ(highlight.Font.Size(), 10);
  EXPECT_EQ(highlight.Color, clNone);
  EXPECT_EQ(Names(highlight.ClassInfo()), QStringList({"Active", "Font", "Color", "Condition"}));
  const TPropInfo* color = highlight.ClassInfo().FindProp(u"Color");
  EXPECT_TRUE(color->HasDefault);
  EXPECT_EQ(color->Default, clNone);
  auto* font = std::get<TPersistent*>(highlight.ClassInfo().FindProp(u"Font")->Get(highlight));
  EXPECT_EQ(font, &highlight.Font);
}

TEST(TfrxFormat, KindIsAnEnumerationWithItsNames) {
  TfrxFormat format;
  const TPropInfo* kind = format.ClassInfo().FindProp(u"kind");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->Kind, TTypeKind::tkEnumeration);
  // Sets kind through the property with the value found by its enum name, then checks the typed
  // field changed.
  kind->Set(format, qint64(kind->Enum->Find(u"fkDateTime")));
  EXPECT_EQ(format.Kind, TfrxFormatKind::fkDateTime);
  TfrxFormat copy;
  format.FormatStr = "%2.2n";
  // Assign carries over both the kind and the format string.
  copy.Assign(format);
  EXPECT_EQ(copy.Kind, TfrxFormatKind::fkDateTime);
  EXPECT_EQ(copy.FormatStr, "%2.2n");
}

}  // namespace
