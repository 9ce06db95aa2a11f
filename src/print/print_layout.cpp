/*
 * Computes the sheet grid that a page split or join needs and the order in which a pass visits the
 * report's pages, both from their arguments alone.
 */
#include "print/print_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Pieces of size Size along Length.
int Pieces(double Length, double Size) {
  // These guards keep a zero, negative, NaN or infinite input from dividing or converting to int;
  // such a case counts as one piece.
  if (!(Size > 0) || !std::isfinite(Size) || !std::isfinite(Length)) return 1;
  const double ratio = Length / Size;
  const double whole = std::trunc(ratio);
  // Example with Size 100: Length 205 leaves 5 after two whole pieces, so round(2.05) gives 2;
  // Length 250 leaves 50, so the count is 3.
  const double pieces = Length - whole * Size < 11 ? std::round(ratio) : whole + 1;
  return int(std::clamp(pieces, 0.0, double(kMaxSheetPieces)));
}

}  // namespace

TfrxSheetCount CalcPages(double A, double B, double C, double D) {
  const TfrxSheetCount straight{Pieces(A, C), Pieces(B, D), false};
  const TfrxSheetCount turned{Pieces(A, D), Pieces(B, C), true};
  return qint64(turned.X) * turned.Y < qint64(straight.X) * straight.Y ? turned : straight;
}

QList<int> PagePassOrder(const QStringList& PageList, int PageCount, bool Reverse, TfrxPrintPages PrintPages) {
  const int positions = std::min<qsizetype>(PageList.isEmpty() ? PageCount : PageList.size(), PageCount);
  QList<int> order;
  order.reserve(positions);
  for (int step = 0; step < positions; ++step) {
    const int position = Reverse ? positions - 1 - step : step;
    int index = position;
    if (!PageList.isEmpty()) {
      bool ok = false;
      index = PageList[position].toInt(&ok) - 1;
      if (!ok || index < 0 || index >= PageCount) continue;
    }
    const bool odd = (index + 1) % 2 == 1;
    if ((PrintPages == ppOdd && !odd) || (PrintPages == ppEven && odd)) continue;
    order.append(index);
  }
  return order;
}
