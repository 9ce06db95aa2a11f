#pragma once

#include <QIcon>

// The 22 x 22 glyphs of the main window's tabs and buttons, by index
// (0 exit, 1 open report, 2 view, 3 signed report, 5 remove, 6 home,
// 7 settings, 9 verify). An index without a glyph gives an empty icon.
QIcon ilImagenes(int Index);
