#pragma once

#include <QString>

class TfrxXMLItem;
class TfrxXMLDocument;
class TfrxCustomPreviewPages;

// The outline of a prepared report: a tree of named places (text, page, top)
// that is read and written level by level through a current item, CurItem,
// whose children are the entries being read or added.
class TfrxCustomOutline {
 public:
  virtual ~TfrxCustomOutline() = default;
  TfrxCustomOutline(const TfrxCustomOutline&) = delete;
  TfrxCustomOutline& operator=(const TfrxCustomOutline&) = delete;

  // Adds a child of CurItem on the current page; it becomes CurItem.
  virtual void AddItem(const QString& Text, int Top) = 0;
  // Child Index of CurItem. Page and Top are set only when the entry has them.
  virtual void GetItem(int Index, QString& Text, int& Page, int& Top) const = 0;
  virtual void LevelDown(int Index) = 0;
  virtual void LevelRoot() = 0;
  virtual void LevelUp() = 0;
  // The number of children of CurItem.
  virtual int Count() const = 0;
  // The last child of CurItem, or null.
  virtual TfrxXMLItem* GetCurPosition() const = 0;

 protected:
  TfrxCustomOutline() = default;
};

// The outline kept in the `outline` section of the prepared report's
// document: items named `item` with text="…" page="…" top="…", nested as the
// outline is nested.
class TfrxOutline final : public TfrxCustomOutline {
 public:
  // Document gives the section; PreviewPages gives the current page for AddItem.
  TfrxOutline(TfrxXMLDocument& Document, const TfrxCustomPreviewPages& PreviewPages);

  const TfrxCustomPreviewPages& PreviewPages() const { return FPreviewPages; }
  TfrxXMLItem* CurItem() const { return FCurItem; }

  void AddItem(const QString& Text, int Top) override;
  void GetItem(int Index, QString& Text, int& Page, int& Top) const override;
  void LevelDown(int Index) override;
  // Also the way back after the document was replaced: CurItem is then the
  // new document's section.
  void LevelRoot() override;
  void LevelUp() override;
  int Count() const override;
  TfrxXMLItem* GetCurPosition() const override;

 private:
  TfrxXMLItem* Child(int Index) const;

  TfrxXMLDocument& FDocument;
  const TfrxCustomPreviewPages& FPreviewPages;
  TfrxXMLItem* FCurItem = nullptr;
};

// The attributes of an outline or anchor item: text="…" page="…" top="…".
void frxWritePlace(TfrxXMLItem& Item, const QString& Text, int Page, int Top);
// An integer attribute; Default when the item has none. EConvertError when
// its text is not a number.
int frxReadIntProp(const TfrxXMLItem& Item, const QString& Name, int Default);
