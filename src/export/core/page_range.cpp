/*
 * Turns page-range text into page numbers and counts the distinct pages it selects within the
 * document.
 */
#include "export/core/page_range.h"

#include <algorithm>

#include "storage/value_text.h"

QStringList ExpandPageRange(const QString& Text, int PageCount) {
  QStringList List;
  QString Range;
  for (QChar C : Text)
    if (C != QLatin1Char(' ')) Range += C;
  if (Range.isEmpty()) return List;
  // An open range runs to the last page; the final comma closes the last part.
  if (Range.endsWith(QLatin1Char('-'))) Range += QString::number(PageCount);
  Range += QLatin1Char(',');

  qsizetype TokenStart = 0;
  bool HasRangeStart = false;
  int RangeStart = 0;
  for (qsizetype i = 0; i < Range.size(); ++i) {
    if (Range[i] == QLatin1Char('-')) {
      // Only the text since the last separator is parsed, so "1-3-5" takes 3 as the start and
      // gives 3, 4, 5.
      RangeStart = StrToInt(Range.mid(TokenStart, i - TokenStart));
      HasRangeStart = true;
      TokenStart = i + 1;
    } else if (Range[i] == QLatin1Char(',')) {
      const int Last = StrToInt(Range.mid(TokenStart, i - TokenStart));
      if (HasRangeStart) {
        for (int n = RangeStart; n <= Last; ++n) List.append(QString::number(n));
        HasRangeStart = false;
      } else {
        List.append(QString::number(Last));
      }
      TokenStart = i + 1;
    }
  }
  return List;
}

int CountSelectedPages(const QString& Text, int PageCount) {
  // A blank text selects all; otherwise repeated pages count once and pages outside 1..PageCount
  // not at all: "2,2,9" with PageCount 5 gives 1.
  if (Text.trimmed().isEmpty()) return PageCount;
  QList<bool> selected(qsizetype(std::max(0, PageCount)), false);
  for (const QString& number : ExpandPageRange(Text, PageCount)) {
    const int page = number.toInt();
    if (page >= 1 && page <= PageCount) selected[page - 1] = true;
  }
  return int(selected.count(true));
}
