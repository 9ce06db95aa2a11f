#include "storage/xml_reader.h"

#include <cstring>

#include "storage/code_page.h"
#include "storage/xml_document.h"

namespace {

// Larger than the classic 4096 bytes: fewer stream calls, same results.
constexpr size_t kBufferSize = 1 << 20;

bool IsAsciiOnly(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    quint64 word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  char32_t min;
  char32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; min = 0x800; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Attribute text as UTF-8: valid input passes unchanged, each malformed byte
// becomes U+FFFD, so a damaged file still reads.
void DecodeUtf8Text(std::string_view in, std::string& out) {
  out.clear();
  if (IsAsciiOnly(in)) {
    out.assign(in);
    return;
  }
  for (size_t i = 0; i < in.size();) {
    const size_t n = Utf8SequenceLength(in, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(in.substr(i, n));
      i += n;
    }
  }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One open element while reading: the item being filled, or, for the
// children of a swapped-out item that are parsed only to find its end, the
// element's name alone.
struct OpenElement {
  TfrxXMLItem* Item;
  std::string SkippedName;
  bool Skipping;
  std::string_view Name() const { return Item ? Item->NameBytes() : std::string_view(SkippedName); }
};

}  // namespace

TfrxXMLReader::TfrxXMLReader(QIODevice& Stream)
    : FStream(Stream), FSize(Stream.size()), FBuffer(kBufferSize), FBufferPos(Stream.pos()) {}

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
  const qint64 n = FStream.read(FBuffer.data(), std::min<qint64>(left, qint64(FBuffer.size())));
  if (n <= 0) return false;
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
      const char* from = FBuffer.data() + FBufferRead;
      const char* lt = static_cast<const char*>(std::memchr(from, '<', FBufferFill - FBufferRead));
      if (lt) {
        FBufferRead += size_t(lt - from) + 1;
        break;
      }
      FBufferRead = FBufferFill;
    }
    // Inside a tag: collect up to '>'.
    bool comment = false;
    for (;;) {
      if (FBufferRead == FBufferFill && !FillBuffer()) RaiseException();
      const char* from = FBuffer.data() + FBufferRead;
      size_t avail = FBufferFill - FBufferRead;
      if (FTag.size() < 3) avail = std::min(avail, 3 - FTag.size());  // look for "!--" first
      const char* gt = static_cast<const char*>(std::memchr(from, '>', avail));
      const size_t len = gt ? size_t(gt - from) : avail;
      if (std::memchr(from, '<', len)) RaiseException();
      FTag.append(from, len);
      FBufferRead += len;
      if (gt) {
        ++FBufferRead;
        return true;
      }
      if (FTag.size() == 3 && FTag == "!--") {
        comment = true;
        break;
      }
    }
    if (comment) {
      FTag.clear();
      SkipComment();
    }
  }
}

TfrxXMLReader::TagKind TfrxXMLReader::SplitTag(bool DecodeText) {
  std::string_view tag(FTag);
  if (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  const size_t blank = tag.find(' ');
  FName = tag.substr(0, blank);
  std::string_view text = blank == std::string_view::npos ? std::string_view() : tag.substr(blank + 1);

  if (FName.empty() || FName.front() == '/') return TagKind::Closing;
  TagKind kind = TagKind::Open;
  if (FName.back() == '/') {
    FName.remove_suffix(1);
    kind = TagKind::Empty;
  } else if (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
    kind = TagKind::Empty;
  }
  if (!DecodeText) {
    FText.clear();
  } else if (FOldFormat) {
    FText.clear();
    AppendCodePageAsUtf8(text, FText);
  } else {
    DecodeUtf8Text(text, FText);
  }
  return kind;
}

bool TfrxXMLReader::TakeSwapMarker(std::string& Text) {
  // The marker is a blank followed by ld="0", searched in the text with a
  // blank in front, ignoring case.
  static constexpr std::string_view kMarker = " ld=\"0\"";
  const std::string prefixed = " " + Text;
  for (size_t i = 0; i + kMarker.size() <= prefixed.size(); ++i) {
    if (EqualsIgnoringAsciiCase(std::string_view(prefixed).substr(i, kMarker.size()), kMarker)) {
      const size_t from = i == 0 ? 0 : i - 1;
      const size_t count = i == 0 ? kMarker.size() - 1 : kMarker.size();
      Text.erase(from, count);
      return true;
    }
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
  // Takes the tag just read as the element `item` (null while skipping the
  // children of a swapped-out item); an element with children stays open.
  auto begin = [&](TagKind kind, TfrxXMLItem* item, qint64 start) {
    if (!item) {
      if (kind == TagKind::Open) open.push_back({nullptr, std::string(FName), true});
      return;
    }
    const bool marked = kind == TagKind::Open && TakeSwapMarker(FText);
    item->SetNameAndText(FName, FText);
    if (kind != TagKind::Open) return;
    const bool swapOut = marked && !ReadChildren;
    if (swapOut) {
      // The children are still parsed once, to find where the item ends.
      item->SetOffset(start);
      item->SetUnloadable(true);
      item->SetLoaded(false);
    }
    open.push_back({item, {}, swapOut});
  };

  qint64 start = Position();
  if (!ReadTag()) return;  // end of input: nothing to read
  TagKind kind = SplitTag();
  if (kind == TagKind::Closing) return;
  begin(kind, &Item, start);

  while (!open.empty()) {
    start = Position();
    if (!ReadTag()) {
      // The input ended: open elements are closed implicitly.
      open.pop_back();
      continue;
    }
    const OpenElement& parent = open.back();
    kind = SplitTag(!parent.Skipping);
    if (kind == TagKind::Closing) {
      const std::string_view expected = parent.Name();
      if (!FName.empty() &&
          !(FName.size() == expected.size() + 1 && SameXMLName(FName.substr(1), expected)))
        RaiseException();
      open.pop_back();
      continue;
    }
    begin(kind, parent.Skipping ? nullptr : parent.Item->Add(), start);
  }
}
