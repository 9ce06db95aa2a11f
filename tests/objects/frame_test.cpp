/*
 * Tests a frame whose frame-wide setters push colour, style and width to its four per-side lines,
 * and the property metadata that decides which of these values get written out. StoredNames asks
 * each property of a persistent object whether it is stored, so a test can compare what a writer
 * would keep. Property order is checked too, because a reader applies values in that order and the
 * per-line values must be applied after the frame-wide ones.
 */
#include "objects/frame.h"

#include <gtest/gtest.h>

#include "test_printers.h"

namespace {

// Collects, in class property order, the names of the properties whose IsStored is true for this
// object; an object left at its defaults gives an empty list.
QStringList StoredNames(const TPersistent& object) {
  QStringList names;
  for (const TPropInfo* prop : object.ClassInfo().AllProps())
    if (prop->IsStored(object)) names << prop->Name;
  return names;
}

TEST(TfrxFrame, FrameWideSettersOverwriteEveryLine) {
  TfrxFrame frame;
  frame.LeftLine().Color = 0xFF;
  frame.TopLine().Style = TfrxFrameStyle::fsDot;
  frame.RightLine().Width = 3;
  frame.SetColor(0x00FF00);
  frame.SetStyle(TfrxFrameStyle::fsDouble);
  frame.SetWidth(2);
  for (const TfrxFrameLine* line : {&frame.LeftLine(), &frame.TopLine(), &frame.RightLine(), &frame.BottomLine()}) {
    EXPECT_EQ(line->Color, 0x00FF00);
    EXPECT_EQ(line->Style, TfrxFrameStyle::fsDouble);
    EXPECT_EQ(line->Width, 2);
  }
}

TEST(TfrxFrame, LinesAreStoredOnlyWhereTheyDifferFromTheFrame) {
  TfrxFrame frame;
  // A fresh frame stores none of Typ, Width or ShadowWidth, so all three count as default values.
  EXPECT_FALSE(frame.ClassInfo().FindProp(u"Typ")->IsStored(frame));
  EXPECT_FALSE(frame.ClassInfo().FindProp(u"Width")->IsStored(frame));
  EXPECT_FALSE(frame.ClassInfo().FindProp(u"ShadowWidth")->IsStored(frame));
  EXPECT_TRUE(StoredNames(frame.LeftLine()).isEmpty());
  frame.SetColor(5);
  EXPECT_TRUE(StoredNames(frame.LeftLine()).isEmpty());  // follows the frame
  // Once a line's own value differs from the frame's, only that one property is stored: Color for
  // the left line, Width for the bottom one.
  frame.LeftLine().Color = 7;
  frame.BottomLine().Width = 0.5;
  EXPECT_EQ(StoredNames(frame.LeftLine()), QStringList{"Color"});
  EXPECT_EQ(StoredNames(frame.BottomLine()), QStringList{"Width"});
  frame.Typ = ftLeft | ftBottom;
  EXPECT_TRUE(frame.ClassInfo().FindProp(u"Typ")->IsStored(frame));
}

TEST(TfrxFrame, FrameValuesComeBeforeTheLines) {
  // A reader applies properties in this order, so per-line values survive
  // the frame-wide setters.
  QStringList names;
  for (const TPropInfo* prop : TfrxFrame::StaticClassInfo().AllProps()) names << prop->Name;
  EXPECT_EQ(names, QStringList({"Color", "DropShadow", "ShadowColor", "ShadowWidth", "Style", "Typ", "Width",
                                "LeftLine", "TopLine", "RightLine", "BottomLine"}));
  TfrxFrame frame;
  const TPropInfo* style = frame.ClassInfo().FindProp(u"Style");
  // Sets Style through its property with the enum value looked up by name, as a reader would; the
  // lines follow the frame-wide setter.
  style->Set(frame, qint64(style->Enum->Find(u"fsDot")));
  EXPECT_EQ(frame.Style(), TfrxFrameStyle::fsDot);
  EXPECT_EQ(frame.RightLine().Style, TfrxFrameStyle::fsDot);
  // The TopLine property hands back the frame's own line object, not a separate one.
  auto* line = dynamic_cast<TfrxFrameLine*>(std::get<TPersistent*>(frame.ClassInfo().FindProp(u"TopLine")->Get(frame)));
  ASSERT_EQ(line, &frame.TopLine());
}

TEST(TfrxFrame, AssignCopiesFrameAndLines) {
  TfrxFrame a, b;
  a.SetWidth(2.5);
  a.Typ = 15;
  a.DropShadow = true;
  a.TopLine().Color = 9;
  EXPECT_FALSE(a == b);
  // After Assign the two frames compare equal, including the per-line top colour.
  b.Assign(a);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(&b.TopLine().Frame(), &b);  // lines still belong to their own frame
}

}  // namespace
