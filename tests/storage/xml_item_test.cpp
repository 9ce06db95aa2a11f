/*
 * Tests a tree node whose text holds Name="value" attributes. The tests cover writing, reading and
 * deleting attributes by a name matched without regard to case, with special characters stored as
 * character references. They also cover a tree of children that can be found or created by name,
 * moved between parents, cleared and destroyed. Each test builds its own items, so no test depends
 * on another's state.
 */
#include "storage/xml_item.h"

#include <gtest/gtest.h>

#include "test_printers.h"

namespace {

TEST(TfrxXMLItemProps, WriteAppendsAndReplacesInPlace) {
  TfrxXMLItem item;
  item.WriteProp("Left", "5");
  EXPECT_EQ(item.Text(), "Left=\"5\"");
  item.WriteProp("Top", "7");
  EXPECT_EQ(item.Text(), "Left=\"5\" Top=\"7\"");
  item.WriteProp("left", "10");  // names match without regard to case
  // The replaced attribute takes the spelling of the new name and keeps its place before Top.
  EXPECT_EQ(item.Text(), "left=\"10\" Top=\"7\"");
  // An empty value does not remove the attribute: it stays with empty quotes.
  item.WriteProp("Top", "");
  EXPECT_EQ(item.Text(), "left=\"10\" Top=\"\"");
}

TEST(TfrxXMLItemProps, ReadNeedsABlankBeforeTheName) {
  TfrxXMLItem item;
  // Height's value has no closing quote, and Width follows a line break instead of a blank.
  item.SetText("Left=\"5\" xTop=\"1\" Top=\"2\"\nWidth=\"3\" Height=\"4");
  EXPECT_EQ(item.ReadProp("left"), "5");
  EXPECT_EQ(item.ReadProp("Top"), "2");  // not the value of xTop
  EXPECT_TRUE(item.PropExists("TOP"));
  EXPECT_FALSE(item.PropExists("Width"));  // after a line break, not a blank
  EXPECT_EQ(item.ReadProp("Width"), "");
  EXPECT_EQ(item.ReadProp("Height"), "");  // no closing quote
  EXPECT_EQ(item.ReadProp("Missing"), "");
}

TEST(TfrxXMLItemProps, SpecialCharactersAreStoredAsReferencesAndReadBack) {
  TfrxXMLItem item;
  const QString value = "a < b & \"word\"";
  item.WriteProp("Text", value);
  // The three special characters are stored as decimal character references.
  EXPECT_EQ(item.Text(), "Text=\"a &#60; b &#38; &#34;word&#34;\"");
  EXPECT_EQ(item.ReadProp("Text"), value);
  // Non-ASCII letters and a CR LF pair read back unchanged, and the earlier Text attribute stays
  // readable after another is added.
  item.WriteProp("Memo", "ñandú €\r\nline");
  EXPECT_EQ(item.ReadProp("Memo"), "ñandú €\r\nline");
  EXPECT_EQ(item.ReadProp("Text"), value);
}

TEST(TfrxXMLItemProps, DeleteRemovesTheAttributeAndItsSeparator) {
  TfrxXMLItem item;
  item.SetText("A=\"1\" B=\"two\" C=\"3\"");
  // Removing a middle attribute also drops one separating blank, so no double blank remains.
  item.DeleteProp("B");
  EXPECT_EQ(item.Text(), "A=\"1\" C=\"3\"");
  item.DeleteProp("A");
  EXPECT_EQ(item.Text(), "C=\"3\"");
  item.DeleteProp("Nothing");
  EXPECT_EQ(item.Text(), "C=\"3\"");
}

TEST(TfrxXMLItemTree, FindItemCreatesMissingSections) {
  TfrxXMLItem root;
  root.Add()->SetName("PreviewPages");
  // Find gives the index, or -1 when no child has the name; FindItem appends a new child instead
  // of failing.
  EXPECT_EQ(root.Find("previewpages"), 0);
  EXPECT_EQ(root.Find("outline"), -1);
  TfrxXMLItem* outline = root.FindItem("outline");
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(outline->Name(), "outline");
  EXPECT_EQ(root.FindItem("OUTLINE"), outline);
  EXPECT_EQ(outline->Parent(), &root);
  EXPECT_EQ(outline->Root(), &root);
}

TEST(TfrxXMLItemTree, MovingAndDestroyingKeepsListsConsistent) {
  TfrxXMLItem a, b;
  TfrxXMLItem* x = a.Add();
  TfrxXMLItem* y = a.Add();
  // AddItem takes x out of a's list before adding it to b, so x never sits in two lists.
  b.AddItem(x);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(a.ChildAt(0), y);
  EXPECT_EQ(x->Parent(), &b);
  TfrxXMLItem* z = b.Add();
  // InsertItem places y at the front of b and removes it from a, leaving a empty.
  b.InsertItem(0, y);
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.ChildAt(0), y);
  EXPECT_EQ(b.ChildAt(1), x);
  EXPECT_EQ(b.ChildAt(2), z);
  EXPECT_EQ(a.Count(), 0);
  delete x;  // leaves its parent's list
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.ChildAt(0), y);
  EXPECT_EQ(b.ChildAt(1), z);
}

TEST(TfrxXMLItemTree, ClearingASwappableItemMarksItNotLoaded) {
  TfrxXMLItem page;
  // An item with a child and a grandchild counts as loaded.
  page.Add()->Add();
  EXPECT_TRUE(page.Loaded());
  page.Clear();
  EXPECT_TRUE(page.Loaded());  // an ordinary item stays loaded
  page.Add();
  // Clear marks the item not loaded only after SetUnloadable(true).
  page.SetUnloadable(true);
  page.Clear();
  EXPECT_FALSE(page.Loaded());
  EXPECT_EQ(page.Count(), 0);
}

TEST(TfrxXMLItemTree, NameAndTextKeepEachOther) {
  TfrxXMLItem item;
  item.SetText("a=\"1\"");
  item.SetName("Página");  // code page 1252 holds the accent
  EXPECT_EQ(item.Name(), "Página");
  EXPECT_EQ(item.Text(), "a=\"1\"");
  EXPECT_EQ(item.NameBytes(), std::string_view("P\xE1gina"));
  item.SetText("");
  EXPECT_EQ(item.Name(), "Página");
  EXPECT_TRUE(item.Text().isEmpty());
}

TEST(TfrxXMLItemTree, DestroyingADeepChainDoesNotRecurse) {
  auto root = std::make_unique<TfrxXMLItem>();
  TfrxXMLItem* item = root.get();
  // Builds a chain one million levels deep, each item the only child of the one before.
  for (int i = 0; i < 1000000; ++i) item = item->Add();
  root.reset();  // would overflow the stack if destruction recursed
  SUCCEED();
}

}  // namespace
