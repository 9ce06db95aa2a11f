/*
 * Converts between the 8-bit code page and Unicode: bytes below 0x80 and from 0xA0 up equal their
 * code point, and only 0x80..0x9F go through the table, in both directions.
 */
#include "storage/code_page.h"

namespace {

// Code points of 0x80..0x9F; the rest of the code page equals Latin-1.
// Unassigned positions map to themselves, as the platform does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ToUnicode(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : char16_t(c); }

}  // namespace

QString DecodeCodePage(std::string_view Bytes) {
  QString out(qsizetype(Bytes.size()), Qt::Uninitialized);
  // Each byte gives exactly one UTF-16 unit, so the string is sized once up front.
  for (size_t i = 0; i < Bytes.size(); ++i) out[qsizetype(i)] = QChar(ToUnicode(static_cast<unsigned char>(Bytes[i])));
  return out;
}

std::string EncodeCodePage(const QString& Text) {
  std::string out;
  out.reserve(size_t(Text.size()));
  // Iterates UTF-16 units, so a character outside the basic plane gives two '?'.
  for (QChar ch : Text) {
    const char16_t u = ch.unicode();
    char byte = '?';
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      byte = char(u);
    } else {
      // A linear search of the table; an entry that maps a byte to itself encodes back to that
      // byte.
      for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) byte = char(0x80 + i);
    }
    out += byte;
  }
  return out;
}

void AppendCodePageAsUtf8(std::string_view Bytes, std::string& Out) {
  for (char c : Bytes) {
    const char16_t u = ToUnicode(static_cast<unsigned char>(c));
    if (u < 0x80) {
      Out += char(u);
    } else if (u < 0x800) {
      // Example: byte 0xE9 passes through as U+00E9 and becomes 0xC3 0xA9.
      Out += char(0xC0 | (u >> 6));
      Out += char(0x80 | (u & 0x3F));
    } else {
      Out += char(0xE0 | (u >> 12));
      Out += char(0x80 | ((u >> 6) & 0x3F));
      Out += char(0x80 | (u & 0x3F));
    }
  }
}
