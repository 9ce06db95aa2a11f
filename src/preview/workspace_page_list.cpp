/*
 * Lays the page rectangles of a preview workspace out in centred rows, and answers which page lies
 * at a scroll position or under a point. AddPage only appends sizes. CalcBounds alone sets the
 * offsets and MaxWidth, so it must run after pages are added or the client width changes, and
 * before GetPageBounds, Bottom or FindPage are used. FindPage's binary search depends on OffsetY
 * never decreasing along the list, which CalcBounds ensures by filling rows from top to bottom.
 */
#include "preview/workspace_page_list.h"

#include <QtGlobal>
#include <algorithm>

namespace {

constexpr int kGap = 10;

}  // namespace

void TfrxPageList::Clear() {
  FItems.clear();
  FMaxWidth = 0;
}

void TfrxPageList::AddPage(int Width, int Height) { FItems.push_back({Height, Width, 0, 0}); }

int TfrxPageList::Bottom() const { return FItems.empty() ? 0 : FItems.back().OffsetY + FItems.back().Height; }

void TfrxPageList::CalcBounds(int ClientWidth) {
  FMaxWidth = 0;
  int y = kGap;
  size_t i = 0;
  while (i < FItems.size()) {
    int x = 0;
    int rowHeight = 0;
    size_t j = i;
    for (; j < FItems.size(); ++j) {
      TfrxPageItem& item = FItems[j];
      // The x > 0 test puts a page into an empty row even when it is wider than ClientWidth, so
      // each row takes at least one page and the outer loop always advances.
      if (x > 0 && x + item.Width > ClientWidth) break;
      item.OffsetX = x;
      item.OffsetY = y;
      rowHeight = std::max(rowHeight, item.Height);
      x += item.Width + kGap;
    }
    FMaxWidth = std::max(FMaxWidth, x);
    // x includes one trailing gap. With ClientWidth 500 and pages 200 and 150 wide, x = 370, so
    // shift = (500 - 370 + 10) / 2 + 10 = 80 and the row spans 80..440. A row wider than the
    // client gets a shift of kGap only.
    const int shift = std::max(0, (ClientWidth - x + kGap) / 2) + kGap;
    for (size_t k = i; k < j; ++k) FItems[k].OffsetX += shift;
    i = j;
    y += rowHeight + kGap;
  }
}

TRect TfrxPageList::GetPageBounds(int Index, int ClientWidth, bool RTL, double Scale) const {
  if (Index < 0 || Index >= Count()) {
    const int width = qRound(794 * Scale);
    const int height = qRound(1123 * Scale);
    const int left = ClientWidth >= width ? qRound((ClientWidth - width) / 2.0) : kGap;
    const int top = qRound(kGap * Scale);
    return {left, top, left + width, top + height};
  }
  const TfrxPageItem& item = Items(Index);
  // A page at OffsetX 80 and 200 wide, in a client 500 wide, starts at 220 when mirrored.
  const int left = RTL ? ClientWidth - item.Width - item.OffsetX : item.OffsetX;
  return {left, item.OffsetY, left + item.Width, item.OffsetY + item.Height};
}

int TfrxPageList::FindPage(int OffsetY, int OffsetX) const {
  int low = 0;
  int high = Count() - 1;
  int found = -1;
  while (low <= high) {
    // Keeps the last page whose top is at or above OffsetY plus the bias.
    const int middle = (low + high) / 2;
    const TfrxPageItem& item = Items(middle);
    // A page 500 high counts once its top is less than 100 below OffsetY.
    const int bias = OffsetX == 0 ? qRound(item.Height / 5.0) : 0;
    if (item.OffsetY <= OffsetY + bias) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (OffsetX == 0) return found;
  // Pages of one row share their OffsetY: the point decides among the
  // neighbours.
  for (int k = std::max(0, found - 20); k <= std::min(Count() - 1, found + 20); ++k) {
    const TfrxPageItem& item = Items(k);
    if (OffsetX >= item.OffsetX && OffsetX < item.OffsetX + item.Width && OffsetY >= item.OffsetY &&
        OffsetY < item.OffsetY + item.Height)
      return k;
  }
  // With no page containing the point, found is the last page of the lowest row starting at or
  // above it.
  return found;
}
