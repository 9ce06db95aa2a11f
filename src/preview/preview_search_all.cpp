/*
 * Lists every match of a text in a preview, page by page. TfrxSearchAll draws each page into a
 * recording canvas at scale 1, and frxFindAllInRecords scans its text records, appending a
 * TfrxSearchMatch for each one that holds the text. For a page with a match, TPageTexts sorts the
 * page's text records by top so that ContextOf can gather the records on the match's line and cut
 * a short piece of text around it. Matches are appended in page order, which MatchesOnPage relies
 * on for its binary search.
 */
#include "preview/preview_search_all.h"

#include <QLocale>
#include <algorithm>
#include <optional>
#include <variant>

#include "platform/recording_canvas.h"
#include "storage/preview_pages.h"

namespace {

// The context keeps at most 30 characters before the matching record and 80 in all, leaving aside
// the ellipsis marks.
constexpr qsizetype kContextBefore = 30;
constexpr qsizetype kContextLength = 80;
// A line of more text records than this shows only the match's own text:
// a hostile page of one endless line must not cost the square of its size.
constexpr std::ptrdiff_t kMaxLineRecords = 128;

// The text records of a page by their tops, made when the page has a match.
struct TPageTexts {
  // These point into the drawing's records, so they are usable only while that drawing lives.
  std::vector<const TTextRecord*> ByTop;
  // Height of the tallest text record, which bounds how far above the match a record on the same
  // line can begin.
  int MaxHeight = 0;

  explicit TPageTexts(const std::vector<TCanvasRecord>& Records) {
    for (const TCanvasRecord& item : Records)
      if (const auto* text = std::get_if<TTextRecord>(&item)) {
        ByTop.push_back(text);
        MaxHeight = std::max(MaxHeight, text->Bounds.Bottom - text->Bounds.Top);
      }
    // The sort is stable, so records with equal tops keep their drawing order.
    std::stable_sort(ByTop.begin(), ByTop.end(),
                     [](const TTextRecord* A, const TTextRecord* B) { return A->Bounds.Top < B->Bounds.Top; });
  }

  // The records whose bounds share the match's height, left to right.
  std::vector<const TTextRecord*> LineOf(const TTextRecord& Match) const {
    const auto byTop = [](const TTextRecord* Text, int Top) { return Text->Bounds.Top < Top; };
    // A record whose top lies MaxHeight or more above the match cannot reach it, and one starting
    // at or below the match's bottom is past the line. For example, a match with top 100 and
    // bottom 112 and a MaxHeight of 15 takes tops 86 through 111.
    const auto first = std::lower_bound(ByTop.begin(), ByTop.end(), Match.Bounds.Top - MaxHeight + 1, byTop);
    const auto last = std::lower_bound(first, ByTop.end(), Match.Bounds.Bottom, byTop);
    // Too many candidates give a line holding only the match itself.
    if (last - first > kMaxLineRecords) return {&Match};
    std::vector<const TTextRecord*> line;
    for (auto it = first; it != last; ++it)
      if ((*it)->Bounds.Bottom > Match.Bounds.Top) line.push_back(*it);
    std::stable_sort(line.begin(), line.end(),
                     [](const TTextRecord* A, const TTextRecord* B) { return A->Bounds.Left < B->Bounds.Left; });
    return line;
  }
};

// The line the match is on, cut around the start of the match's record:
// at most kContextBefore characters before it, kContextLength in all.
QString ContextOf(const TPageTexts& Page, const TTextRecord& Match) {
  const std::vector<const TTextRecord*> line = Page.LineOf(Match);
  const auto at = std::ptrdiff_t(std::find(line.begin(), line.end(), &Match) - line.begin());
  QString before;
  std::ptrdiff_t i = at - 1;
  // Earlier records are prepended, each cut to its last 30 characters with whitespace collapsed
  // and followed by two spaces, until 30 characters are gathered.
  for (; i >= 0 && before.size() < kContextBefore; --i)
    before.prepend(line[size_t(i)]->Text.right(kContextBefore).simplified() + QStringLiteral("  "));
  // An ellipsis goes in front when records were left over or the gathered text had to be cut.
  const bool moreBefore = i >= 0 || before.size() > kContextBefore;
  before = before.right(kContextBefore);
  // The match's record and those after it fill what remains of the 80 characters; for example, 30
  // characters before leaves 50.
  const qsizetype budget = kContextLength - before.size();
  QString after;
  size_t j = size_t(at);
  for (; j < line.size() && after.size() < budget; ++j) {
    if (j > size_t(at)) after += QStringLiteral("  ");
    after += line[j]->Text.left(kContextLength).simplified();
  }
  // An ellipsis goes at the end when records remain or the text after the match ran past its
  // budget.
  const bool moreAfter = j < line.size() || after.size() > budget;
  return (moreBefore ? QString(QChar(0x2026)) : QString()) + before + after.left(budget) +
         (moreAfter ? QString(QChar(0x2026)) : QString());
}

}  // namespace

void frxFindAllInRecords(const TRecordingCanvas& Drawing, int Page, const QString& Text, bool CaseSensitive,
                         std::vector<TfrxSearchMatch>& Matches) {
  const QLocale locale;
  const QString wanted = CaseSensitive ? Text : locale.toUpper(Text);
  // Checked after upper-casing; an empty text adds no match.
  if (wanted.isEmpty()) return;
  // Built only at the first match of a page, so pages without a match never sort their records.
  std::optional<TPageTexts> texts;
  int record = 0;
  for (const TCanvasRecord& item : Drawing.Records()) {
    if (const auto* text = std::get_if<TTextRecord>(&item)) {
      const QString seen = CaseSensitive ? text->Text : locale.toUpper(text->Text);
      if (seen.contains(wanted)) {
        if (!texts) texts.emplace(Drawing.Records());
        Matches.push_back({Page, record, text->Bounds, ContextOf(*texts, *text)});
      }
    }
    // Every record is counted, text or not, as in frxFindInRecords.
    ++record;
  }
}

TfrxSearchAll::TfrxSearchAll(TfrxCustomPreviewPages& Pages, QString Text, bool CaseSensitive)
    : FPages(Pages), FWanted(std::move(Text)), FCaseSensitive(CaseSensitive) {}

int TfrxSearchAll::PageCount() const { return FPages.Count(); }

// An empty text counts as finished from the start, so SearchPages searches nothing.
bool TfrxSearchAll::Finished() const { return FWanted.isEmpty() || FNextPage >= PageCount(); }

bool TfrxSearchAll::SearchPages(int Count) {
  // Each page is drawn afresh and its drawing dropped after the scan; the TPageTexts pointers live
  // only within that one call.
  for (; Count > 0 && !Finished(); --Count, ++FNextPage) {
    TRecordingCanvas drawing;
    FPages.DrawPage(FNextPage, drawing, 1, 1, 0, 0);
    drawing.Finish();
    frxFindAllInRecords(drawing, FNextPage, FWanted, FCaseSensitive, FMatches);
  }
  return !Finished();
}

std::pair<size_t, size_t> TfrxSearchAll::MatchesOnPage(int Page) const {
  // Binary search over matches sorted by page: first the first match with Page >= Page, then the
  // first with Page >= Page + 1. A page without matches gives an empty range such as {3, 3}.
  const auto byPage = [](const TfrxSearchMatch& Match, int Value) { return Match.Page < Value; };
  const auto first = std::lower_bound(FMatches.begin(), FMatches.end(), Page, byPage);
  const auto last = std::lower_bound(first, FMatches.end(), Page + 1, byPage);
  return {size_t(first - FMatches.begin()), size_t(last - FMatches.begin())};
}
