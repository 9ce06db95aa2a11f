#include "storage/xml_reader.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "storage/code_page.h"
#include "storage/xml_document.h"

namespace {

// The read buffer starts at 4 KiB and doubles with each refill up to 1 MiB:
// few stream calls for a whole document, little over-reading for one item.
constexpr size_t kFirstBufferSize = 4096;
constexpr size_t kMaxBufferSize = 1 << 20;

// Index of the first '<' or '>' in p[0..n), or n. Both characters differ
// only in bit 1, so one comparison finds either.
size_t FindAngleBracket(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i bit1 = _mm_set1_epi8(0x02);
  const __m128i greater = _mm_set1_epi8('>');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, bit1), greater));
    if (mask) return i + size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  for (; i < n; ++i)
    if ((p[i] | 0x02) == '>') return i;
  return n;
}

// One open element while reading: the item being filled, or, for the
// children of a swapped-out item that are parsed only to find its end, the
// element's name alone. Children read so far wait on a shared stack from
// FirstChild on and are handed over when the element closes, so that every
// child list is allocated once, at its exact size.
struct OpenElement {
  TfrxXMLItem* Item;
  std::string SkippedName;
  bool Skipping;
  size_t FirstChild;
  std::string_view Name() const { return Item ? Item->NameBytes() : std::string_view(SkippedName); }
};

}  // namespace

TfrxXMLReader::TfrxXMLReader(QIODevice& Stream) : FStream(Stream), FSize(Stream.size()), FBufferPos(Stream.pos()) {}

TfrxXMLReader::~TfrxXMLReader() { FStream.seek(Position()); }

void TfrxXMLReader::SetPosition(qint64 Value) {
  FStream.seek(Value);
  FBufferPos = Value;
  FBufferFill = FBufferRead = 0;
}

void TfrxXMLReader::RaiseException() { throw TfrxInvalidXMLException(); }

bool TfrxXMLReader::FillBuffer() {
  FBufferPos += qint64(FBufferFill);
  FBufferFill = FBufferRead = 0;
  const qint64 left = FSize - FBufferPos;
  if (left <= 0) return false;
  if (FBufferSize < kMaxBufferSize) {
    FBufferSize = FBufferSize == 0 ? kFirstBufferSize : FBufferSize * 2;
    FBuffer = std::make_unique_for_overwrite<char[]>(FBufferSize);
  }
  const qint64 n = FStream.read(FBuffer.get(), std::min<qint64>(left, qint64(FBufferSize)));
  if (n < 0) throw EStreamError(QStringLiteral("Stream read error: %1").arg(FStream.errorString()));
  if (n == 0) return false;  // the stream is shorter than it said
  FBufferFill = size_t(n);
  return true;
}

void TfrxXMLReader::SkipComment() {
  // Ends at two dashes followed directly by '>'; a third dash starts the
  // count again, so "--->" does not end the comment.
  int dashes = 0;
  for (;;) {
    if (FBufferRead == FBufferFill && !FillBuffer()) RaiseException();
    const char c = FBuffer[FBufferRead++];
    if (c == '>' && dashes == 2) return;
    dashes = c == '-' ? (dashes == 2 ? 0 : dashes + 1) : 0;
  }
}

bool TfrxXMLReader::ReadTag() {
  FTag.clear();
  for (;;) {
    // Outside a tag: skip everything up to '<'.
    for (;;) {
      if (FBufferRead == FBufferFill && !FillBuffer()) return false;
      if (FBuffer[FBufferRead] == '<') {  // the usual case: tags follow each other
        ++FBufferRead;
        break;
      }
      const char* from = FBuffer.get() + FBufferRead;
      const char* lt = static_cast<const char*>(std::memchr(from, '<', FBufferFill - FBufferRead));
      if (lt) {
        FBufferRead += size_t(lt - from) + 1;
        break;
      }
      FBufferRead = FBufferFill;
    }
    // Inside a tag: collect up to '>'. The tag is used in place in the
    // buffer unless it runs over the buffer's end.
    bool commentChecked = false;
    bool comment = false;
    for (;;) {
      if (FBufferRead == FBufferFill && !FillBuffer()) RaiseException();
      const char* from = FBuffer.get() + FBufferRead;
      const size_t avail = FBufferFill - FBufferRead;
      const size_t end = FindAngleBracket(from, avail);
      if (!commentChecked && FTag.size() + end >= 3) {
        // A tag whose first three bytes are "!--" is a comment.
        commentChecked = true;
        static constexpr std::string_view kOpener = "!--";
        const size_t fromTag = std::min<size_t>(FTag.size(), 3);
        if (FTag.compare(0, fromTag, kOpener.data(), fromTag) == 0 &&
            std::memcmp(from, kOpener.data() + fromTag, 3 - fromTag) == 0) {
          FBufferRead += 3 - fromTag;
          comment = true;
          break;
        }
      }
      if (end < avail) {
        if (from[end] == '<') RaiseException();
        if (FTag.empty()) {
          FTagView = std::string_view(from, end);
        } else {
          FTag.append(from, end);
          FTagView = FTag;
        }
        FBufferRead += end + 1;
        return true;
      }
      FTag.append(from, avail);
      FBufferRead = FBufferFill;
    }
    if (comment) {
      FTag.clear();
      SkipComment();
    }
  }
}

TfrxXMLReader::TagKind TfrxXMLReader::SplitTag(bool DecodeText) {
  std::string_view tag = FTagView;
  if (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  const size_t blank = tag.find(' ');
  FName = tag.substr(0, blank);
  std::string_view text = blank == std::string_view::npos ? std::string_view() : tag.substr(blank + 1);

  if (FName.empty() || FName.front() == '/') return TagKind::Closing;
  TagKind kind = TagKind::Open;
  if (FName.back() == '/') {
    // Every trailing slash goes, so that no name ends in one: such a name
    // could not be written back with attributes or children.
    while (FName.back() == '/') FName.remove_suffix(1);
    kind = TagKind::Empty;
  } else if (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
    kind = TagKind::Empty;
  }
  // UTF-8 text is kept as read: bytes that are not valid UTF-8 turn into
  // U+FFFD only when the text is decoded, and a save writes them back as they
  // came.
  FText = text;
  if (!DecodeText) {
    FText = {};
  } else if (FOldFormat) {
    FConverted.clear();
    AppendCodePageAsUtf8(text, FConverted);
    FText = FConverted;
  }
  return kind;
}

bool TfrxXMLReader::TakeSwapMarker() {
  // The marker is a blank followed by ld="0", searched in the text with a
  // blank in front, ignoring case.
  static constexpr std::string_view kMarker = "ld=\"0\"";
  for (size_t i = 0; i + kMarker.size() <= FText.size(); ++i) {
    if ((i > 0 && FText[i - 1] != ' ') || !SameXMLName(FText.substr(i, kMarker.size()), kMarker)) continue;
    // Remove the blank in front as well, unless the marker opens the text.
    const size_t from = i == 0 ? 0 : i - 1;
    std::string text(FText);
    text.erase(from, kMarker.size() + (i == 0 ? 0 : 1));
    FConverted = std::move(text);
    FText = FConverted;
    return true;
  }
  return false;
}

void TfrxXMLReader::ReadHeader() {
  if (!ReadTag()) RaiseException();
  SplitTag();
  if (FName.substr(0, 4) != "?xml") RaiseException();
  const size_t version = FText.find("version=");
  if (version != std::string::npos && FText.size() >= version + 12 && FText.compare(version + 9, 3, "1.0") == 0 &&
      FText.find("standalone=") == std::string::npos)
    FOldFormat = true;
}

void TfrxXMLReader::ReadRootItem(TfrxXMLItem& Item, bool ReadChildren) {
  std::vector<OpenElement> open;
  std::vector<TfrxXMLItem*> pending;  // children not yet handed to their parent

  // Takes the tag just read as the element `item`; one with children stays open.
  auto begin = [&](TagKind kind, TfrxXMLItem* item, qint64 start) {
    // The item being read (passed in) is read whole, marker or not: only the
    // elements inside it may stay in the source. A root left there would be
    // read again, and emptied, by every save.
    const bool swapOut = kind == TagKind::Open && TakeSwapMarker() && !ReadChildren && !item;
    if (item) {
      item->SetNameAndText(FName, FText);
    } else {
      item = TfrxXMLItem::NewWithData(FName, FText);
      pending.push_back(item);
    }
    if (kind != TagKind::Open) return;
    if (swapOut) {
      // The children are still parsed once, to find where the item ends.
      item->SetOffset(start);
      if (!KeepInSource) item->SetUnloadable(true);
      item->SetLoaded(false);
    }
    open.push_back({item, {}, swapOut, pending.size()});
  };
  auto end = [&] {
    OpenElement& element = open.back();
    if (element.Item) {
      element.Item->AdoptChildren(pending.data() + element.FirstChild, pending.size() - element.FirstChild);
      pending.resize(element.FirstChild);
    }
    open.pop_back();
  };

  try {
    qint64 start = Position();
    if (!ReadTag()) return;  // end of input: nothing to read
    TagKind kind = SplitTag();
    if (kind == TagKind::Closing) return;
    begin(kind, &Item, start);

    while (!open.empty()) {
      start = Position();
      if (!ReadTag()) {
        // The input ended: open elements are closed implicitly.
        end();
        continue;
      }
      const OpenElement& parent = open.back();
      kind = SplitTag(!parent.Skipping);
      if (kind == TagKind::Closing) {
        const std::string_view expected = parent.Name();
        if (!FName.empty() && !(FName.size() == expected.size() + 1 && SameXMLName(FName.substr(1), expected)))
          RaiseException();
        end();
      } else if (parent.Skipping) {
        if (kind == TagKind::Open) open.push_back({nullptr, std::string(FName), true, pending.size()});
      } else {
        begin(kind, nullptr, start);
      }
    }
  } catch (...) {
    // Hand what was read to the open items, so that nothing leaks.
    while (!open.empty()) end();
    for (TfrxXMLItem* item : pending) delete item;
    throw;
  }
}
