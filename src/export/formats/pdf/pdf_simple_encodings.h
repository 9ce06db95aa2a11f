#pragma once

#include <QByteArray>
#include <array>
#include <bitset>
#include <unordered_map>
#include <vector>

// The one-byte codes of a face shown through simple (not embedded) fonts.
// The first font uses the standard Windows encoding, which holds the Latin
// letters of Western Europe with "€", "º" and "²"; each character it lacks
// gets a code in a further font of the same face whose /Differences array
// names the glyph ("uni2192"), 254 characters to a font. Readers then find
// every glyph in their own copy of the face by its standard name.
class TfrxPDFSimpleEncodings {
 public:
  struct TCode {
    int Slot = 0;  // 0: the Windows-encoded font; 1, 2, ...: the further ones
    quint8 Code = 0;
  };

  // The code of Ch in the Windows encoding, or -1 when it has none.
  static int WinAnsiCode(char32_t Ch) {
    if ((Ch >= 0x20 && Ch <= 0x7E) || (Ch >= 0xA0 && Ch <= 0xFF)) return int(Ch);
    return WinAnsiSpecialCode(Ch);
  }

  // The code that shows Ch; Width (thousandths of an em) is kept for a
  // character not seen before.
  template <class WidthOf>
  TCode Encode(char32_t Ch, WidthOf&& Width) {
    const int code = WinAnsiCode(Ch);
    if (code >= 0) {
      if (!FSlots[0].Used[std::size_t(code)]) Record(0, quint8(code), Ch, Width(Ch));
      return {0, quint8(code)};
    }
    const auto found = FOthers.find(Ch);
    if (found != FOthers.end()) return found->second;
    return AddOther(Ch, Width(Ch));
  }

  int SlotCount() const { return int(FSlots.size()); }
  bool SlotUsed(int Slot) const { return FSlots.at(std::size_t(Slot)).Used.any(); }

  // Entries of a simple font's dictionary for Slot: "/FirstChar ..",
  // "/LastChar ..", "/Widths [..]" and "/Encoding ..", one per line.
  std::vector<QByteArray> FontEntries(int Slot) const;
  // The character map that gives back the text of Slot's codes.
  QByteArray ToUnicodeText(int Slot, const QByteArray& CMapName) const;

 private:
  struct TSlot {
    std::bitset<256> Used;
    std::array<char32_t, 256> Char{};
    std::array<int, 256> Width{};
    int Next = 1;  // the next free code of a further font
  };
  static int WinAnsiSpecialCode(char32_t Ch);
  void Record(int Slot, quint8 Code, char32_t Ch, int Width);
  TCode AddOther(char32_t Ch, int Width);

  std::vector<TSlot> FSlots = std::vector<TSlot>(1);
  std::unordered_map<char32_t, TCode> FOthers;
};
