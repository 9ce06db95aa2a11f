#pragma once

#include <QString>
#include <vector>

#include "platform/canvas.h"

class TfrxCustomPreviewPages;
class TRecordingCanvas;

// One place where the searched text was found: the page (from 0), the text
// record of the page's drawing and its bounds in unscaled page pixels, and
// the line of text around the match.
struct TfrxSearchMatch {
  int Page = 0;
  int Record = 0;
  TRect Bounds;
  QString Context;
};

// Appends to Matches every text record of Drawing, the drawing of page Page,
// that contains Text (letter case ignored unless CaseSensitive).
void frxFindAllInRecords(const TRecordingCanvas& Drawing, int Page, const QString& Text, bool CaseSensitive,
                         std::vector<TfrxSearchMatch>& Matches);

// Finds every text record that contains a text, a few pages at a time, so
// that the results can be shown while the rest is searched. Text the report
// split into several records is not found across the split, as with the
// step-by-step search.
class TfrxSearchAll {
 public:
  TfrxSearchAll(TfrxCustomPreviewPages& Pages, QString Text, bool CaseSensitive);

  // Searches up to Count more pages; false once every page was searched.
  bool SearchPages(int Count);
  bool Finished() const;
  // The page the search goes on with (from 0), and the number of pages.
  int NextPage() const { return FNextPage; }
  int PageCount() const;
  // Matches in page order.
  const std::vector<TfrxSearchMatch>& Matches() const { return FMatches; }
  // The matches on one page, as indices into Matches.
  std::pair<size_t, size_t> MatchesOnPage(int Page) const;

 private:
  TfrxCustomPreviewPages& FPages;
  QString FWanted;
  bool FCaseSensitive;
  int FNextPage = 0;
  std::vector<TfrxSearchMatch> FMatches;
};
