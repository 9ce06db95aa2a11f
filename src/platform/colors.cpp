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

}  // namespace

TColor ColorToRGB(TColor Color) {
  if (Color == clNone || (unsigned(Color) >> 24) == 0) return Color;
  if (((unsigned(Color) >> 24) & 0xFF) != 0xFF) return Color & 0xFFFFFF;
  const std::size_t index = Color & 0xFF;
  return index < kSystemColors.size() ? Bgr(kSystemColors[index]) : clBlack;
}
