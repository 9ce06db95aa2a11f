/*
 * Step-by-step text search over a preview's pages: each page is drawn into a recording canvas and
 * its text records are scanned in order. TfrxPageSearch keeps the page the search goes on from and
 * the last drawing. The process-wide TfrxSearchState keeps the text, the case option and the
 * record after which the next match must lie, so repeated Run calls step from match to match and
 * then on to later pages.
 */
#include "preview/preview_search.h"

#include <QLocale>
#include <variant>

#include "platform/recording_canvas.h"
#include "storage/preview_pages.h"

void TfrxSearchState::Clear() {
  Found = false;
  LastRecord = -1;
  RecordCount = 0;
  FoundRect = {};
}

// This function-local static is made on first use and shared by every caller.
TfrxSearchState& frxSearchState() {
  static TfrxSearchState State;
  return State;
}

bool frxFindInRecords(const TRecordingCanvas& Drawing, TfrxSearchState& State) {
  const QLocale locale;
  const QString wanted = State.CaseSensitive ? State.Text : locale.toUpper(State.Text);
  State.RecordCount = 0;
  for (const TCanvasRecord& record : Drawing.Records()) {
    if (const auto* text = std::get_if<TTextRecord>(&record)) {
      const QString found = State.CaseSensitive ? text->Text : locale.toUpper(text->Text);
      // RecordCount counts every record, text or not, so LastRecord is an index among all records;
      // a match at or before it was already reported and is skipped.
      if (found.contains(wanted) && State.RecordCount > State.LastRecord) {
        State.Found = true;
        State.FoundRect = text->Bounds;
        State.LastRecord = State.RecordCount;
        return true;
      }
    }
    ++State.RecordCount;
  }
  return false;
}

TfrxPageSearch::TfrxPageSearch() = default;
TfrxPageSearch::~TfrxPageSearch() = default;

void TfrxPageSearch::Forget() {
  FEMFImage.reset();
  FEMFImagePage = -1;
}

const TRecordingCanvas& TfrxPageSearch::Drawing(TfrxCustomPreviewPages& Pages, int Index) {
  // A drawing kept for the same index is reused as it is until Forget drops it.
  if (!FEMFImage || FEMFImagePage != Index) {
    auto drawing = std::make_unique<TRecordingCanvas>();
    // The page is drawn at scale 1 with no offset, so the bounds come out in unscaled page pixels.
    Pages.DrawPage(Index, *drawing, 1, 1, 0, 0);
    drawing->Finish();
    FEMFImage = std::move(drawing);
    FEMFImagePage = Index;
  }
  return *FEMFImage;
}

bool TfrxPageSearch::Run(TfrxCustomPreviewPages& Pages, TfrxSearchState& State) {
  State.Found = false;
  // An empty text never matches and leaves LastFoundPage where it was.
  if (State.Text.isEmpty()) return false;
  while (LastFoundPage < Pages.Count()) {
    if (frxFindInRecords(Drawing(Pages, LastFoundPage), State)) return true;
    // Moving to the next page resets LastRecord, so that page is searched from its first record.
    State.LastRecord = -1;
    ++LastFoundPage;
  }
  return false;
}
