#include "export/formats/text/text_export.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "export/layout/ie_matrix.h"
#include "platform/exception.h"
#include "platform/property_builder.h"
#include "storage/component.h"

namespace {

// The most memory a page's grid of character cells may take (256 MB).
constexpr double kMaxGridBytes = 256.0 * 1024 * 1024;

// To the nearest whole number, halves to the even neighbour.
long long RoundEven(double Value) { return std::llrint(Value); }

}  // namespace

TfrxSimpleTextExport::TfrxSimpleTextExport() {
  DefaultExt = QStringLiteral(".txt");
  FilterDesc = QStringLiteral("Archivo de Texto (*.txt)|*.txt");
}

const TClassInfo& TfrxSimpleTextExport::StaticClassInfo() {
  using P = TProperty<TfrxSimpleTextExport>;
  static const TClassInfo info{
      "TfrxSimpleTextExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("PageBreaks", &TfrxSimpleTextExport::PageBreaks).Default(1),
          P::Field("Frames", &TfrxSimpleTextExport::Frames).Default(0),
          P::Field("EmptyLines", &TfrxSimpleTextExport::EmptyLines).Default(0),
          P::Accessors("OEMCodepage", &TfrxSimpleTextExport::OEMCodepage, &TfrxSimpleTextExport::SetOEMCodepage)
              .Default(0),
          P::Field("Encoding", &TfrxSimpleTextExport::Encoding).Default(teANSI),
          P::Field("UTF8BOM", &TfrxSimpleTextExport::UTF8BOM).Default(0),
          P::Field("OpenAfterExport", &TfrxSimpleTextExport::OpenAfterExport).Default(0),
      }};
  return info;
}

void TfrxSimpleTextExport::StartPage(TfrxComponent& Page, int Index) {
  TfrxTextGridExport::StartPage(Page, Index);
  pX = pY = 65535;
}

template <class Cell>
void TfrxSimpleTextExport::TGrid<Cell>::Put(long long Column, long long Row, Cell C) {
  if (Column < 0 || Row < 0 || Column >= Columns || Row >= Rows) return;
  Cells[size_t(Row) * size_t(Columns) + size_t(Column)] = C;
}

void TfrxSimpleTextExport::MeasureCharacters() {
  const TfrxIEMatrix& m = Matrix();
  for (int i = 0; i < m.GetObjectsCount(); ++i) {
    const TfrxIEMObject& obj = *m.GetObjectById(i);
    const double size = obj.Style ? obj.Style->Font.Size() : 0;
    qsizetype longest = 0;
    for (const QString& line : obj.Memo) longest = std::max(longest, line.size());
    double columns = longest > 0 ? 6 * obj.Width / (double(longest) * size) : 0;
    if (columns < 1) columns = 1;
    if (columns < pX) pX = columns;
    const double rows = obj.Memo.isEmpty() ? 0 : 5 * obj.Height / (double(obj.Memo.size()) * size);
    if (rows < pY && rows != 0) pY = rows;
  }
}

template <class Cell>
void TfrxSimpleTextExport::Draw(TGrid<Cell>& Grid, const TfrxIEMObject& Obj) const {
  const double a = Obj.Left / pX, b = Obj.Top / pY;
  const long long column = RoundEven(a), row = RoundEven(b);
  const long long w = RoundEven(Obj.Width / pX) - 2;
  const TfrxHAlign align = Obj.Style ? Obj.Style->HAlign : TfrxHAlign::haLeft;
  for (qsizetype i = 0; i < Obj.Memo.size(); ++i) {
    std::basic_string<Cell> line;
    if constexpr (std::is_same_v<Cell, char>)
      line = Encode(Obj.Memo[i]);
    else
      line = Obj.Memo[i].toStdU32String();
    const long long length = qsizetype(line.size());
    // The line padded with blanks to the object's width: before it as its
    // alignment says, after it up to the width. Only what lies on the grid
    // is put, so an object far wider than the page costs no more.
    long long before = 0, total = length;
    if (length < w) {
      if (align == TfrxHAlign::haRight) before = w - length;
      if (align == TfrxHAlign::haCenter) before = std::max(0LL, w / 2 - length / 2);
      total = std::max(w, before + length);
    }
    const long long last = std::min(total, Grid.Columns - column);
    for (long long c = std::max(0LL, -column); c < last; ++c) {
      const long long k = c - before;
      Grid.Put(column + c, row + i, k >= 0 && k < length ? line[size_t(k)] : ' ');
    }
  }
  if (!Frames || !Obj.Style) return;
  const int sides = Obj.Style->FrameTyp;
  const long long h = RoundEven(Obj.Height / pY), v = RoundEven(Obj.Width / pX);
  // Only the rows and columns on the grid are walked.
  for (long long r = std::max(row, 0LL); r <= std::min(row + h - 1, Grid.Rows - 1LL); ++r) {
    if (sides & ftLeft) Grid.Put(column - 1, r, '|');
    if (sides & ftRight) Grid.Put(column + v - 2, r, '|');
  }
  for (long long c = std::max(column - 1, 0LL); c <= std::min(column + v - 2, Grid.Columns - 1LL); ++c) {
    if (sides & ftTop) Grid.Put(c, row - 1, '-');
    if (sides & ftBottom) Grid.Put(c, row + h - 1, '-');
  }
}

template <class Cell>
void TfrxSimpleTextExport::SqueezeEmptyColumns(TGrid<Cell>& Grid) {
  const size_t columns = size_t(Grid.Columns);
  std::vector<bool> empty(columns, true);
  for (int r = 0; r < Grid.Rows; ++r)
    for (size_t c = 0; c < columns; ++c)
      if (Grid.Cells[size_t(r) * columns + c] != ' ') empty[c] = false;
  // Walking the columns, at most two empty ones in a row survive; the last
  // column is never examined. A removed column's right neighbours move
  // left, so the walk meets the columns in their first order.
  std::vector<size_t> kept;
  int allowed = 2;
  for (size_t c = 0; c < columns; ++c) {
    if (c + 1 < columns && empty[c]) {
      if (allowed == 0) continue;
      --allowed;
    } else {
      allowed = 2;
    }
    kept.push_back(c);
  }
  if (kept.size() == columns) return;
  for (int r = 0; r < Grid.Rows; ++r) {
    Cell* row = &Grid.Cells[size_t(r) * columns];
    for (size_t k = 0; k < kept.size(); ++k) row[k] = row[kept[k]];
    std::fill(row + kept.size(), row + columns, ' ');
  }
}

template <class Cell>
void TfrxSimpleTextExport::WriteRows(const TGrid<Cell>& Grid) {
  std::string out;
  for (int r = 0; r < Grid.Rows; ++r) {
    const Cell* row = &Grid.Cells[size_t(r) * size_t(Grid.Columns)];
    int length = Grid.Columns;
    while (length > 0 && std::make_unsigned_t<Cell>(row[length - 1]) < 33) --length;
    if (length == 0 && !EmptyLines) continue;
    if constexpr (std::is_same_v<Cell, char>)
      out.append(row, size_t(length));
    else
      out += QString::fromUcs4(row, length).toStdString();
    out += "\r\n";
  }
  if (PageBreaks) out += '\f';
  Write(out);
}

void TfrxSimpleTextExport::FinishPage(TfrxComponent& Page, int) {
  TfrxIEMatrix& m = Matrix();
  m.Prepare();
  MeasureCharacters();
  // Every covered cell draws its object again, so that the object drawn
  // last wins where objects overlap: drawing each object once, in the
  // order of its last covered cell, gives the same characters.
  std::vector<long long> lastCell(size_t(m.GetObjectsCount()), -1);
  long long scan = 0;
  for (int y = 0; y + 1 < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x, ++scan)
      if (const int owner = m.GetCell(x, y); owner >= 0) lastCell[size_t(owner)] = scan;
  std::vector<int> order;
  for (int i = 0; i < m.GetObjectsCount(); ++i)
    if (lastCell[size_t(i)] >= 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](int A, int B) { return lastCell[size_t(A)] < lastCell[size_t(B)]; });
  if (Encoding == teUTF8)
    WritePage<char32_t>(Page, order);
  else
    WritePage<char>(Page, order);
}

template <class Cell>
void TfrxSimpleTextExport::WritePage(const TfrxComponent& Page, const std::vector<int>& Order) {
  const double columns = std::nearbyint(Page.Width() / pX), rows = std::nearbyint(Page.Height() / pY);
  TGrid<Cell> grid;
  if (columns > 0 && rows > 0) {
    if (columns * rows * sizeof(Cell) > kMaxGridBytes)
      throw Exception(
          QStringLiteral("The page is too large for a text grid of %1 x %2 characters").arg(columns).arg(rows));
    grid.Columns = int(columns);
    grid.Rows = int(rows);
    grid.Cells.assign(size_t(grid.Columns) * size_t(grid.Rows), Cell(' '));
  }
  for (int index : Order) Draw(grid, *Matrix().GetObjectById(index));
  SqueezeEmptyColumns(grid);
  WriteRows(grid);
}
