#include "preview/preview_search_all.h"

#include <QLocale>
#include <algorithm>
#include <variant>

#include "platform/recording_canvas.h"
#include "storage/preview_pages.h"

namespace {

constexpr qsizetype kContextBefore = 30;
constexpr qsizetype kContextLength = 80;

// The line the match is on: the texts of the page whose bounds share its
// height, left to right, cut around the match.
QString ContextOf(const std::vector<TCanvasRecord>& Records, const TTextRecord& Match) {
  std::vector<const TTextRecord*> line;
  for (const TCanvasRecord& item : Records)
    if (const auto* text = std::get_if<TTextRecord>(&item);
        text && text->Bounds.Top < Match.Bounds.Bottom && text->Bounds.Bottom > Match.Bounds.Top)
      line.push_back(text);
  std::stable_sort(line.begin(), line.end(),
                   [](const TTextRecord* A, const TTextRecord* B) { return A->Bounds.Left < B->Bounds.Left; });
  QString joined;
  qsizetype at = 0;
  for (const TTextRecord* text : line) {
    if (!joined.isEmpty()) joined += QStringLiteral("  ");
    if (text == &Match) at = joined.size();
    joined += text->Text.simplified();
  }
  const qsizetype start = std::max<qsizetype>(0, at - kContextBefore);
  QString context = joined.mid(start, kContextLength);
  if (start > 0) context.prepend(QChar(0x2026));
  if (start + kContextLength < joined.size()) context.append(QChar(0x2026));
  return context;
}

}  // namespace

TfrxSearchAll::TfrxSearchAll(TfrxCustomPreviewPages& Pages, QString Text, bool CaseSensitive)
    : FPages(Pages), FWanted(CaseSensitive ? Text : QLocale().toUpper(Text)), FCaseSensitive(CaseSensitive) {}

int TfrxSearchAll::PageCount() const { return FPages.Count(); }

bool TfrxSearchAll::Finished() const { return FWanted.isEmpty() || FNextPage >= PageCount(); }

bool TfrxSearchAll::SearchPages(int Count) {
  const QLocale locale;
  for (; Count > 0 && !Finished(); --Count, ++FNextPage) {
    TRecordingCanvas drawing;
    FPages.DrawPage(FNextPage, drawing, 1, 1, 0, 0);
    drawing.Finish();
    int record = 0;
    for (const TCanvasRecord& item : drawing.Records()) {
      if (const auto* text = std::get_if<TTextRecord>(&item)) {
        const QString seen = FCaseSensitive ? text->Text : locale.toUpper(text->Text);
        if (seen.contains(FWanted))
          FMatches.push_back({FNextPage, record, text->Bounds, ContextOf(drawing.Records(), *text)});
      }
      ++record;
    }
  }
  return !Finished();
}

std::pair<size_t, size_t> TfrxSearchAll::MatchesOnPage(int Page) const {
  const auto byPage = [](const TfrxSearchMatch& Match, int Value) { return Match.Page < Value; };
  const auto first = std::lower_bound(FMatches.begin(), FMatches.end(), Page, byPage);
  const auto last = std::lower_bound(first, FMatches.end(), Page + 1, byPage);
  return {size_t(first - FMatches.begin()), size_t(last - FMatches.begin())};
}
