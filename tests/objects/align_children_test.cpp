/*
 * Checks that aligning a parent's children moves each direct child view to the place its Align
 * value gives, inside a parent of 200 by 100. Each table case lists every view's bounds before,
 * its alignment and its bounds after, in the order the views are added. The first test builds a
 * fresh TfrxNullBand per case, adds the views, calls AlignChildren once and compares all four
 * coordinates of each view. The second test nests a right-aligned view inside a child band and
 * shows that aligning the outer parent moves neither of them.
 */
#include "objects/align_children.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/bands.h"
#include "objects/view.h"

namespace {

// Bounds in the order SetBounds takes them: left, top, width, height.
struct Box {
  double Left, Top, Width, Height;
};

struct Placed {
  Box Before;
  TfrxAlign Align;
  Box After;
};

// Name becomes the scoped trace, so a failure names its case.
struct AlignCase {
  const char* Name;
  std::vector<Placed> Views;  // in the parent's list order
};

// Short names keep each table row on one line.
constexpr auto None = TfrxAlign::baNone;
constexpr auto Left = TfrxAlign::baLeft;
constexpr auto Right = TfrxAlign::baRight;
constexpr auto Width = TfrxAlign::baWidth;

// Parent: 200 x 100.
const AlignCase kCases[] = {
    {"left without neighbour goes to 0", {{{50, 0, 20, 10}, Left, {0, 0, 20, 10}}}},
    {"left stops at a neighbour that overlaps vertically",
     {{{10, 0, 30, 10}, None, {10, 0, 30, 10}}, {{100, 5, 20, 10}, Left, {40, 5, 20, 10}}}},
    {"views that only touch vertically are no neighbours",
     {{{10, 0, 30, 10}, None, {10, 0, 30, 10}}, {{100, 10, 20, 10}, Left, {0, 10, 20, 10}}}},
    {"left views pack in order of Left",
     {{{100, 0, 10, 10}, Left, {10, 0, 10, 10}}, {{50, 0, 10, 10}, Left, {0, 0, 10, 10}}}},
    {"of equal Left the later-listed view goes first",
     {{{30, 0, 10, 10}, Left, {20, 0, 10, 10}}, {{30, 0, 20, 10}, Left, {0, 0, 20, 10}}}},
    {"right without neighbour goes to the parent's edge", {{{10, 0, 20, 10}, Right, {180, 0, 20, 10}}}},
    {"right stops at its right neighbour",
     {{{150, 0, 30, 10}, None, {150, 0, 30, 10}}, {{10, 0, 20, 10}, Right, {130, 0, 20, 10}}}},
    {"right views pack from the right",
     {{{10, 0, 20, 10}, Right, {150, 0, 20, 10}}, {{50, 0, 30, 10}, Right, {170, 0, 30, 10}}}},
    {"width fills the gap between its neighbours",
     {{{0, 0, 40, 10}, None, {0, 0, 40, 10}},
      {{60, 0, 10, 10}, Width, {40, 0, 110, 10}},
      {{150, 0, 20, 10}, None, {150, 0, 20, 10}}}},
    {"width passes over a view that ends inside it",
     {{{20, 0, 100, 10}, Width, {0, 0, 200, 10}}, {{50, 0, 10, 10}, None, {50, 0, 10, 10}}}},
    {"right does not pass over a view that ends inside it",
     {{{20, 0, 100, 10}, Right, {-50, 0, 100, 10}}, {{50, 0, 10, 10}, None, {50, 0, 10, 10}}}},
    {"width passes over a left candidate that moved right of it",
     {{{0, 0, 100, 10}, None, {0, 0, 100, 10}},
      {{5, 5, 10, 10}, Left, {100, 5, 10, 10}},
      {{20, 12, 10, 10}, Width, {0, 12, 200, 10}}}},
    {"center, bottom and client take their place in the parent",
     {{{0, 5, 50, 10}, TfrxAlign::baCenter, {75, 5, 50, 10}},
      {{3, 0, 10, 30}, TfrxAlign::baBottom, {3, 70, 10, 30}},
      {{40, 40, 1, 1}, TfrxAlign::baClient, {0, 0, 200, 100}}}},
};

TEST(AlignChildren, PlacesViewsByTheirAlign) {
  for (const AlignCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TfrxNullBand parent;
    parent.SetBounds(0, 0, 200, 100);
    std::vector<TfrxView*> views;
    for (const Placed& p : c.Views) {
      // Add hands back the child through a base pointer; the cast reaches TfrxView's Align and
      // bounds.
      auto* view = static_cast<TfrxView*>(parent.Add(std::make_unique<TfrxView>()));
      view->SetBounds(p.Before.Left, p.Before.Top, p.Before.Width, p.Before.Height);
      view->Align = p.Align;
      views.push_back(view);
    }
    // One call places every view. In "width fills the gap" the left neighbour ends at 0 + 40 and
    // the right one starts at 150, so the width view goes to Left 40 with Width 150 - 40 = 110.
    parent.AlignChildren();
    // views and c.Views share an index because the views were pushed in table order.
    for (size_t i = 0; i < views.size(); ++i) {
      SCOPED_TRACE(i);
      const Box& want = c.Views[i].After;
      EXPECT_DOUBLE_EQ(views[i]->Left(), want.Left);
      EXPECT_DOUBLE_EQ(views[i]->Top(), want.Top);
      EXPECT_DOUBLE_EQ(views[i]->Width(), want.Width);
      EXPECT_DOUBLE_EQ(views[i]->Height(), want.Height);
    }
  }
}

TEST(AlignChildren, OnlyDirectChildViewsMove) {
  TfrxNullBand parent;
  parent.SetBounds(0, 0, 200, 100);
  // TfrxChild is a band, not a view, so it is expected to stay at Left 30.
  auto* band = static_cast<TfrxBand*>(parent.Add(std::make_unique<TfrxChild>()));
  band->SetBounds(30, 0, 10, 10);
  auto* inner = static_cast<TfrxView*>(band->Add(std::make_unique<TfrxView>()));
  inner->SetBounds(5, 0, 3, 3);
  inner->Align = TfrxAlign::baRight;
  // Aligned against the band's width of 10, the inner view would stand at 10 - 3 = 7; the
  // expectations show it keeps 5.
  frxAlignChildViews(parent);
  EXPECT_EQ(band->Left(), 30);
  EXPECT_EQ(inner->Left(), 5);  // its own parent aligns it
}

}  // namespace
