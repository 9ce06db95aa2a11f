#pragma once

#include <vector>

#include "platform/canvas.h"

// One page's place in a workspace: its size at the workspace's zoom (whole
// pixels) and its top-left corner in workspace coordinates.
struct TfrxPageItem {
  int Height = 0;
  int Width = 0;
  int OffsetX = 0;
  int OffsetY = 0;
};

// The page rectangles of a workspace, laid out in centred rows with 10
// pixels between pages and above the first row.
class TfrxPageList {
 public:
  void Clear();
  void AddPage(int Width, int Height);
  int Count() const { return int(FItems.size()); }
  const TfrxPageItem& Items(int Index) const { return FItems[size_t(Index)]; }
  // Width of the widest row, 10 pixels beyond its last page.
  int MaxWidth() const { return FMaxWidth; }
  // Offset of the bottom edge of the last page; 0 without pages.
  int Bottom() const;

  // Places the pages in rows that fit ClientWidth (at least one page each)
  // and centres every row.
  void CalcBounds(int ClientWidth);
  // The rectangle of page Index; a default A4 page at Scale for an index
  // outside the list. RTL mirrors the left edge within ClientWidth.
  TRect GetPageBounds(int Index, int ClientWidth, bool RTL, double Scale) const;
  // With OffsetX 0: the page that counts as current when the view's top is
  // at OffsetY (a page counts once its top is less than a fifth of its
  // height below it). Otherwise the page under the point (OffsetX, OffsetY),
  // or, if none contains it, the page of its row. -1 before the first page.
  int FindPage(int OffsetY, int OffsetX = 0) const;

 private:
  std::vector<TfrxPageItem> FItems;
  int FMaxWidth = 0;
};
