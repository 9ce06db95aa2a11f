#include "storage/xml_item.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/code_page.h"
#include "storage/xml_escape.h"

// What only some items need; created on first use so that the many leaf
// records of a prepared report stay small.
struct TfrxXMLItem::Extra {
  std::vector<TfrxXMLItem*> Children;
  std::unique_ptr<QString> Value;
  qint64 Offset = 0;
  bool Loaded = true;
  bool Unloadable = false;
};

namespace {

constexpr size_t kHeader = 2 * sizeof(quint32);

quint32 LengthAt(const char* data, int slot) {
  quint32 n;
  std::memcpy(&n, data + slot * sizeof(quint32), sizeof n);
  return n;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool SameXMLName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  if (IsAscii(A) && IsAscii(B)) {
    for (size_t i = 0; i < A.size(); ++i)
      if (AsciiUpper(A[i]) != AsciiUpper(B[i])) return false;
    return true;
  }
  return QString::compare(DecodeCodePage(A), DecodeCodePage(B), Qt::CaseInsensitive) == 0;
}

TfrxXMLItem::~TfrxXMLItem() {
  if (FParent) FParent->Detach(this);
  if (FExtra) {
    DestroyTree(std::move(FExtra->Children));
    delete FExtra;
  }
  std::free(FData);
}

void TfrxXMLItem::DestroyTree(std::vector<TfrxXMLItem*> Pending) {
  // Without recursion, so that deeply nested documents cannot exhaust the stack.
  while (!Pending.empty()) {
    TfrxXMLItem* item = Pending.back();
    Pending.pop_back();
    item->FParent = nullptr;
    if (item->FExtra) {
      Pending.insert(Pending.end(), item->FExtra->Children.begin(), item->FExtra->Children.end());
      item->FExtra->Children.clear();
    }
    delete item;
  }
}

TfrxXMLItem::Extra& TfrxXMLItem::EnsureExtra() {
  if (!FExtra) FExtra = new Extra;
  return *FExtra;
}

std::string_view TfrxXMLItem::NameBytes() const {
  if (!FData) return {};
  return {FData + kHeader, LengthAt(FData, 0)};
}

std::string_view TfrxXMLItem::TextUtf8() const {
  if (!FData) return {};
  return {FData + kHeader + LengthAt(FData, 0), LengthAt(FData, 1)};
}

void TfrxXMLItem::SetData(std::string_view Name, std::string_view Text) {
  char* data = nullptr;
  if (!Name.empty() || !Text.empty()) {
    data = static_cast<char*>(std::malloc(kHeader + Name.size() + Text.size()));
    if (!data) throw std::bad_alloc();
    const quint32 lengths[2] = {quint32(Name.size()), quint32(Text.size())};
    std::memcpy(data, lengths, kHeader);
    if (!Name.empty()) std::memcpy(data + kHeader, Name.data(), Name.size());
    if (!Text.empty()) std::memcpy(data + kHeader + Name.size(), Text.data(), Text.size());
  }
  std::free(FData);
  FData = data;
}

void TfrxXMLItem::SetNameBytes(std::string_view Name) {
  // Copy first: the new name may point into the old block.
  const std::string text(TextUtf8());
  SetData(std::string(Name), text);
}

void TfrxXMLItem::SetTextUtf8(std::string_view Text) {
  const std::string name(NameBytes());
  SetData(name, std::string(Text));
}

void TfrxXMLItem::SetNameAndText(std::string_view NameBytes, std::string_view TextUtf8) {
  SetData(std::string(NameBytes), std::string(TextUtf8));
}

QString TfrxXMLItem::Name() const { return DecodeCodePage(NameBytes()); }
void TfrxXMLItem::SetName(const QString& Name) { SetNameBytes(EncodeCodePage(Name)); }

QString TfrxXMLItem::Text() const {
  const std::string_view text = TextUtf8();
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void TfrxXMLItem::SetText(const QString& Text) { SetTextUtf8(Text.toStdString()); }

QString TfrxXMLItem::Value() const { return FExtra && FExtra->Value ? *FExtra->Value : QString(); }

void TfrxXMLItem::SetValue(const QString& Value) {
  if (Value.isEmpty() && !FExtra) return;
  EnsureExtra().Value = Value.isEmpty() ? nullptr : std::make_unique<QString>(Value);
}

TfrxXMLItem* TfrxXMLItem::Root() {
  TfrxXMLItem* item = this;
  while (item->FParent) item = item->FParent;
  return item;
}

int TfrxXMLItem::Count() const { return FExtra ? int(FExtra->Children.size()) : 0; }

TfrxXMLItem* TfrxXMLItem::ChildAt(int Index) const {
  Q_ASSERT(Index >= 0 && Index < Count());
  return FExtra->Children[size_t(Index)];
}

TfrxXMLItem* TfrxXMLItem::Add() {
  auto* item = new TfrxXMLItem;
  item->FParent = this;
  EnsureExtra().Children.push_back(item);
  return item;
}

void TfrxXMLItem::AddItem(TfrxXMLItem* Item) {
  if (Item->FParent) Item->FParent->Detach(Item);
  Item->FParent = this;
  EnsureExtra().Children.push_back(Item);
}

void TfrxXMLItem::InsertItem(int Index, TfrxXMLItem* Item) {
  AddItem(Item);
  auto& children = FExtra->Children;
  const size_t to = std::min(size_t(std::max(Index, 0)), children.size() - 1);
  std::rotate(children.begin() + ptrdiff_t(to), children.end() - 1, children.end());
}

void TfrxXMLItem::Detach(TfrxXMLItem* Child) {
  auto& children = FExtra->Children;
  // Items are most often removed from the end (pages deleted while reading).
  auto it = std::find(children.rbegin(), children.rend(), Child);
  if (it != children.rend()) children.erase(std::next(it).base());
  Child->FParent = nullptr;
}

int TfrxXMLItem::Find(const QString& Name) const {
  const std::string name = EncodeCodePage(Name);
  for (int i = 0; i < Count(); ++i)
    if (SameXMLName(ChildAt(i)->NameBytes(), name)) return i;
  return -1;
}

TfrxXMLItem* TfrxXMLItem::FindItem(const QString& Name) {
  const int i = Find(Name);
  if (i >= 0) return ChildAt(i);
  TfrxXMLItem* item = Add();
  item->SetName(Name);
  return item;
}

int TfrxXMLItem::IndexOf(const TfrxXMLItem* Item) const {
  if (!FExtra) return -1;
  auto it = std::find(FExtra->Children.begin(), FExtra->Children.end(), Item);
  return it == FExtra->Children.end() ? -1 : int(it - FExtra->Children.begin());
}

void TfrxXMLItem::Clear() {
  if (!FExtra) return;
  std::vector<TfrxXMLItem*> children = std::move(FExtra->Children);
  FExtra->Children.clear();
  DestroyTree(std::move(children));
  if (FExtra->Unloadable) FExtra->Loaded = false;
}

bool TfrxXMLItem::Loaded() const { return !FExtra || FExtra->Loaded; }
void TfrxXMLItem::SetLoaded(bool Value) {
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
  const std::string key = " " + Name.toStdString() + "=\"";
  const std::string_view text = TextUtf8();
  const size_t n = text.size() + 1;
  if (key.size() > n) return std::string_view::npos;
  auto at = [&](size_t i) { return i == 0 ? ' ' : text[i - 1]; };
  for (size_t i = 0; i + key.size() <= n; ++i) {
    size_t k = 0;
    while (k < key.size() && AsciiUpper(at(i + k)) == AsciiUpper(key[k])) ++k;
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
    const size_t quote = text.find('"', found + size_t(name.size()) + 2);
    const size_t end = quote == std::string::npos ? text.size() : quote + 1;
    text.erase(insertAt, end - insertAt);
  }
  std::string attribute;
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
  WriteProp(Name, QString());
  // Name, '=""' and the character after it (normally the separating blank).
  std::string text(TextUtf8());
  text.erase(found, size_t(Name.toUtf8().size()) + 4);
  SetTextUtf8(text);
}
