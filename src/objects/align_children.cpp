/*
 * Collects Parent's child views and sorts them by Left once, then runs a left-to-right pass for
 * baLeft and baWidth, a right-to-left pass for baRight and baWidth, and a final pass in list order
 * for baCenter, baBottom and baClient. Each pass reads the positions earlier views in it already
 * got, so chained aligned views stack against each other.
 */
#include "objects/align_children.h"

#include <algorithm>
#include <vector>

#include "objects/view.h"

namespace {

// The overlap must exceed frCoordinateTolerance, so views that only touch edges are not
// neighbours.
bool OverlapVertically(const TfrxView& A, const TfrxView& B) {
  const double top = std::max(A.Top(), B.Top());
  const double bottom = std::min(A.Top() + A.Height(), B.Top() + B.Height());
  return bottom - top > frCoordinateTolerance;
}

// The first view from Sorted[Index] toward smaller Left (Step -1) or larger
// Left (Step +1) that overlaps it vertically and that Accept takes.
template <class Accept>
TfrxView* Neighbour(const std::vector<TfrxView*>& Sorted, size_t Index, int Step, Accept AcceptCandidate) {
  const TfrxView& view = *Sorted[Index];
  // Walks the order fixed by the sort; views moved by an earlier pass keep their place in it.
  for (auto i = std::ptrdiff_t(Index) + Step; i >= 0 && i < std::ptrdiff_t(Sorted.size()); i += Step) {
    TfrxView* candidate = Sorted[size_t(i)];
    if (candidate != &view && OverlapVertically(view, *candidate) && AcceptCandidate(*candidate)) return candidate;
  }
  return nullptr;
}

}  // namespace

void frxAlignChildViews(TfrxComponent& Parent) {
  std::vector<TfrxView*> views;
  for (int i = 0; i < Parent.ObjectCount(); ++i)
    if (auto* view = dynamic_cast<TfrxView*>(Parent.Objects(i))) views.push_back(view);

  // By Left; of two views with the same Left the later-listed one first.
  std::vector<TfrxView*> sorted(views.rbegin(), views.rend());
  std::stable_sort(sorted.begin(), sorted.end(), [](TfrxView* a, TfrxView* b) { return a->Left() < b->Left(); });

  for (size_t i = 0; i < sorted.size(); ++i) {
    TfrxView& view = *sorted[i];
    if (view.Align != TfrxAlign::baLeft && view.Align != TfrxAlign::baWidth) continue;
    const bool stretching = view.Align == TfrxAlign::baWidth;
    // A stretching view only takes a neighbour starting no further right than itself.
    const TfrxView* left =
        Neighbour(sorted, i, -1, [&](const TfrxView& c) { return !stretching || c.Left() <= view.Left(); });
    // With A at 0 and width 50 overlapping it, a baLeft view gets Left 50; with no neighbour, 0.
    view.SetLeft(left ? left->Left() + left->Width() : 0);
  }

  for (size_t i = sorted.size(); i-- > 0;) {
    TfrxView& view = *sorted[i];
    if (view.Align != TfrxAlign::baRight && view.Align != TfrxAlign::baWidth) continue;
    const bool stretching = view.Align == TfrxAlign::baWidth;
    const TfrxView* right = Neighbour(sorted, i, +1, [&](const TfrxView& c) {
      return !stretching || c.Left() + c.Width() >= view.Left() + view.Width();
    });
    const double edge = right ? right->Left() : Parent.Width();
    // A baWidth view at Left 50 with no right neighbour in a parent 400 wide gets width 350.
    if (stretching)
      view.SetWidth(edge - view.Left());
    else
      view.SetLeft(edge - view.Width());
  }

  for (TfrxView* view : views) {
    switch (view->Align) {
      case TfrxAlign::baCenter:
        view->SetLeft((Parent.Width() - view->Width()) / 2);
        break;
      case TfrxAlign::baBottom:
        view->SetTop(Parent.Height() - view->Height());
        break;
      case TfrxAlign::baClient:
        view->SetBounds(0, 0, Parent.Width(), Parent.Height());
        break;
      default:
        break;
    }
  }
}
