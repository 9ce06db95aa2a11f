/*
 * Tests of the component tree: child order and case-insensitive lookup, renaming and duplicate
 * names, generated unique names, page and report ownership with absolute positions, inherited
 * fonts, clearing, and the textual difference between two components. A minimal node class
 * declares the common properties so that Diff and the XML serializer can see them, and a subclass
 * marks itself as the report root that GetReport finds. Message runs an action and gives back the
 * text of any Exception it throws, or an empty string when none is thrown.
 */
#include "storage/component.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/exception.h"
#include "storage/value_text.h"
#include "storage/xml_serializer.h"
#include "test_printers.h"

namespace {

// A plain tree node and a report root, with the common properties.
class TTestNode : public TfrxComponent {
 public:
  // Built once on first use; the property list is what Diff and the serializer work with in the
  // tests below.
  static const TClassInfo& StaticClassInfo() {
    namespace p = frx_component_props;
    static const TClassInfo info{
        "TTestNode",
        &TfrxComponent::StaticClassInfo(),
        [] { return std::make_unique<TTestNode>(); },
        {p::Left(), p::Top(), p::Width(), p::Height(), p::Font(), p::ParentFont(), p::Visible()}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class TTestReport : public TTestNode {
 public:
  // Being a report makes this node the root that GetReport climbs to.
  bool IsReport() const override { return true; }
};

// The parent takes ownership; the name is set before Add, so it is not checked against the tree at
// that point, as the twin case below relies on.
TTestNode& AddNode(TfrxComponent& Parent, const QString& Name) {
  auto node = std::make_unique<TTestNode>();
  node->SetName(Name);
  return static_cast<TTestNode&>(*Parent.Add(std::move(node)));
}

// An empty result means nothing was thrown; exceptions of other types pass through.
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
  // Depth first: a band's children come before the next band.
  for (TfrxComponent* c : report.AllObjects()) order << c->Name();
  EXPECT_EQ(order, QStringList({"Band1", "Memo1", "Memo3", "Band2"}));
  // Lookup ignores letter case but returns the name as stored.
  EXPECT_EQ(report.FindObject("mEmO3")->Name(), "Memo3");
  EXPECT_EQ(report.FindObject("Memo2"), nullptr);
  EXPECT_EQ(band.Objects(0)->GetReport(), &report);
}

TEST(TfrxComponent, RenamingRules) {
  TTestReport report;
  TTestNode& band = AddNode(report, "Band1");
  TTestNode& memo = AddNode(band, "Memo1");
  // A clash with another object's name, even in other letter case, is refused and the old name
  // stays.
  EXPECT_EQ(Message([&] { memo.SetName("BAND1"); }), "Nombre Duplicado");
  EXPECT_EQ(memo.Name(), "Memo1");
  memo.SetName("MEMO1");  // same name in other letter case: allowed
  EXPECT_EQ(memo.Name(), "MEMO1");
  // An object introduced by an ancestor report cannot be renamed at all, whatever the new name.
  memo.IsAncestor = true;
  EXPECT_EQ(Message([&] { memo.SetName("Other"); }),
            "Could not rename MEMO1, it was introduced in the ancestor report");
}

// The report keeps the names of its objects as they join, leave and rename:
// a name counts as taken exactly while an object of the report holds it.
TEST(TfrxComponent, DuplicateNamesFollowObjectsInAndOutOfTheReport) {
  const QString dupl = "Nombre Duplicado";
  struct Case {
    const char* What;
    std::function<void(TTestReport&, TTestNode& Band, TTestNode& Memo)> Change;
    const char* NewName;
    bool Taken;
  };
  // Each case changes a fresh tree, then tries to rename Probe; Taken says whether that must be
  // refused.
  const Case cases[] = {
      {"held by another object", [](auto&, auto&, auto&) {}, "mEmO1", true},
      {"free", [](auto&, auto&, auto&) {}, "Memo2", false},
      {"the report's own name", [](auto&, auto&, auto&) {}, "Report1", false},
      {"renamed away", [](auto&, auto&, TTestNode& Memo) { Memo.SetName("Other"); }, "Memo1", false},
      {"detached", [](auto&, auto&, TTestNode& Memo) { Memo.Detach().reset(); }, "Memo1", false},
      {"cleared with its parent", [](auto&, TTestNode& Band, auto&) { Band.Clear(); }, "Memo1", false},
      {"destroyed with its parent", [](auto&, TTestNode& Band, auto&) { Band.Detach().reset(); }, "Memo1", false},
      {"moved to a parent outside the report",
       [](auto&, auto&, TTestNode& Memo) {
         // Static, so the memo's new owner outlives the lambda that moved it there.
         static TTestNode outside;
         Memo.SetParent(&outside);
       },
       "Memo1", false},
      {"moved in with its children",
       [](TTestReport& Report, auto&, auto&) {
         auto outside = std::make_unique<TTestNode>();
         AddNode(*outside, "Deep1");
         // The child comes into the report with its parent and is found in other letter case.
         Report.Add(std::move(outside));
       },
       "deep1", true},
      {"one of two holders renamed",
       [](TTestReport& Report, auto&, auto&) {
         auto twin = std::make_unique<TTestNode>();
         twin->SetName("Memo1");  // added without a check, as a loaded tree may be
         // Renaming one twin leaves the other holding Memo1, so the name is still taken.
         Report.Add(std::move(twin))->SetName("Twin");
       },
       "Memo1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TTestReport report;
    report.SetName("Report1");
    TTestNode& band = AddNode(report, "Band1");
    TTestNode& memo = AddNode(band, "Memo1");
    TTestNode& probe = AddNode(report, "Probe");
    c.Change(report, band, memo);
    // A taken name throws and leaves Probe as it was; a free one is applied.
    EXPECT_EQ(Message([&] { probe.SetName(c.NewName); }), c.Taken ? dupl : QString());
    EXPECT_EQ(probe.Name(), c.Taken ? "Probe" : c.NewName);
  }
}

TEST(TfrxComponent, UniqueNamesTakeTheFirstFreeNumber) {
  TTestReport report;
  TTestNode& band = AddNode(report, "Band1");
  AddNode(band, "TTestNode1");
  TTestNode& third = AddNode(band, "TTestNode3");
  TTestNode& fresh = AddNode(band, "");
  // 1 and 3 are taken in the report, so 2 is the first free number.
  fresh.CreateUniqueName();
  EXPECT_EQ(fresh.Name(), "TTestNode2");
  fresh.CreateUniqueName();  // its own name does not count against it
  EXPECT_EQ(fresh.Name(), "TTestNode2");
  TTestNode& next = AddNode(band, "");
  next.CreateUniqueName();
  // With 1, 2 and 3 taken the next is 4.
  EXPECT_EQ(next.Name(), "TTestNode4");
  third.Detach().reset();  // a number below those counted so far is free again
  TTestNode& last = AddNode(report, "");
  last.CreateUniqueName();
  // Counting restarts from 1, so the freed 3 is chosen even though 4 is taken.
  EXPECT_EQ(last.Name(), "TTestNode3");
  // Without a report, the names under the parent count.
  TTestNode page;
  AddNode(page, "TTestNode1");
  TTestNode& loose = AddNode(page, "");
  loose.CreateUniqueName();
  EXPECT_EQ(loose.Name(), "TTestNode2");
}

// Page, report and absolute position follow objects that move.
TEST(TfrxComponent, OwnersAndAbsolutePositionFollowMoves) {
  class TTestPage : public TTestNode {
   public:
    bool IsPage() const override { return true; }
  };
  TTestReport report;
  auto* page = static_cast<TTestPage*>(report.Add(std::make_unique<TTestPage>()));
  TTestNode& band = AddNode(*page, "Band1");
  TTestNode& memo = AddNode(band, "Memo1");
  band.SetBounds(10, 100, 50, 20);
  memo.SetBounds(1, 2, 5, 5);
  EXPECT_EQ(memo.GetPage(), page);
  EXPECT_EQ(memo.GetReport(), &report);
  EXPECT_EQ(page->GetPage(), page);
  // The band's offset is added: 10 + 1 and 100 + 2.
  EXPECT_EQ(memo.AbsLeft(), 11);
  EXPECT_EQ(memo.AbsTop(), 102);
  band.SetTop(200);
  // Moving the band moves its child: 200 + 2.
  EXPECT_EQ(memo.AbsTop(), 202);

  TTestNode other;
  other.SetBounds(1000, 1000, 10, 10);
  // Detached, the memo has neither page nor report but keeps its position relative to the band.
  auto moved = band.Detach();
  EXPECT_EQ(memo.GetPage(), nullptr);
  EXPECT_EQ(memo.GetReport(), nullptr);
  EXPECT_EQ(memo.AbsLeft(), 11);
  other.Add(std::move(moved));
  // Under the new parent: 1000 + 10 + 1 and 1000 + 200 + 2.
  EXPECT_EQ(memo.AbsLeft(), 1011);
  EXPECT_EQ(memo.AbsTop(), 1202);
}

TEST(TfrxComponent, FontPassesDownToChildrenThatTakeTheirParentsFont) {
  TTestNode page;
  TTestNode& band = AddNode(page, "Band1");
  TTestNode& memo = AddNode(band, "Memo1");
  TTestNode& own = AddNode(band, "Memo2");
  TFont courier;
  courier.Name = "Courier New";
  own.SetFont(courier);
  // Setting a font of its own turns ParentFont off.
  EXPECT_FALSE(own.ParentFont());

  // A font property set as the serializer sets it counts as a change.
  TfrxXMLSerializer serializer;
  serializer.XMLToObj(uR"( Font.Size="14" Font.Style="3")", &page);
  EXPECT_FALSE(page.ParentFont());
  // The band still takes its parent's font, so size and style reach the memo through it, while the
  // node with its own font keeps size 10.
  EXPECT_TRUE(band.ParentFont());
  EXPECT_EQ(memo.Font().Size(), 14);
  EXPECT_EQ(memo.Font().Style, 3);
  EXPECT_EQ(own.Font().Name, "Courier New");
  EXPECT_EQ(own.Font().Size(), 10);

  // Moved under another parent, an object takes that parent's font.
  TTestNode other;
  memo.SetParent(&other);
  // The memo now follows its new parent's default size 10, and the band has lost it.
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
  // Only the ancestor band stays, and its own child, not introduced by an ancestor, is removed.
  ASSERT_EQ(page.ObjectCount(), 1);
  EXPECT_EQ(page.Objects(0), &inherited);
  EXPECT_EQ(inherited.ObjectCount(), 0);
}

TEST(TfrxComponent, ComponentLevelDifference) {
  TTestNode source, copy;
  source.SetBounds(10, 20, 100, 18.9);
  copy.SetBounds(10.00005, 20, 120.5, 18.9);
  const QString width = R"( w=")" + FloatToStr(120.5) + '"';
  // Left differs by 0.00005, within the tolerance, so only the width is written.
  EXPECT_EQ(copy.Diff(&source), width);  // within 0.0001 counts as equal

  copy.SetVisible(false);
  copy.Tag = 7;
  TFont font;
  font.SetSize(12);
  font.Style = fsBold;
  copy.SetFont(font);
  // Setting the font also writes ParentFont="0", since that flag was turned off with it.
  EXPECT_EQ(copy.Diff(&source), width + R"( Visible="0" Font.Size="12" Font.Style="1" ParentFont="0" Tag="7")");
  // With nothing to compare against, Diff yields an empty text.
  EXPECT_EQ(copy.Diff(nullptr), "");
}

}  // namespace
