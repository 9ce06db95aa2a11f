/*
 * Keeps a prepared report's outline as nested `item` children of the document's `outline` section,
 * and walks it through FCurItem, the item whose children are read or added. AddItem writes the
 * text, the preview pages' current page and the top, then makes the new item current, so nested
 * entries follow and a caller climbs back with LevelUp. LevelUp never climbs above the section.
 * GetItem and LevelDown go through Child, which checks the index against Count. frxWritePlace and
 * frxReadIntProp also serve the anchors.
 */
#include "storage/outline.h"

#include "storage/preview_pages.h"
#include "storage/value_text.h"
#include "storage/wide_strings.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

void frxWritePlace(TfrxXMLItem& Item, const QString& Text, int Page, int Top) {
  Item.SetName(QStringLiteral("item"));
  Item.SetText({});
  Item.WriteProp(QStringLiteral("text"), Text);
  Item.WriteProp(QStringLiteral("page"), QString::number(Page));
  Item.WriteProp(QStringLiteral("top"), QString::number(Top));
}

int frxReadIntProp(const TfrxXMLItem& Item, const QString& Name, int Default) {
  // A value that is present but not a number still reaches StrToInt.
  if (!Item.PropExists(Name)) return Default;
  return StrToInt(Item.ReadProp(Name));
}

TfrxOutline::TfrxOutline(TfrxXMLDocument& Document, const TfrxCustomPreviewPages& PreviewPages)
    : FDocument(Document), FPreviewPages(PreviewPages) {}

TfrxXMLItem* TfrxOutline::Child(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FCurItem->ChildAt(Index);
}

void TfrxOutline::AddItem(const QString& Text, int Top) {
  // If AddItem comes before any level call, the section becomes current first.
  if (!FCurItem) LevelRoot();
  TfrxXMLItem* item = FCurItem->Add();
  frxWritePlace(*item, Text, FPreviewPages.CurPage, Top);
  FCurItem = item;
}

void TfrxOutline::GetItem(int Index, QString& Text, int& Page, int& Top) const {
  const TfrxXMLItem* item = Child(Index);
  Text = item->ReadProp(QStringLiteral("text"));
  // The incoming Page and Top act as the defaults, so they keep the caller's values when the entry
  // lacks them.
  Page = frxReadIntProp(*item, QStringLiteral("page"), Page);
  Top = frxReadIntProp(*item, QStringLiteral("top"), Top);
}

void TfrxOutline::LevelDown(int Index) { FCurItem = Child(Index); }

void TfrxOutline::LevelRoot() { FCurItem = FDocument.Root()->FindItem(QStringLiteral("outline")); }

void TfrxOutline::LevelUp() {
  // Stays put once the current item is the section, or has no parent.
  if (FCurItem && FCurItem->Parent() && FCurItem != FDocument.Root()->FindItem(QStringLiteral("outline")))
    FCurItem = FCurItem->Parent();
}

int TfrxOutline::Count() const { return FCurItem ? FCurItem->Count() : 0; }

// After AddItem followed by LevelUp, this is the entry just added; it is null when FCurItem is
// null, because Count is then 0.
TfrxXMLItem* TfrxOutline::GetCurPosition() const { return Count() > 0 ? FCurItem->ChildAt(Count() - 1) : nullptr; }
