/*
 * Implements the compact element item: where its name and attribute text live, how its child list
 * grows, how a subtree is destroyed, and how single attributes are edited inside the text. Name
 * and text are read from bytes placed right behind the object (items made by NewWithData) or, once
 * set, from a Data copy in the Extra block. Every setter ends in SetNameAndText, which builds that
 * copy. The Extra block also holds the child pointers, so the list grows by reallocating the
 * block. Attribute access works on the UTF-8 text directly around the position that LocateProp
 * finds.
 */
#include "storage/xml_item.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/code_page.h"
#include "storage/xml_escape.h"
#include "storage/xml_item_pool.h"

// What only some items need, followed in the same allocation by the child
// list (Capacity pointers). Only its item points to it, so it can move when
// the list grows.
struct TfrxXMLItem::Extra {
  // Start of the item in its swap stream; zero until SetOffset stores another value.
  qint64 Offset = 0;
  // A changed name and text: [uint32 name length][uint32 text length][bytes].
  char* Data = nullptr;
  // Owned; it is null whenever the value is empty, and Value() then returns an empty string.
  QString* Value = nullptr;
  quint32 Count = 0;
  // Capacity counts the pointer slots allocated behind the struct; it is zero for a block made by
  // EnsureExtra.
  quint32 Capacity = 0;
  // True by default, so an item stops being loaded only through SetLoaded or Clear.
  bool Loaded = true;
  bool Unloadable = false;
};

namespace {

constexpr size_t kDataHeader = 2 * sizeof(quint32);

quint32 LengthAt(const char* data, int slot) {
  quint32 n;
  // The length is copied out with memcpy rather than read through a typed pointer into the char
  // buffer.
  std::memcpy(&n, data + slot * sizeof(quint32), sizeof n);
  return n;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// memcpy of a view, which may be empty with a null data pointer.
char* CopyBytes(char* to, std::string_view from) {
  if (!from.empty()) std::memcpy(to, from.data(), from.size());
  return to + from.size();
}

void* Allocate(size_t size) {
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

bool SameXMLName(std::string_view A, std::string_view B) {
  // Byte lengths must match before any decoding, for non-ASCII names as well.
  if (A.size() != B.size()) return false;
  if (IsAscii(A) && IsAscii(B)) {
    for (size_t i = 0; i < A.size(); ++i)
      if (AsciiUpper(A[i]) != AsciiUpper(B[i])) return false;
    return true;
  }
  // Only names with non-ASCII bytes pay for decoding to QString.
  return QString::compare(DecodeCodePage(A), DecodeCodePage(B), Qt::CaseInsensitive) == 0;
}

void* TfrxXMLItem::operator new(size_t Size) { return Allocate(Size); }

void TfrxXMLItem::operator delete(void* Pointer) noexcept { std::free(Pointer); }

void TfrxXMLItem::operator delete(TfrxXMLItem* Item, std::destroying_delete_t) {
  // FPooled is read before the destructor runs, because the object must not be read afterwards.
  const bool pooled = Item->FPooled;
  Item->~TfrxXMLItem();
  if (pooled)
    TfrxXMLItemPool::Release(Item);
  else
    std::free(Item);
}

// AddressSanitizer cannot see overruns between items packed in one block, so
// sanitized builds (the fuzzer's) allocate every item on its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolItems = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolItems = false;
#else
constexpr bool kPoolItems = true;
#endif
#else
constexpr bool kPoolItems = true;
#endif

TfrxXMLItem* TfrxXMLItem::NewWithData(std::string_view NameBytes, std::string_view TextUtf8) {
  const size_t size = sizeof(TfrxXMLItem) + NameBytes.size() + TextUtf8.size();
  // The name must fit the 16 bits of FNameLength. For example, the name "page" with 20 text bytes
  // needs sizeof(TfrxXMLItem) + 24 bytes from the pool.
  if (!kPoolItems || size > TfrxXMLItemPool::MaxPooled || NameBytes.size() > 0xFFFF) {
    // Rare: long texts (pictures) go to the heap with the item kept small.
    auto* item = new TfrxXMLItem;
    item->SetNameAndText(NameBytes, TextUtf8);
    return item;
  }
  // The global placement new is used here, so the class operator new is bypassed. The name bytes
  // and then the text bytes follow directly at item + 1.
  auto* item = ::new (TfrxXMLItemPool::Allocate(size)) TfrxXMLItem;
  item->FPooled = true;
  CopyBytes(CopyBytes(reinterpret_cast<char*>(item + 1), NameBytes), TextUtf8);
  item->FNameLength = quint16(NameBytes.size());
  item->FTextLength = quint32(TextUtf8.size());
  return item;
}

TfrxXMLItem::~TfrxXMLItem() {
  // The item leaves its parent first, so the parent's list does not keep a dangling pointer.
  if (FParent) FParent->Detach(this);
  if (!FExtra) return;
  if (FExtra->Count > 0) {
    // The children are copied out and Count is zeroed before they are destroyed, so the list no
    // longer names them while they go.
    std::vector<TfrxXMLItem*> children(Children(), Children() + FExtra->Count);
    FExtra->Count = 0;
    DestroyTree(std::move(children));
  }
  std::free(FExtra->Data);
  delete FExtra->Value;
  // Freeing the block also frees the child list, which shares its allocation.
  std::free(FExtra);
}

void TfrxXMLItem::DestroyTree(std::vector<TfrxXMLItem*> Pending) {
  // Without recursion, so that deeply nested documents cannot exhaust the stack.
  while (!Pending.empty()) {
    TfrxXMLItem* item = Pending.back();
    Pending.pop_back();
    // With the parent pointer cleared, the child's destructor does not call Detach on a parent
    // that is itself being destroyed or emptied.
    item->FParent = nullptr;
    if (item->FExtra) {
      // Grandchildren join the stack and the item's Count is zeroed. Its destructor then sees no
      // children, and every level is handled by this loop.
      Pending.insert(Pending.end(), item->Children(), item->Children() + item->FExtra->Count);
      item->FExtra->Count = 0;
    }
    delete item;
  }
}

TfrxXMLItem::Extra& TfrxXMLItem::EnsureExtra() {
  // A block made here has no child slots; AdoptChildren and AppendChild grow it with realloc.
  if (!FExtra) FExtra = ::new (Allocate(sizeof(Extra))) Extra;
  return *FExtra;
}

TfrxXMLItem** TfrxXMLItem::Children() const {
  return reinterpret_cast<TfrxXMLItem**>(reinterpret_cast<char*>(FExtra) + sizeof(Extra));
}

std::string_view TfrxXMLItem::NameBytes() const {
  // Data holds [name length][text length][name][text]. With the name "ab" and the text x="1", the
  // lengths are 2 and 5, the name starts at offset 8 and the text at 10.
  if (FExtra && FExtra->Data) return {FExtra->Data + kDataHeader, LengthAt(FExtra->Data, 0)};
  return {reinterpret_cast<const char*>(this + 1), FNameLength};
}

std::string_view TfrxXMLItem::TextUtf8() const {
  if (FExtra && FExtra->Data)
    return {FExtra->Data + kDataHeader + LengthAt(FExtra->Data, 0), LengthAt(FExtra->Data, 1)};
  return {reinterpret_cast<const char*>(this + 1) + FNameLength, FTextLength};
}

void TfrxXMLItem::SetNameAndText(std::string_view Name, std::string_view Text) {
  // Both views may point into the current data: build the new copy first.
  char* data = nullptr;
  if (!Name.empty() || !Text.empty()) {
    // One buffer holds both lengths and both texts. When both are empty, no buffer is made and no
    // Extra block is created.
    data = static_cast<char*>(Allocate(kDataHeader + Name.size() + Text.size()));
    const quint32 lengths[2] = {quint32(Name.size()), quint32(Text.size())};
    std::memcpy(data, lengths, kDataHeader);
    CopyBytes(CopyBytes(data + kDataHeader, Name), Text);
  }
  if (FExtra) std::free(FExtra->Data);
  FNameLength = FTextLength = 0;  // the bytes behind the object are no longer used
  if (data)
    EnsureExtra().Data = data;
  else if (FExtra)
    FExtra->Data = nullptr;
}

void TfrxXMLItem::SetNameBytes(std::string_view Name) { SetNameAndText(Name, TextUtf8()); }
void TfrxXMLItem::SetTextUtf8(std::string_view Text) { SetNameAndText(NameBytes(), Text); }

QString TfrxXMLItem::Name() const { return DecodeCodePage(NameBytes()); }
void TfrxXMLItem::SetName(const QString& Name) { SetNameBytes(EncodeCodePage(Name)); }

QString TfrxXMLItem::Text() const {
  const std::string_view text = TextUtf8();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// QString::toStdString yields UTF-8, which is the stored form.
void TfrxXMLItem::SetText(const QString& Text) { SetTextUtf8(Text.toStdString()); }

QString TfrxXMLItem::Value() const { return FExtra && FExtra->Value ? *FExtra->Value : QString(); }

void TfrxXMLItem::SetValue(const QString& Value) {
  // Clearing an absent value allocates nothing.
  if (Value.isEmpty() && !FExtra) return;
  Extra& extra = EnsureExtra();
  delete extra.Value;
  extra.Value = Value.isEmpty() ? nullptr : new QString(Value);
}

TfrxXMLItem* TfrxXMLItem::Root() {
  TfrxXMLItem* item = this;
  while (item->FParent) item = item->FParent;
  return item;
}

int TfrxXMLItem::Count() const { return FExtra ? int(FExtra->Count) : 0; }

TfrxXMLItem* TfrxXMLItem::ChildAt(int Index) const {
  Q_ASSERT(Index >= 0 && Index < Count());
  return Children()[Index];
}

void TfrxXMLItem::AdoptChildren(TfrxXMLItem* const* Items, size_t Count) {
  if (Count == 0) return;
  const size_t have = FExtra ? FExtra->Count : 0;
  // Here the list grows only to the exact size needed; AppendChild is what adds slack.
  if (!FExtra || FExtra->Capacity < have + Count) {
    const size_t capacity = have + Count;
    void* memory = std::realloc(FExtra, sizeof(Extra) + capacity * sizeof(TfrxXMLItem*));
    if (!memory) throw std::bad_alloc();
    // realloc of a null block allocates a new one, and its Extra must then be constructed. An
    // existing block keeps its fields and child pointers.
    if (!FExtra) ::new (memory) Extra;
    FExtra = static_cast<Extra*>(memory);
    FExtra->Capacity = quint32(capacity);
  }
  for (size_t i = 0; i < Count; ++i) {
    // The items are not detached from any earlier parent here, so they must have none.
    Items[i]->FParent = this;
    Children()[have + i] = Items[i];
  }
  FExtra->Count = quint32(have + Count);
}

void TfrxXMLItem::AppendChild(TfrxXMLItem* Item) {
  if (FExtra && FExtra->Count == FExtra->Capacity) {
    // Grow geometrically; AdoptChildren then finds room.
    const size_t capacity = std::max<size_t>(4, size_t(FExtra->Capacity) * 2);
    void* memory = std::realloc(FExtra, sizeof(Extra) + capacity * sizeof(TfrxXMLItem*));
    if (!memory) throw std::bad_alloc();
    FExtra = static_cast<Extra*>(memory);
    FExtra->Capacity = quint32(capacity);
  }
  AdoptChildren(&Item, 1);
}

TfrxXMLItem* TfrxXMLItem::Add() {
  auto* item = new TfrxXMLItem;
  AppendChild(item);
  return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* Item) {
  // Adding a child of this same item moves that child to the end.
  if (Item->FParent) Item->FParent->Detach(Item);
  AppendChild(Item);
}

void TfrxXMLItem::InsertItem(int Index, TfrxXMLItem* Item) {
  AddItem(Item);
  TfrxXMLItem** children = Children();
  const size_t n = FExtra->Count;
  // The index is clamped to 0..n-1. With n = 5 after the append and Index 1, the last slot rotates
  // to position 1 and the old positions 1 to 3 shift right; a larger Index leaves the item last.
  const size_t to = std::min(size_t(std::max(Index, 0)), n - 1);
  std::rotate(children + to, children + n - 1, children + n);
}

void TfrxXMLItem::Detach(TfrxXMLItem* Child) {
  TfrxXMLItem** children = Children();
  // Items are most often removed from the end.
  for (size_t i = FExtra->Count; i-- > 0;) {
    if (children[i] == Child) {
      // Closing the gap keeps the remaining children in order.
      std::memmove(children + i, children + i + 1, (FExtra->Count - i - 1) * sizeof(TfrxXMLItem*));
      --FExtra->Count;
      break;
    }
  }
  Child->FParent = nullptr;
}

int TfrxXMLItem::Find(const QString& Name) const {
  // The wanted name is encoded once to code page bytes, the form in which names are stored.
  const std::string name = EncodeCodePage(Name);
  for (int i = 0; i < Count(); ++i)
    if (SameXMLName(ChildAt(i)->NameBytes(), name)) return i;
  return -1;
}

TfrxXMLItem* TfrxXMLItem::FindItem(const QString& Name) {
  const int i = Find(Name);
  if (i >= 0) return ChildAt(i);
  // A missing child is created with that name, so FindItem always returns an item.
  TfrxXMLItem* item = Add();
  item->SetName(Name);
  return item;
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem* Item) const {
  for (int i = 0; i < Count(); ++i)
    if (ChildAt(i) == Item) return i;
  return -1;
}

void TfrxXMLItem::Clear() {
  if (!FExtra) return;
  std::vector<TfrxXMLItem*> children(Children(), Children() + FExtra->Count);
  FExtra->Count = 0;
  DestroyTree(std::move(children));
  // Give the list back: a cleared item is often a page swapped out to save memory.
  if (FExtra->Capacity > 0) {
    FExtra = static_cast<Extra*>(std::realloc(FExtra, sizeof(Extra)));
    FExtra->Capacity = 0;
  }
  // This marks a swapped-out item: only items flagged unloadable lose their loaded state when
  // cleared.
  if (FExtra->Unloadable) FExtra->Loaded = false;
}

bool TfrxXMLItem::Loaded() const { return !FExtra || FExtra->Loaded; }
void TfrxXMLItem::SetLoaded(bool Value) {
  // The extra block is created only when the new value differs from the default.
  if (Value != Loaded()) EnsureExtra().Loaded = Value;
}
bool TfrxXMLItem::Unloadable() const { return FExtra && FExtra->Unloadable; }
void TfrxXMLItem::SetUnloadable(bool Value) {
  if (Value != Unloadable()) EnsureExtra().Unloadable = Value;
}
qint64 TfrxXMLItem::Offset() const { return FExtra ? FExtra->Offset : 0; }
void TfrxXMLItem::SetOffset(qint64 Value) {
  if (Value != Offset()) EnsureExtra().Offset = Value;
}

size_t TfrxXMLItem::LocateProp(const QString& Name) const {
  // Search " NAME=\"" in " " + text, ignoring case. Attribute names are ASCII;
  // the UTF-8 bytes of other characters never match them.
  std::string key = " ";
  // The name is put in as UTF-8; only ASCII letters compare without regard to case.
  key += Name.toStdString();
  key += "=\"";
  const std::string_view text = TextUtf8();
  const size_t n = text.size() + 1;
  if (key.size() > n) return std::string_view::npos;
  // Index 0 stands for the virtual blank and index i for text[i - 1], so a returned i is also
  // where the name starts in the real text.
  auto at = [&](size_t i) { return i == 0 ? ' ' : text[i - 1]; };
  // In a text written by WriteProp, a match cannot start inside a value, because escaping turns
  // every double quote into &#34; and the key ends in one.
  for (size_t i = 0; i + key.size() <= n; ++i) {
    size_t k = 0;
    while (k < key.size() && AsciiUpper(at(i + k)) == AsciiUpper(key[k])) ++k;
    // For the text a="1" b="2" and the name b, the key " b=\"" matches at virtual index 6, and
    // text[6] is 'b'.
    if (k == key.size()) return i;
  }
  return std::string_view::npos;
}

bool TfrxXMLItem::PropExists(const QString& Name) const { return LocateProp(Name) != std::string_view::npos; }

QString TfrxXMLItem::ReadProp(const QString& Name) const {
  const size_t found = LocateProp(Name);
  if (found == std::string_view::npos) return {};
  const std::string_view text = TextUtf8();
  // The value starts right after the key (which began one place earlier in
  // the blank-prefixed text) and runs to the next double quote.
  const size_t start = found + size_t(Name.toUtf8().size()) + 2;
  const size_t end = text.find('"', start);
  if (end == std::string_view::npos) return {};
  const std::string_view value = text.substr(start, end - start);
  const QString decoded = QString::fromUtf8(value.data(), qsizetype(value.size()));
  // Unescaping runs only when an ampersand is present.
  return value.find('&') == std::string_view::npos ? decoded : UnescapeAttributeText(decoded);
}

void TfrxXMLItem::WriteProp(const QString& Name, const QString& Value) {
  std::string text(TextUtf8());
  const QByteArray name = Name.toUtf8();
  size_t insertAt = text.size();
  const size_t found = LocateProp(Name);
  if (found != std::string_view::npos) {
    // In the plain text the attribute's name begins at found (the blank
    // before it is found - 1, or the virtual leading blank).
    insertAt = found;
    // The old attribute is cut from its name through its closing quote, or to the end when no
    // quote follows. The new one goes into the same place, so attribute order is kept.
    const size_t quote = text.find('"', found + size_t(name.size()) + 2);
    const size_t end = quote == std::string::npos ? text.size() : quote + 1;
    text.erase(insertAt, end - insertAt);
  }
  std::string attribute;
  // Writing b=3 into a="1" b="2" erases from 6, finds a blank at 5 and gives a="1" b="3". A new
  // attribute goes to the end with a leading blank, except in an empty text.
  if (insertAt > 0 && text[insertAt - 1] != ' ') attribute += ' ';
  attribute.append(name.constData(), size_t(name.size()));
  attribute += "=\"";
  attribute += EscapeAttributeText(Value).toStdString();
  attribute += '"';
  text.insert(insertAt, attribute);
  SetTextUtf8(text);
}

void TfrxXMLItem::DeleteProp(const QString& Name) {
  const size_t found = LocateProp(Name);
  if (found == std::string_view::npos) return;
  // Rewriting the value as empty first makes the attribute exactly name + '=""' at found, so its
  // length is known without a search.
  WriteProp(Name, QString());
  // Name, '=""' and the character after it (normally the separating blank).
  std::string text(TextUtf8());
  // Deleting b from a="1" b="2" c="3" erases 'b="" ' at 6 and leaves a="1" c="3". For the last
  // attribute the erase stops at the end of the text, and the blank before it stays.
  text.erase(found, size_t(Name.toUtf8().size()) + 4);
  SetTextUtf8(text);
}
