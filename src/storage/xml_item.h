#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// One element of the storage XML dialect: a name, one unparsed attribute text
// of name="value" pairs, and ordered children that the item owns.
//
// A prepared report holds hundreds of thousands of these, so the item is kept
// small: an item made by the reader carries its name (8-bit code page bytes)
// and attribute text (UTF-8) in the same allocation, right behind the object;
// what only some items need (children, value, swap state, a changed name or
// text) lives in one block created on first use, the child list inside it.
class TfrxXMLItem {
 public:
  TfrxXMLItem() = default;
  // The reader places items, with their name and text behind them, in pooled
  // memory; `delete` returns each item to where it came from.
  static void* operator new(size_t Size);
  static void operator delete(TfrxXMLItem* Item, std::destroying_delete_t);
  // Only for a constructor that fails inside `new`.
  static void operator delete(void* Pointer) noexcept;
  // Destroys the children and leaves the parent's child list.
  ~TfrxXMLItem();
  TfrxXMLItem(const TfrxXMLItem&) = delete;
  TfrxXMLItem& operator=(const TfrxXMLItem&) = delete;

  QString Name() const;
  void SetName(const QString& Name);
  // The name as stored: bytes of the system code page (1252).
  std::string_view NameBytes() const;
  void SetNameBytes(std::string_view Name);

  // All attributes as one text.
  QString Text() const;
  void SetText(const QString& Text);
  // The attribute text as stored, UTF-8.
  std::string_view TextUtf8() const;
  void SetTextUtf8(std::string_view Text);

  // Sets name bytes and UTF-8 attribute text at once (one allocation).
  void SetNameAndText(std::string_view NameBytes, std::string_view TextUtf8);

  // Character content; written only, never filled by the reader.
  QString Value() const;
  void SetValue(const QString& Value);

  TfrxXMLItem* Parent() const { return FParent; }
  // The topmost ancestor (the item itself when it has no parent).
  TfrxXMLItem* Root();

  int Count() const;
  TfrxXMLItem* ChildAt(int Index) const;
  TfrxXMLItem* operator[](int Index) const { return ChildAt(Index); }
  // Creates a child with empty name and text, appends it and returns it.
  TfrxXMLItem* Add();
  // Appends an item; it leaves its previous parent first. This item owns it.
  void AddItem(TfrxXMLItem* Item);
  void AddItem(std::unique_ptr<TfrxXMLItem> Item) { AddItem(Item.release()); }
  // As AddItem, then moves the item to position Index.
  void InsertItem(int Index, TfrxXMLItem* Item);
  // Index of the first child named Name, ignoring letter case, or -1.
  int Find(const QString& Name) const;
  // The child that Find gives; a new child of that name when there is none.
  TfrxXMLItem* FindItem(const QString& Name);
  int IndexOf(const TfrxXMLItem* Item) const;
  // Destroys every child; a swappable item is then no longer loaded.
  void Clear();

  // Value of an attribute, unescaped; empty when it is absent. Names match
  // without regard to case and only where a blank precedes them.
  QString ReadProp(const QString& Name) const;
  void WriteProp(const QString& Name, const QString& Value);
  bool PropExists(const QString& Name) const;
  void DeleteProp(const QString& Name);

  // Swap state: false while the children of a swappable item are out of memory.
  bool Loaded() const;
  void SetLoaded(bool Value);
  bool Unloadable() const;
  void SetUnloadable(bool Value);
  // Where the swapped-out item starts in its swap stream (up to 2^40).
  qint64 Offset() const;
  void SetOffset(qint64 Value);

 private:
  struct Extra;
  Extra& EnsureExtra();
  friend class TfrxXMLReader;
  // A new item with its name and text in the same allocation.
  static TfrxXMLItem* NewWithData(std::string_view NameBytes, std::string_view TextUtf8);
  // Appends items that have no parent yet, growing the list to fit exactly.
  void AdoptChildren(TfrxXMLItem* const* Items, size_t Count);
  void AppendChild(TfrxXMLItem* Item);
  TfrxXMLItem** Children() const;
  void Detach(TfrxXMLItem* Child);
  static void DestroyTree(std::vector<TfrxXMLItem*> Pending);
  // Byte offset in the attribute text where " Name=\"" would begin when a
  // blank is put in front of the text, or npos.
  size_t LocateProp(const QString& Name) const;

  TfrxXMLItem* FParent = nullptr;
  Extra* FExtra = nullptr;
  // Lengths of the name and text stored right behind the object (zero for an
  // item made with new); unused once the extra block holds a changed copy.
  quint16 FNameLength = 0;
  bool FPooled = false;  // the item lives in TfrxXMLItemPool memory
  quint32 FTextLength = 0;
};

// Case-insensitive comparison of two names in code page bytes.
bool SameXMLName(std::string_view A, std::string_view B);
