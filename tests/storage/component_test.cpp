#include "storage/component.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "storage/value_text.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

// A plain tree node and a report root, with the common properties.
class TTestNode : public TfrxComponent {
 public:
  static const TClassInfo& StaticClassInfo() {
    namespace p = frx_component_props;
    static const TClassInfo info{"TTestNode", &TfrxComponent::StaticClassInfo(),
                                 [] { return std::make_unique<TTestNode>(); },
                                 {p::Left(), p::Top(), p::Width(), p::Height(), p::Font(), p::ParentFont(),
                                  p::Visible()}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TTestReport : public TTestNode {
 public:
  bool IsReport() const override { return true; }
};

TTestNode& AddNode(TfrxComponent& Parent, const QString& Name) {
  auto node = std::make_unique<TTestNode>();
  node->SetName(Name);
  return static_cast<TTestNode&>(*Parent.Add(std::move(node)));
}

QString Message(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

TEST(TfrxComponent, TreeOrderAndNames) {
  TTestReport report;
  TTestNode& band = AddNode(report, "Band1");
  AddNode(band, "Memo1");
  AddNode(band, "Memo3");
  AddNode(report, "Band2");
  QStringList order;
  for (TfrxComponent* c : report.AllObjects()) order << c->Name();
  EXPECT_EQ(order, QStringList({"Band1", "Memo1", "Memo3", "Band2"}));
  EXPECT_EQ(report.FindObject("mEmO3")->Name(), "Memo3");
  EXPECT_EQ(report.FindObject("Memo2"), nullptr);
  EXPECT_EQ(band.Objects(0)->GetReport(), &report);
}

TEST(TfrxComponent, RenamingRules) {
  TTestReport report;
  TTestNode& band = AddNode(report, "Band1");
  TTestNode& memo = AddNode(band, "Memo1");
  EXPECT_EQ(Message([&] { memo.SetName("BAND1"); }), "Nombre Duplicado");
  EXPECT_EQ(memo.Name(), "Memo1");
  memo.SetName("MEMO1");  // same name in other letter case: allowed
  EXPECT_EQ(memo.Name(), "MEMO1");
  memo.IsAncestor = true;
  EXPECT_EQ(Message([&] { memo.SetName("Other"); }),
            "Could not rename MEMO1, it was introduced in the ancestor report");
}

TEST(TfrxComponent, FontPassesDownToChildrenThatTakeTheirParentsFont) {
  TTestNode page;
  TTestNode& band = AddNode(page, "Band1");
  TTestNode& memo = AddNode(band, "Memo1");
  TTestNode& own = AddNode(band, "Memo2");
  TFont courier;
  courier.Name = "Courier New";
  own.SetFont(courier);
  EXPECT_FALSE(own.ParentFont());

  // A font property set as the serializer sets it counts as a change.
  TfrxXMLSerializer serializer;
  serializer.XMLToObj(uR"( Font.Size="14" Font.Style="3")", &page);
  EXPECT_FALSE(page.ParentFont());
  EXPECT_TRUE(band.ParentFont());
  EXPECT_EQ(memo.Font().Size(), 14);
  EXPECT_EQ(memo.Font().Style, 3);
  EXPECT_EQ(own.Font().Name, "Courier New");
  EXPECT_EQ(own.Font().Size(), 10);

  // Moved under another parent, an object takes that parent's font.
  TTestNode other;
  memo.SetParent(&other);
  EXPECT_EQ(memo.Font().Size(), 10);
  EXPECT_EQ(band.ObjectCount(), 1);
}

TEST(TfrxComponent, ClearKeepsWhatAnAncestorReportIntroduced) {
  TTestNode page;
  TTestNode& inherited = AddNode(page, "Band1");
  inherited.IsAncestor = true;
  AddNode(inherited, "Memo1");
  AddNode(page, "Band2");
  page.Clear();
  ASSERT_EQ(page.ObjectCount(), 1);
  EXPECT_EQ(page.Objects(0), &inherited);
  EXPECT_EQ(inherited.ObjectCount(), 0);
}

TEST(TfrxComponent, ComponentLevelDifference) {
  TTestNode source, copy;
  source.SetBounds(10, 20, 100, 18.9);
  copy.SetBounds(10.00005, 20, 120.5, 18.9);
  const QString width = R"( w=")" + FloatToStr(120.5) + '"';
  EXPECT_EQ(copy.Diff(&source), width);  // within 0.0001 counts as equal

  copy.SetVisible(false);
  copy.Tag = 7;
  TFont font;
  font.SetSize(12);
  font.Style = fsBold;
  copy.SetFont(font);
  EXPECT_EQ(copy.Diff(&source), width + R"( Visible="0" Font.Size="12" Font.Style="1" ParentFont="0" Tag="7")");
  EXPECT_EQ(copy.Diff(nullptr), "");
}

}  // namespace
