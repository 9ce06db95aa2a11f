// Fuzz target: whole documents of the storage XML dialect through
// TfrxXMLDocument, loaded fully from one buffer and with partial loading
// through a stream of short reads.
//
// Bad input may only end in an Exception. Anything else escaping, a sanitizer
// report, or one of the broken invariants below (abort) is a finding:
// - a full load and a partial load of the same bytes agree on success;
// - every swapped-out item of a partial load loads back, and then the two
//   trees are the same;
// - saving a loaded document never fails, leaves swapped-out items swapped
//   out, and gives bytes that load again into a tree of the same items.

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "storage/xml_document.h"
#include "storage/xml_item.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::exception* cause = nullptr) {
  std::fprintf(stderr, "xml_reader_fuzz: %s%s%s\n", what, cause ? ": " : "", cause ? cause->what() : "");
  std::abort();
}

// Every item in document order. Iterative: inputs nest tens of thousands deep.
std::vector<TfrxXMLItem*> AllItems(TfrxXMLItem* root) {
  std::vector<TfrxXMLItem*> items;
  std::vector<TfrxXMLItem*> pending{root};
  while (!pending.empty()) {
    TfrxXMLItem* item = pending.back();
    pending.pop_back();
    items.push_back(item);
    for (int i = item->Count() - 1; i >= 0; --i) pending.push_back(item->ChildAt(i));
  }
  return items;
}

bool IsSwappedOut(const TfrxXMLItem* item) { return item->Unloadable() && !item->Loaded(); }

bool LoadFull(TfrxXMLDocument& doc, const QByteArray& bytes) {
  QBuffer stream;
  stream.setData(bytes);
  stream.open(QIODevice::ReadOnly);
  try {
    doc.LoadFromStream(stream);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A stream that hands out at most a few bytes per read, as pipes and sockets
// may. With it the reader refills its buffer in the middle of tags, comments
// and markers even for the small inputs the fuzzer mostly makes.
class ShortReadBuffer : public QBuffer {
 public:
  explicit ShortReadBuffer(qint64 chunk) : FChunk(chunk) {}

 protected:
  qint64 readData(char* data, qint64 maxSize) override { return QBuffer::readData(data, std::min(maxSize, FChunk)); }

 private:
  qint64 FChunk;
};

// 1 to 64 bytes per read, fixed for a given input.
qint64 ChunkSizeFor(const QByteArray& bytes) {
  quint32 hash = 2166136261u;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return 1 + qint64(hash % 64);
}

// Partial loading reads through short reads, so that comparing it with a
// full load also checks that where the stream splits the input changes nothing.
bool LoadPartial(TfrxXMLDocument& doc, const QByteArray& bytes) {
  auto stream = std::make_unique<ShortReadBuffer>(ChunkSizeFor(bytes));
  stream->setData(bytes);
  stream->open(QIODevice::ReadOnly);
  try {
    doc.LoadFromStream(std::move(stream), true);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Reads attributes the way report objects do. Malformed numeric references
// in a value raise EConvertError, which is an expected outcome.
void ReadSomeProps(const TfrxXMLItem* item) {
  static const QString kNames[] = {QStringLiteral("l"),  QStringLiteral("t"),    QStringLiteral("w"),
                                   QStringLiteral("h"),  QStringLiteral("Text"), QStringLiteral("Name"),
                                   QStringLiteral("ld"), QStringLiteral("")};
  for (const QString& name : kNames) {
    try {
      (void)item->ReadProp(name);
    } catch (const Exception&) {
    }
  }
  // The first attribute, as the text spells its name, must be found.
  // Attribute names are ASCII; other bytes may be stored as read.
  const std::string_view text = item->TextUtf8();
  const size_t assign = text.find("=\"");
  if (assign == std::string_view::npos || assign == 0) return;
  const std::string_view name = text.substr(0, assign);
  for (const char c : name)
    if (c == ' ' || static_cast<unsigned char>(c) >= 0x80) return;
  const QString qname = QString::fromLatin1(name.data(), qsizetype(name.size()));
  if (!item->PropExists(qname)) Fail("the first attribute of an item is not found");
  try {
    (void)item->ReadProp(qname);
  } catch (const Exception&) {
  }
}

void ReadAllProps(TfrxXMLItem* root) {
  for (const TfrxXMLItem* item : AllItems(root)) ReadSomeProps(item);
}

void LoadSwappedOutItems(TfrxXMLDocument& doc) {
  for (TfrxXMLItem* item : AllItems(doc.Root())) {
    if (!IsSwappedOut(item)) continue;
    try {
      doc.LoadItem(item);
    } catch (const std::exception& e) {
      Fail("a swapped-out item of a loaded document does not load back", &e);
    }
    if (!item->Loaded()) Fail("LoadItem left the item swapped out");
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ContainsSwapMarker(std::string_view s) {
  static constexpr std::string_view kMarker = "ld=\"0\"";
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i + kMarker.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < kMarker.size() && lower(s[i + k]) == kMarker[k]) ++k;
    if (k == kMarker.size()) return true;
  }
  return false;
}

enum class TextCheck {
  Exact,    // the same parse of the same bytes
  Resaved,  // after a save: the writer and reader may move the blanks at either end
};

// Compares names and nesting, and texts as Check allows. After a save, a text
// that still holds a swap marker is not compared: a load removes one marker
// per opening tag, so a round trip may take one more away.
bool SameTree(TfrxXMLItem* a, TfrxXMLItem* b, TextCheck check) {
  std::vector<std::pair<TfrxXMLItem*, TfrxXMLItem*>> pending{{a, b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x->NameBytes() != y->NameBytes() || x->Count() != y->Count()) return false;
    switch (check) {
      case TextCheck::Exact:
        if (x->TextUtf8() != y->TextUtf8()) return false;
        break;
      case TextCheck::Resaved:
        if (!ContainsSwapMarker(x->TextUtf8()) && TrimBlanks(x->TextUtf8()) != TrimBlanks(y->TextUtf8())) return false;
        break;
    }
    for (int i = 0; i < x->Count(); ++i) pending.emplace_back(x->ChildAt(i), y->ChildAt(i));
  }
  return true;
}

QByteArray Save(TfrxXMLDocument& doc) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  try {
    doc.SaveToStream(out);
  } catch (const std::exception& e) {
    Fail("saving a loaded document failed", &e);
  }
  return out.data();
}

// Saves Doc, loads the bytes again and compares with Expected (the fully
// loaded tree Doc stands for).
void CheckRoundTrip(TfrxXMLDocument& doc, TfrxXMLItem* expected, TextCheck check) {
  std::vector<TfrxXMLItem*> swappedOut;
  for (TfrxXMLItem* item : AllItems(doc.Root()))
    if (IsSwappedOut(item)) swappedOut.push_back(item);

  const QByteArray saved = Save(doc);

  for (const TfrxXMLItem* item : swappedOut)
    if (!IsSwappedOut(item) || item->Count() != 0) Fail("saving brought a swapped-out item back for good");

  TfrxXMLDocument again;
  if (!LoadFull(again, saved)) Fail("the saved form of a loaded document does not load");
  if (!SameTree(expected, again.Root(), check)) Fail("the saved form of a loaded document loads into another tree");
  ReadAllProps(again.Root());
}

void FuzzOne(const QByteArray& bytes) {
  TfrxXMLDocument full;
  const bool fullLoaded = LoadFull(full, bytes);
  TfrxXMLDocument partial;
  const bool partialLoaded = LoadPartial(partial, bytes);
  if (fullLoaded != partialLoaded) Fail("full and partial loading disagree on whether the input is valid");
  if (!fullLoaded) return;

  ReadAllProps(full.Root());
  CheckRoundTrip(full, full.Root(), TextCheck::Resaved);

  ReadAllProps(partial.Root());
  // The writer fetches swapped-out items back from the loaded stream.
  CheckRoundTrip(partial, full.Root(), TextCheck::Resaved);

  LoadSwappedOutItems(partial);
  if (!SameTree(full.Root(), partial.Root(), TextCheck::Exact))
    Fail("a partial load with every item loaded back differs from a full load");
  ReadAllProps(partial.Root());
  CheckRoundTrip(partial, partial.Root(), TextCheck::Resaved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A deep copy: the partial load keeps its stream past this call's data.
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  FuzzOne(bytes);
  return 0;
}
