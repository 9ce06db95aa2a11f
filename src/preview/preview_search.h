#pragma once

#include <QString>
#include <memory>

#include "platform/canvas.h"

class TRecordingCanvas;
class TfrxCustomPreviewPages;

// What the text search looks for and where it stopped. One per process,
// shared by every preview.
struct TfrxSearchState {
  QString Text;
  bool CaseSensitive = false;
  bool Found = false;
  // The text record of the last match on the page being searched; -1 none.
  int LastRecord = -1;
  int RecordCount = 0;
  // Bounds of the last match in unscaled page pixels.
  TRect FoundRect;
  void Clear();
};
TfrxSearchState& frxSearchState();

// Walks the text records of a page drawing for the first one after
// State.LastRecord that contains State.Text (one record at a time: text the
// report split into several records is not found across the split). On a
// match sets Found, FoundRect and LastRecord.
bool frxFindInRecords(const TRecordingCanvas& Drawing, TfrxSearchState& State);

// The search's walk over the pages of one preview: the page it goes on from
// and the drawing of the last searched page, kept so that a repeated search
// on the same page does not draw it again.
class TfrxPageSearch {
 public:
  TfrxPageSearch();
  ~TfrxPageSearch();
  TfrxPageSearch(const TfrxPageSearch&) = delete;
  TfrxPageSearch& operator=(const TfrxPageSearch&) = delete;

  // Page index where the search goes on.
  int LastFoundPage = 0;
  // Searches from LastFoundPage on; true with LastFoundPage at the page of
  // the match, false once past the last page.
  bool Run(TfrxCustomPreviewPages& Pages, TfrxSearchState& State);
  // Forgets the kept drawing.
  void Forget();

 private:
  const TRecordingCanvas& Drawing(TfrxCustomPreviewPages& Pages, int Index);

  std::unique_ptr<TRecordingCanvas> FEMFImage;
  int FEMFImagePage = -1;
};
