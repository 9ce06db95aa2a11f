/*
 * Implements the character-cell page of a dot-matrix printout. The constructor sizes three
 * parallel arrays (bytes, styles, frame bits), each indexed row by row as Row * Width + Column.
 * The drawing calls clip to the page and raise the count of used rows. Rows turns only those used
 * rows into printer lines, carrying the style in effect from one row to the next.
 */
#include "export/formats/dotmatrix/dmp_page_buffer.h"

#include <algorithm>

#include "export/formats/dotmatrix/dmp_printers.h"
#include "platform/exception.h"

TfrxDMPPageBuffer::TfrxDMPPageBuffer(long long Width, long long Height, int PageStyle) {
  Width = std::max(Width, 0LL);
  Height = std::max(Height, 0LL);
  // The check divides instead of multiplying, so it cannot overflow. For example, 20000 x 20000:
  // 268435456 / 20000 = 13421, and 20000 > 13421, so it throws. Negative sizes have already become
  // 0, giving an empty page.
  if (Height > 0 && Width > kMaxCells / Height)
    throw Exception(
        QStringLiteral("The page is too large for a dot-matrix printout: %1 x %2 characters").arg(Width).arg(Height));
  FWidth = int(Width);
  FHeight = int(Height);
  const size_t cells = size_t(Width) * size_t(Height);
  FChars.assign(cells, ' ');
  FStyles.assign(cells, PageStyle);
  FFrames.assign(cells, 0);
}

void TfrxDMPPageBuffer::UseRows(long long Rows) {
  // Rows below the page hold nothing that could be written.
  FRowsUsed = int(std::clamp<long long>(Rows, FRowsUsed, FHeight));
}

void TfrxDMPPageBuffer::PutText(long long Column, long long Row, const QByteArray& Text) {
  if (Column < 0 || Row < 0 || Row >= FHeight || Column >= FWidth || Text.isEmpty()) return;
  // A negative column drops the whole text rather than its left part; bytes past the right edge
  // are cut off.
  for (qsizetype i = 0; i < Text.size() && Column + i < FWidth; ++i) FChars[Index(Column + i, Row)] = Text[i];
  // A command on a row of its own would otherwise never reach the printer.
  UseRows(Row + 1);
}

void TfrxDMPPageBuffer::SetStyle(long long Column, long long Row, long long Columns, long long Rows, int Style) {
  // The rectangle is clipped to the page; a zero or negative extent leaves the loops empty.
  const long long left = std::max(Column, 0LL), right = std::min(Column + Columns, (long long)FWidth);
  const long long top = std::max(Row, 0LL), bottom = std::min(Row + Rows, (long long)FHeight);
  for (long long r = top; r < bottom; ++r)
    for (long long c = left; c < right; ++c) FStyles[Index(c, r)] = Style;
  UseRows(Row + Rows);
}

void TfrxDMPPageBuffer::Line(long long Column, long long Row, long long Length, int Style, bool Vertical) {
  // The first cell leaves towards the rest, the last comes from it, the
  // inner ones do both.
  const int forward = Vertical ? fbDown : fbRight, backward = Vertical ? fbUp : fbLeft;
  for (long long i = 0; i < Length; ++i) {
    const long long c = Vertical ? Column : Column + i, r = Vertical ? Row + i : Row;
    if (!Inside(c, r)) continue;
    // A horizontal line of length 3 gives right, right|left, left. A line of length 1 only gets
    // the forward bit, because i == 0 is tested first.
    const int bits = i == 0 ? forward : i == Length - 1 ? backward : forward | backward;
    FFrames[Index(c, r)] |= (unsigned char)bits;
    FStyles[Index(c, r)] = Style;
  }
  // A line of zero or negative length marks no cells and uses no rows.
  if (Length > 0) UseRows(Vertical ? Row + Length : Row + 1);
}

void TfrxDMPPageBuffer::VerticalLine(long long Column, long long Row, long long Length, int Style) {
  Line(Column, Row, Length, Style, true);
}

void TfrxDMPPageBuffer::HorizontalLine(long long Column, long long Row, long long Length, int Style) {
  Line(Column, Row, Length, Style, false);
}

QList<QByteArray> TfrxDMPPageBuffer::Rows(const TfrxDMPrinter& Commands, const QByteArray& FrameSet, int& Style) const {
  QList<QByteArray> rows;
  for (int r = 0; r < FRowsUsed; ++r) {
    QByteArray text = Commands.StyleOn(Style);
    for (int c = 0; c < FWidth; ++c) {
      const size_t i = Index(c, r);
      if (FStyles[i] != Style) {
        // Switching styles sends the old style's off sequence before the new style's on sequence.
        text += Commands.StyleOff(Style);
        Style = FStyles[i];
        text += Commands.StyleOn(Style);
      }
      const int bits = FFrames[i];
      // Bits 1..15 pick FrameSet[bits - 1]; for example, right|left = 10 picks FrameSet[9]. If
      // FrameSet is too short, the cell's own byte is written.
      text += bits != 0 && bits <= FrameSet.size() ? FrameSet[bits - 1] : FChars[i];
    }
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    text.truncate(end);
    // Style keeps the row's last style; the next row starts by switching that style on again.
    text += Commands.StyleOff(Style);
    rows.push_back(std::move(text));
  }
  return rows;
}
