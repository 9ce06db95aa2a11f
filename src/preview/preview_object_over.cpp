/*
 * Handles the pointer over a page of the preview: it finds the topmost object under the point,
 * shows that object's link and hint, picks the cursor and, on a click, follows the object's
 * hyperlink. ObjectOver maps each object's page coordinates into widget pixels using the page
 * margins, the zoom and the scroll offsets. It walks the page's objects from last to first, so the
 * one drawn on top wins, and hands a clicked link to FollowLink. FollowLink sends '@' targets to a
 * page number, '#' targets to a stored anchor, and all other targets to the link opener.
 */
#include <QtGlobal>

#include "objects/bands.h"
#include "objects/report_page.h"
#include "objects/view.h"
#include "preview/preview.h"
#include "preview/workspace.h"
#include "storage/outline.h"
#include "storage/preview_pages.h"
#include "storage/xml_item.h"

namespace {

// Caps the text after a '@' or '#' marker that is parsed or looked up; anything longer is cut to
// 255 characters.
constexpr int kMaxLinkLength = 255;

// True only for a group header whose DrillDown is set; a null or any other component gives false.
bool IsDrillHeader(const TfrxComponent* Component) {
  const auto* header = dynamic_cast<const TfrxGroupHeader*>(Component);
  return header && header->DrillDown;
}

}  // namespace

// Without a listener set, the message is simply dropped.
void TfrxPreview::SetProgressMessage(const QString& Text, bool IsHint) {
  if (OnProgressMessage) OnProgressMessage(Text, IsHint);
}

void TfrxPreview::ObjectOver(int Index, int X, int Y, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double Scale,
                             int OffsetX, int OffsetY, bool Click, int& Cursor, bool DBClick) {
  Q_UNUSED(Button);
  Q_UNUSED(Shift);
  Q_UNUSED(DBClick);
  // Nothing is hit while the preview is running or for an index outside the prepared pages.
  if (Index < 0 || Index >= PageCount() || FRunning) return;
  TfrxComponent* page = PreviewPages()->GetPage(Index);
  if (!page) return;
  double left = OffsetX;
  double top = OffsetY;
  // Objects are placed relative to the printable area, so the scaled left and top margins are
  // added to the offsets; with mirrored margins, every odd index uses the right margin on the left
  // side.
  if (const auto* reportPage = dynamic_cast<const TfrxReportPage*>(page)) {
    const bool mirrored = reportPage->MirrorMargins && Index % 2 == 1;
    left += Scale * (mirrored ? reportPage->RightMargin : reportPage->LeftMargin) * fr01cm;
    top += Scale * reportPage->TopMargin * fr01cm;
  }
  const int shiftX = qRound(left);
  const int shiftY = qRound(top);
  // Both status messages are cleared first, so a point over no object leaves them empty.
  SetProgressMessage(QString(), false);
  SetProgressMessage(QString(), true);

  const TfrxComponent* drillHeader = nullptr;
  QString link;
  const std::vector<TfrxComponent*> objects = page->AllObjects();
  // The walk goes from last to first, so the object drawn last, which lies on top, is the one the
  // break below settles on.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const TfrxComponent* object = *it;
    // Edges are rounded after scaling, and the box is half-open. For example, AbsLeft 10, Width
    // 20, Scale 2 and shiftX 5 give x1 25 and x2 65, so X 65 is outside.
    const int x1 = qRound(object->AbsLeft() * Scale) + shiftX;
    const int y1 = qRound(object->AbsTop() * Scale) + shiftY;
    const int x2 = qRound((object->AbsLeft() + object->Width()) * Scale) + shiftX;
    const int y2 = qRound((object->AbsTop() + object->Height()) * Scale) + shiftY;
    const bool under = X >= x1 && X < x2 && Y >= y1 && Y < y2;
    // A drill-down header under the point is remembered even though it is not a view, since it may
    // lie beneath the view that is hit.
    if (under && IsDrillHeader(object)) drillHeader = object;
    const auto* view = dynamic_cast<const TfrxView*>(object);
    if (!view) continue;
    // A view not under the point clears the tooltip it may have set, so its hint does not linger
    // after the pointer leaves.
    if (!under) {
      if (view->ShowHint && UseReportHints) FWorkspace->viewport()->setToolTip(QString());
      continue;
    }
    if (IsDrillHeader(view->Parent())) drillHeader = view->Parent();
    // A view's own cursor wins; a link only turns the default cursor into a hand.
    if (view->Cursor != crDefault) Cursor = view->Cursor;
    if (!view->URL.isEmpty()) {
      SetProgressMessage(view->URL, false);
      if (view->Cursor == crDefault) Cursor = crHandPoint;
    }
    if (!view->Hint.isEmpty() && view->ShowHint && UseReportHints) {
      // The text before '|' becomes the tooltip and the text after it the status hint; without a
      // bar, both show the whole hint. For example, 'Total|Sum of sales' gives tooltip 'Total' and
      // hint 'Sum of sales'.
      const qsizetype bar = view->Hint.indexOf(QLatin1Char('|'));
      SetProgressMessage(bar < 0 ? view->Hint : view->Hint.mid(bar + 1), true);
      FWorkspace->viewport()->setToolTip(bar < 0 ? view->Hint : view->Hint.left(bar));
    }
    // Click events of the report and its objects are scripts, which this
    // viewer keeps but never runs; only the hyperlink is followed.
    if (Click && !drillHeader) link = view->URL;
    // The first view under the point ends the walk, even when it has no link and no hint.
    break;
  }
  // A drill-down group needs a new report run, which a prepared report
  // cannot have: the header shows that it is one, nothing more.
  if (drillHeader) Cursor = crHandPoint;
  if (!link.isEmpty()) FollowLink(link);
}

void TfrxPreview::FollowLink(const QString& Target) {
  // '@' targets are page numbers: '@12' goes to page 12, while text that does not parse as an
  // integer after trimming, such as '@x', shows a message and moves nowhere.
  if (Target.startsWith(QLatin1Char('@'))) {
    const QString digits = Target.mid(1, kMaxLinkLength);
    bool ok = false;
    const int page = digits.trimmed().toInt(&ok);
    if (!ok) {
      MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(digits));
      return;
    }
    SetPageNo(page);
  } else if (Target.startsWith(QLatin1Char('#'))) {
    // Only TfrxPreviewPages can look up an anchor; an unknown name, or another pages class, does
    // nothing.
    const auto* pages = dynamic_cast<const TfrxPreviewPages*>(PreviewPages());
    const TfrxXMLItem* anchor = pages ? pages->FindAnchor(Target.mid(1, kMaxLinkLength)) : nullptr;
    if (!anchor) return;
    // The anchor's page attribute is one less than the value passed on, so page 0 becomes 1; a
    // missing attribute reads as 0.
    SetPosition(frxReadIntProp(*anchor, QStringLiteral("page"), 0) + 1,
                frxReadIntProp(*anchor, QStringLiteral("top"), 0));
  } else {
    // Every other target goes to the link opener, which decides whether it opens.
    FLinkOpener.Follow(Target);
  }
}
