#pragma once

#include <QString>

// Colours are 32-bit values 0x00BBGGRR; a high byte of 0xFF names a system
// colour, and clNone (also clTransparent) means no colour at all.
using TColor = int;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clTransparent = clNone;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;

// The RGB value of a colour: system colours (high byte 0xFF, low byte the
// system colour index) take the desktop's usual defaults; an unknown index
// gives black; RGB values pass unchanged; clNone stays clNone.
TColor ColorToRGB(TColor Color);

// The colour of a platform colour name ("clRed", "clBtnFace", "clNone" ...),
// matched without regard to case; false for an unknown name.
bool IdentToColor(const QString& Ident, TColor& Color);

// "#RRGGBB": the colour's red, green and blue (system colours resolved) as
// two upper-case hexadecimal digits each, as HTML and spreadsheet styles
// write colours.
QString ColorToHex(TColor Color);
