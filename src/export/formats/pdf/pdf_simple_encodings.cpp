/*
 * Assigns one-byte codes to characters for simple fonts. A character with a Windows code keeps
 * that code in slot 0. Any other character gets the next free code in a further slot, and each
 * slot records the character and its width per code. FontEntries and ToUnicodeText later turn a
 * slot's records into the font dictionary's range, width and encoding entries and into its
 * character map.
 */
#include "export/formats/pdf/pdf_simple_encodings.h"

#include <QString>

#include "export/formats/pdf/pdf_format.h"

namespace {

// Codes 0x80 to 0x9F of the Windows encoding; the five it leaves unused are 0.
constexpr char16_t kWinAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The standard glyph name of a character that has no Windows code.
QByteArray GlyphName(char32_t Ch) {
  // Gives four or more uppercase hex digits: U+2192 becomes "uni2192", and U+1F600 becomes
  // "u1F600".
  const QByteArray hex = QByteArray::number(qulonglong(Ch), 16).toUpper();
  return Ch <= 0xFFFF ? "uni" + hex.rightJustified(4, '0') : "u" + hex;
}

// Gives two uppercase hex digits, so 10 gives "0A".
QByteArray Hex2(int Code) { return QByteArray::number(Code, 16).toUpper().rightJustified(2, '0'); }

}  // namespace

int TfrxPDFSimpleEncodings::WinAnsiSpecialCode(char32_t Ch) {
  // 0x152 and 0x2122 are the lowest and highest characters in the table, so most characters skip
  // the search, and the table's zero entries can never match once past this test.
  if (Ch < 0x152 || Ch > 0x2122) return -1;
  for (int i = 0; i < 32; ++i)
    if (kWinAnsiHigh[i] == Ch) return 0x80 + i;
  return -1;
}

void TfrxPDFSimpleEncodings::Record(int Slot, quint8 Code, char32_t Ch, int Width) {
  TSlot& slot = FSlots[std::size_t(Slot)];
  slot.Used.set(Code);
  slot.Char[Code] = Ch;
  slot.Width[Code] = Width;
}

TfrxPDFSimpleEncodings::TCode TfrxPDFSimpleEncodings::AddOther(char32_t Ch, int Width) {
  // Slot 0 never takes these characters: the first one opens slot 1, and a slot whose codes past
  // 255 are used up opens the next.
  if (FSlots.size() == 1 || FSlots.back().Next > 255) FSlots.emplace_back();
  TSlot& slot = FSlots.back();
  // The code is the slot's Next before it advances. Codes run 1 to 31, then 33 to 255, so each
  // slot holds 254, and code 0 is never given.
  const TCode code{int(FSlots.size()) - 1, quint8(slot.Next)};
  // Code 32 stays free: word spacing applies to it whatever it shows.
  slot.Next += slot.Next == 31 ? 2 : 1;
  Record(code.Slot, code.Code, Ch, Width);
  FOthers.emplace(Ch, code);
  return code;
}

std::vector<QByteArray> TfrxPDFSimpleEncodings::FontEntries(int Slot) const {
  const TSlot& slot = FSlots.at(std::size_t(Slot));
  // Finds the narrowest range holding every used code; on a slot with no used code, both ends come
  // out as 255.
  int first = 0, last = 255;
  while (first < 255 && !slot.Used[std::size_t(first)]) ++first;
  while (last > first && !slot.Used[std::size_t(last)]) --last;
  QByteArray widths = "/Widths [";
  // Unused codes inside the range get width 0.
  for (int code = first; code <= last; ++code) widths += QByteArray::number(slot.Width[std::size_t(code)]) + ' ';
  widths += ']';
  QByteArray encoding = "/Encoding /WinAnsiEncoding";
  // Slot 0 relies on the Windows encoding alone, while further slots list each code's glyph name
  // in /Differences.
  if (Slot > 0) {
    encoding = "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [";
    int expected = -1;
    for (int code = first; code <= last; ++code) {
      if (!slot.Used[std::size_t(code)]) continue;
      // A code number starts each run of consecutive used codes, so codes 1, 2 and 5 give "1 /n1
      // /n2 5 /n5".
      if (code != expected) encoding += ' ' + QByteArray::number(code);
      encoding += " /" + GlyphName(slot.Char[std::size_t(code)]);
      expected = code + 1;
    }
    encoding += " ] >>";
  }
  return {"/FirstChar " + QByteArray::number(first), "/LastChar " + QByteArray::number(last), widths, encoding};
}

QByteArray TfrxPDFSimpleEncodings::ToUnicodeText(int Slot, const QByteArray& CMapName) const {
  const TSlot& slot = FSlots.at(std::size_t(Slot));
  std::vector<QByteArray> entries;
  for (int code = 0; code < 256; ++code) {
    if (!slot.Used[std::size_t(code)]) continue;
    const char32_t ch = slot.Char[std::size_t(code)];
    // Each used code maps to the hex of its character's UTF-16 units.
    entries.push_back("<" + Hex2(code) + "> <" + PdfHexUnits(QString::fromUcs4(&ch, 1)) + ">\r\n");
  }
  return PdfToUnicodeCMap(CMapName, "<00> <FF>", entries);
}
