#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

struct TfrxDMPrinter;

// One page of a dot-matrix printout as character cells: a byte, a print
// style (a FontStyle set) and frame bits per cell. Frame bits say in which
// directions a line leaves the cell (1 up, 2 right, 4 down, 8 left) and
// choose the line character written in its place. Everything outside the
// page is dropped.
class TfrxDMPPageBuffer {
 public:
  enum TFrameBits { fbUp = 1, fbRight = 2, fbDown = 4, fbLeft = 8 };

  // Width x Height blank cells in PageStyle; Exception when the page
  // would need more than kMaxCells cells (a damaged paper size).
  TfrxDMPPageBuffer(long long Width, long long Height, int PageStyle);

  static constexpr long long kMaxCells = 256LL * 1024 * 1024;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Rows from the top that hold something.
  int RowsUsed() const { return FRowsUsed; }
  char CharAt(int Column, int Row) const { return FChars[Index(Column, Row)]; }
  int StyleAt(int Column, int Row) const { return FStyles[Index(Column, Row)]; }
  int FrameAt(int Column, int Row) const { return FFrames[Index(Column, Row)]; }

  // The bytes one cell each from (Column, Row) rightwards, cut at the
  // page's right edge; nothing for a row outside the page or a negative
  // column. The row counts as used.
  void PutText(long long Column, long long Row, const QByteArray& Text);
  // Style of the cells of a rectangle; the rows count as used.
  void SetStyle(long long Column, long long Row, long long Columns, long long Rows, int Style);
  // Lines of Length cells in Style.
  void VerticalLine(long long Column, long long Row, long long Length, int Style);
  void HorizontalLine(long long Column, long long Row, long long Length, int Style);

  // The rows used, each as the printer's line: the switch-on sequence of
  // the style in effect, the cells (a frame character for cells with
  // frame bits: FrameSet[bits - 1]) with the sequences that switch styles
  // where they change, trailing blanks removed, and the switch-off
  // sequence of the last style. Style is the style in effect before the
  // first row and after the last.
  QList<QByteArray> Rows(const TfrxDMPrinter& Commands, const QByteArray& FrameSet, int& Style) const;

 private:
  size_t Index(long long Column, long long Row) const { return size_t(Row) * size_t(FWidth) + size_t(Column); }
  bool Inside(long long Column, long long Row) const {
    return Column >= 0 && Row >= 0 && Column < FWidth && Row < FHeight;
  }
  void UseRows(long long Rows);
  void Line(long long Column, long long Row, long long Length, int Style, bool Vertical);

  int FWidth = 0, FHeight = 0;
  int FRowsUsed = 0;
  std::vector<char> FChars;
  std::vector<int> FStyles;
  std::vector<unsigned char> FFrames;
};
