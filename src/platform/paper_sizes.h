#pragma once

#include <QString>
#include <span>

// The standard paper sizes a report page can name by number.
struct TfrxPaperSize {
  int Number;  // the platform's paper number; 256 means a custom size
  int Width;   // tenths of a millimetre, portrait
  int Height;
};

// Every standard size, by ascending number (48 and 49 are absent).
std::span<const TfrxPaperSize> frxPaperSizes();

// The size of paper number Number, or null when the number is not standard.
const TfrxPaperSize* frxFindPaperSize(int Number);

// The name a paper is shown by: its common name for the papers people know
// by name, its size in millimetres otherwise.
QString frxPaperName(const TfrxPaperSize& Paper);

// Paper number of a custom size.
inline constexpr int DMPAPER_USER = 256;
