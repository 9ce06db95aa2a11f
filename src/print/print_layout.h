#pragma once

#include <QList>
#include <QStringList>

#include "storage/print_options.h"

// The most pieces CalcPages gives along one length.
inline constexpr int kMaxSheetPieces = 10000;

// How many sheets a split page needs, or how many pages a joined sheet
// holds: X pieces across and Y down, and whether the pieces are turned (the
// other orientation needed fewer of them).
struct TfrxSheetCount {
  int X = 1;
  int Y = 1;
  bool Turned = false;
};

// Covers lengths A by B with pieces of C by D, then with the pieces turned
// (D by C), and keeps the arrangement with fewer pieces. A length takes the
// nearest whole number of pieces when it overshoots the last whole piece by
// less than 11 mm (what a printer's margins swallow), one piece more
// otherwise. A non-positive or non-finite piece counts as one, and no
// length takes more than kMaxSheetPieces pieces.
TfrxSheetCount CalcPages(double A, double B, double C, double D);

// Page indices of a page or split pass, in print order: the positions of the
// expanded page list (or every page when the list is empty), from the last
// to the first when Reverse; entries that name no page are skipped, and with
// ppOdd or ppEven the pages of the other parity. Only as many positions as
// the report has pages are walked: for a two-page report "1,1,1" prints
// page 1 twice.
QList<int> PagePassOrder(const QStringList& PageList, int PageCount, bool Reverse, TfrxPrintPages PrintPages);
