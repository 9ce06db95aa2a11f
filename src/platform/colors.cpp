#include "platform/colors.h"

#include <array>
#include <cstddef>

namespace {

constexpr TColor Bgr(int Rgb) { return ((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF); }

// System colours by index, as 0xRRGGBB: scroll bar, background, active
// caption, inactive caption, menu, window, window frame, menu text, window
// text, caption text, active border, inactive border, application workspace,
// highlight, highlight text, button face, button shadow, grey text, button
// text, inactive caption text, button highlight, 3-D dark shadow, 3-D light,
// info text, info background, (unused), hot light, gradient active caption,
// gradient inactive caption, menu highlight, menu bar.
constexpr std::array<int, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

struct TColorName {
  const char* Name;
  TColor Value;
};

constexpr TColor System(int Index) { return static_cast<TColor>(0xFF000000u | unsigned(Index)); }

constexpr TColorName kColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", 0x20000000},
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
    {"clMenuHighlight", System(29)},
    {"clMenuBar", System(30)},
};

}  // namespace

bool IdentToColor(const QString& Ident, TColor& Color) {
  for (const TColorName& Entry : kColorNames) {
    if (Ident.compare(QLatin1StringView(Entry.Name), Qt::CaseInsensitive) == 0) {
      Color = Entry.Value;
      return true;
    }
  }
  return false;
}

TColor ColorToRGB(TColor Color) {
  if (Color == clNone || (unsigned(Color) >> 24) == 0) return Color;
  if (((unsigned(Color) >> 24) & 0xFF) != 0xFF) return Color & 0xFFFFFF;
  const std::size_t index = Color & 0xFF;
  return index < kSystemColors.size() ? Bgr(kSystemColors[index]) : clBlack;
}

QString ColorToHex(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return QStringLiteral("#%1%2%3")
      .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}
