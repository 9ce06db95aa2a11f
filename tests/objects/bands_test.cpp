#include "objects/bands.h"

#include <gtest/gtest.h>

#include "objects/model_classes.h"
#include "objects/report_page.h"
#include "platform/exception.h"
#include "storage/xml_item.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

// Top is 20 in both bands yet still written; h appears because the heights differ (30 and 45),
// while the equal left and width are left out.
TEST(TfrxBand, DiffAlwaysWritesTop) {
  TfrxMasterData source;
  source.SetBounds(0, 20, 700, 30);
  TfrxMasterData band;
  band.SetBounds(0, 20, 700, 45);
  EXPECT_EQ(band.Diff(&source), QStringLiteral(" t=\"20\" h=\"45\""));
}

// DrillName is written only once DrillDown is true, with its angle brackets as numeric character
// references.
TEST(TfrxBand, GroupHeaderAddsDrillNameWhenDrillingDown) {
  TfrxGroupHeader source;
  TfrxGroupHeader band;
  band.DrillName = "g<1>";
  EXPECT_EQ(band.Diff(&source), QStringLiteral(" t=\"0\""));
  band.DrillDown = true;
  EXPECT_EQ(band.Diff(&source), QStringLiteral(" t=\"0\" DrillName=\"g&#60;1&#62;\""));
}

// With a null source the text starts with the serializer's full XML of the band and ends with its
// left and top.
TEST(TfrxBand, NullBandAllDiffEndsWithItsPosition) {
  TfrxNullBand band;
  band.SetBounds(3, 4, 10, 10);
  const QString text = band.AllDiff(nullptr);
  EXPECT_TRUE(text.endsWith(QStringLiteral(" l=\"3\" t=\"4\""))) << text.toStdString();
  EXPECT_TRUE(text.startsWith(TfrxXMLSerializer().ObjToXML(&band)));
}

// The chain is a to b to c; pointing c or b back at a would close a loop, so each attempt must
// throw.
TEST(TfrxBand, ChildChainMayNotCloseACycle) {
  TfrxChild a, b, c;
  a.SetChild(&b);
  b.SetChild(&c);
  for (TfrxChild* start : {&c, &b}) {
    try {
      start->SetChild(&a);
      ADD_FAILURE() << "a cycle was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Circular child reference is not allowed");
    }
  }
  EXPECT_EQ(c.Child(), nullptr);  // unchanged
  EXPECT_EQ(b.Child(), &c);
  EXPECT_THROW(a.SetChild(&a), Exception);
  EXPECT_EQ(a.Child(), &b);

  TfrxHeader header;
  // Nothing in the chain a, b, c leads to header, so the reference is accepted.
  header.SetChild(&a);  // a chain that does not lead back is fine
  EXPECT_EQ(header.Child(), &a);
}

// The child dies at the end of the inner block; afterwards header must report no child and write
// no Child attribute.
TEST(TfrxBand, ChildReferenceForgetsADestroyedBand) {
  TfrxHeader header;
  {
    TfrxChild child;
    header.SetChild(&child);
  }
  EXPECT_EQ(header.Child(), nullptr);
  EXPECT_FALSE(TfrxXMLSerializer().ObjToXML(&header).contains("Child"));
}

// A loop in a file is only recorded in Errors; the reader still creates both bands.
TEST(TfrxBand, CircularChildInAFileIsALoadErrorNotAFailure) {
  frxRegisterModelClasses();
  TfrxReportPage page;
  auto* first = static_cast<TfrxChild*>(page.Add(std::make_unique<TfrxChild>()));
  first->SetName("Child1");
  auto* second = static_cast<TfrxChild*>(page.Add(std::make_unique<TfrxChild>()));
  second->SetName("Child2");
  first->SetChild(second);
  TfrxXMLItem item;
  TfrxXMLSerializer().WriteRootComponent(&page, true, false, &item);
  // Let the second band point back at the first, as a damaged file could.
  TfrxXMLItem* secondItem = item.ChildAt(1);
  secondItem->SetText(secondItem->Text() + QStringLiteral(" Child=\"Child1\""));

  TfrxReportPage copy;
  TfrxXMLSerializer reader;
  reader.ReadRootComponent(&copy, &item);
  EXPECT_EQ(reader.Errors(), QStringList{"Circular child reference is not allowed"});
  ASSERT_EQ(copy.ObjectCount(), 2);
  auto* a = static_cast<TfrxChild*>(copy.Objects(0));
  auto* b = static_cast<TfrxChild*>(copy.Objects(1));
  // One of the two references was refused, whichever came second.
  EXPECT_TRUE((a->Child() == b) != (b->Child() == a));
}

struct KindCase {
  const TClassInfo& Class;
  int Number;
  const char* Name;
};

// Null and Data report number 0 like ReportTitle, so band numbers are not unique across classes.
TEST(TfrxBand, NumbersAndDisplayNames) {
  const KindCase cases[] = {
      {TfrxReportTitle::StaticClassInfo(), 0, "ReportTitle"},
      {TfrxPageFooter::StaticClassInfo(), 3, "PageFooter"},
      {TfrxMasterData::StaticClassInfo(), 6, "MasterData"},
      {TfrxDataBand4::StaticClassInfo(), 9, "Data4"},
      {TfrxGroupHeader::StaticClassInfo(), 12, "GroupHeader"},
      {TfrxChild::StaticClassInfo(), 14, "Child"},
      {TfrxOverlay::StaticClassInfo(), 17, "Overlay"},
      {TfrxNullBand::StaticClassInfo(), 0, "Null"},
      {TfrxDataBand::StaticClassInfo(), 0, "Data"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto band = TfrxComponent::CreateByClass(c.Class);
    ASSERT_NE(band, nullptr);
    auto* asBand = dynamic_cast<TfrxBand*>(band.get());
    ASSERT_NE(asBand, nullptr);
    EXPECT_EQ(asBand->BandNumber(), c.Number);
    EXPECT_EQ(asBand->BandName(), QString::fromLatin1(c.Name));
  }
}

TEST(TfrxBand, EveryBooleanSettingSurvivesTheSerializer) {
  // Each flag set against its default must be written and read back; a
  // wrong default would drop it.
  frxRegisterModelClasses();
  for (const TClassInfo* kind : frxBandKinds()) {
    SCOPED_TRACE(kind->ClassName.toStdString());
    auto band = TfrxComponent::CreateByClass(*kind);
    int flipped = 0;
    for (const TPropInfo* prop : kind->AllProps()) {
      // Only writable boolean properties are flipped, and ParentFont is left alone; flipped must
      // exceed 1, so each kind has at least two.
      if (prop->Enum != &BooleanEnum() || !prop->Set || prop->Name == "ParentFont") continue;
      // Booleans come back from Get as a qint64 in the variant; any nonzero value counts as true.
      const bool value = std::get<qint64>(prop->Get(*band)) != 0;
      prop->Set(*band, qint64(!value));
      ++flipped;
    }
    EXPECT_GT(flipped, 1);
    const QString text = TfrxXMLSerializer().ObjToXML(band.get());
    auto copy = TfrxComponent::CreateByClass(*kind);
    TfrxXMLSerializer().XMLToObj(text, copy.get());
    // Every boolean is compared, read-only ones included, against the flipped band.
    for (const TPropInfo* prop : kind->AllProps()) {
      if (prop->Enum != &BooleanEnum()) continue;
      EXPECT_EQ(std::get<qint64>(prop->Get(*copy)), std::get<qint64>(prop->Get(*band))) << prop->Name.toStdString();
    }
  }
}

// Stand-ins for the report and a text object, which live elsewhere.
class TestReport : public TfrxComponent {
 public:
  bool IsReport() const override { return true; }
};

class TestMemo : public TfrxView {
 public:
  static const TClassInfo& StaticClassInfo() {
    // Uses the memo's class name, so new names follow the memo's naming; no properties are listed.
    static const TClassInfo info{"TfrxMemoView", &TfrxView::StaticClassInfo(), nullptr, {}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Memo1 and memo3 are taken, the latter in lower case, so the first free number is 2. Once Memo2
// exists, 1 to 3 are taken and the next memo gets 4.
TEST(TfrxBand, NewMemoTakesTheFirstFreeNumberOfTheReport) {
  TestReport report;
  auto* page = report.Add(std::make_unique<TfrxReportPage>());
  auto* band = page->Add(std::make_unique<TfrxMasterData>());
  auto* otherBand = page->Add(std::make_unique<TfrxMasterData>());
  band->Add(std::make_unique<TestMemo>())->SetName("Memo1");
  otherBand->Add(std::make_unique<TestMemo>())->SetName("memo3");
  auto* memo = band->Add(std::make_unique<TestMemo>());
  memo->CreateUniqueName();
  EXPECT_EQ(memo->Name(), "Memo2");
  auto* next = otherBand->Add(std::make_unique<TestMemo>());
  next->CreateUniqueName();
  EXPECT_EQ(next->Name(), "Memo4");
}

}  // namespace
