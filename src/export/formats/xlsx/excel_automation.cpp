/*
 * Emulates in memory the part of a spreadsheet automation interface that exports drive, and writes
 * the result as an xlsx file through libxlsxwriter. An application object owns books, and books
 * own styles and sheets. Range, border, style, font, picture and page-setup objects are
 * short-lived views that hold shared pointers to the sheet or book they edit, so every change
 * lands in the same TXlSheet or TXlBook. Nothing reaches disk until SaveAs, which writes a
 * temporary file beside the target and renames it over the target. Every rejected name, argument
 * or library error becomes an EOleError through Fail.
 */
#include "export/formats/xlsx/excel_automation.h"

#include <xlsxwriter.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/automation.h"
#include "platform/colors.h"

namespace {

// The sheet limits of the xlsx format. Every address and every Cells, Rows and Columns argument is
// checked against them, and the whole-sheet range is exactly 1..kMaxRows by 1..kMaxColumns.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// More cells than this in one formatting call is a mistake of the caller,
// not a sheet we want to fill cell by cell.
constexpr qint64 kMaxCellsPerCall = qint64(1) << 24;
// Used when a row or column has no recorded size, both for reading RowHeight and ColumnWidth and
// for placing pictures.
constexpr double kDefaultRowHeight = 15;      // points
constexpr double kDefaultColumnWidth = 8.43;  // characters
// Longer texts are cut to this many UTF-16 units before they are written.
constexpr int kMaxTextLength = 32767;

// Automation constants.
constexpr int xlPageBreakManual = -4135;
// Returned for an absent border or page break; when set, it turns borders and breaks off.
constexpr int xlNone = -4142;
constexpr int xlLandscape = 2;
// xlVAlignCenter and xlHAlignCenter share one value. These are plain integer constants, so the
// shared value does not clash.
enum : int {
  xlHAlignRight = -4152,
  xlHAlignCenter = -4108,
  xlHAlignJustify = -4130,
  xlHAlignLeft = -4131,
  xlVAlignBottom = -4107,
  xlVAlignCenter = -4108,
  xlVAlignTop = -4160,
};
// Border items and the sides they stand for in a cell's border bits.
enum : int { kLeft = 1, kTop = 2, kBottom = 4, kRight = 8 };

// Every error path ends here, so callers see one exception type, and code after a Fail call never
// runs.
[[noreturn]] void Fail(const QString& Text) { throw EOleError(Text); }

// Accepts anything QVariant can turn into a double, numeric text included, but rejects NaN and
// infinities. Later range checks therefore compare real numbers.
double Number(const QVariant& Value, const char* What) {
  bool ok = false;
  const double number = Value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) Fail(QStringLiteral("%1 needs a number, not \"%2\"").arg(What, Value.toString()));
  return number;
}

// Rounds to the nearest integer after the range check, so 2.5 gives 3 and -2.5 gives -3, since
// lround rounds halves away from zero. A value such as 3e9 fails instead of wrapping.
int Integer(const QVariant& Value, const char* What) {
  const double number = Number(Value, What);
  if (number < -2147483648.0 || number > 2147483647.0) Fail(QStringLiteral("%1 is out of range").arg(What));
  return int(std::lround(number));
}

// 1-based, inclusive.
struct TArea {
  int Row1, Col1, Row2, Col2;
  // Computed in 64 bits: a whole sheet is 1048576 * 16384 = 2^34 cells, which would overflow int.
  qint64 Cells() const { return qint64(Row2 - Row1 + 1) * (Col2 - Col1 + 1); }
  // Bounds are inclusive on both axes, so areas that share only a corner cell overlap; B2:C3 and
  // C3:D4 do.
  bool Overlaps(const TArea& O) const { return Row1 <= O.Row2 && O.Row1 <= Row2 && Col1 <= O.Col2 && O.Col1 <= Col2; }
};

// A named cell style as the Styles, Font and Interior objects edit it, with the defaults of a
// newly added style. HAlign 0 means general and any other value is an xlHAlign constant; an unset
// Interior means no fill.
struct TXlStyle {
  QString Name;
  QString FontName = QStringLiteral("Calibri");
  double FontSize = 11;
  bool Bold = false, Italic = false, Underline = false;
  TColor FontColor = 0;
  std::optional<TColor> Interior;
  int Orientation = 0;
  int HAlign = 0;  // 0: general
  int VAlign = xlVAlignBottom;
};

// One cell's recorded state. Style holds the style's stored name, or is empty for Normal, and an
// empty NumberFormat means General.
struct TXlCell {
  QVariant Value;
  QString Style;
  QString NumberFormat;
  int Borders = 0;
  bool Wrap = false;
  // The merged area the cell lies in (its index in the sheet's list), or -1.
  int Merge = -1;
};

// Position and size are in points from the sheet's top-left corner. The image keeps its own pixels
// and is scaled when it is written.
struct TXlPicture {
  QImage Image;
  double Left = 0, Top = 0, Width = 0, Height = 0;  // points
};

// Everything recorded for one sheet until it is written. Rows and columns are 1-based in every
// member and method.
struct TXlSheet {
  QString Name;
  // Only rows and columns that were given a size appear in these maps.
  std::map<int, double> RowHeights;
  std::map<int, double> ColumnWidths;
  // Rows with a manual break above them.
  std::set<int> PageBreaks;
  // The cells by row, each row by column (both from 0), grown as cells are
  // touched: no lookup costs more than two indexes, and the cells are
  // written to the workbook in sheet order.
  std::vector<std::vector<TXlCell>> Rows;
  // Merged areas. One that is unmerged is emptied (Row1 0), not removed, so
  // that the cells' indexes stay valid.
  std::vector<TArea> Merges;
  std::vector<TXlPicture> Pictures;
  // Set only when WrapText is given for the whole sheet. When true it overrides each cell's own
  // Wrap, both when reading and when writing.
  bool WrapAll = false;
  // Points; negative: the default.
  double LeftMargin = -1, RightMargin = -1, TopMargin = -1, BottomMargin = -1;
  bool Landscape = false;

  // Grows Rows, and then the row, far enough to reach (Row, Col) and returns that cell. Growing
  // either vector can move cells, so a reference it returns is only good until the next Cell call
  // on the sheet.
  TXlCell& Cell(int Row, int Col) {
    if (size_t(Row) > Rows.size()) Rows.resize(size_t(Row));
    std::vector<TXlCell>& row = Rows[size_t(Row - 1)];
    if (size_t(Col) > row.size()) row.resize(size_t(Col));
    return row[size_t(Col - 1)];
  }
  // Never grows the sheet. It returns null for a cell below the touched rows or past its row's
  // length, so reading untouched cells adds nothing.
  const TXlCell* Find(int Row, int Col) const {
    if (size_t(Row) > Rows.size() || size_t(Col) > Rows[size_t(Row - 1)].size()) return nullptr;
    return &Rows[size_t(Row - 1)][size_t(Col - 1)];
  }
  // The non-const overload reuses the const lookup; the cast only removes constness that the
  // caller already has.
  TXlCell* Find(int Row, int Col) { return const_cast<TXlCell*>(std::as_const(*this).Find(Row, Col)); }

  // The merged areas that overlap A: found through the marks of A's cells,
  // or through the list when that is shorter, so that merging area after
  // area never compares each with all the others.
  std::vector<int> MergesIn(const TArea& A) const {
    std::vector<int> found;
    // Example: merging A1:B2 (4 cells) into a sheet with 10 merges scans the 4 cells' marks, while
    // merging a 100-cell area scans the list. Emptied entries (Row1 0) are skipped in the list
    // branch, and their cells carry -1 in the mark branch.
    if (A.Cells() > qint64(Merges.size())) {
      for (size_t i = 0; i < Merges.size(); ++i)
        if (Merges[i].Row1 != 0 && Merges[i].Overlaps(A)) found.push_back(int(i));
      return found;
    }
    for (int r = A.Row1; r <= A.Row2; ++r)
      for (int c = A.Col1; c <= A.Col2; ++c) {
        const TXlCell* cell = Find(r, c);
        // Duplicates are skipped because every cell of one merged area carries the same index.
        if (cell && cell->Merge >= 0 && std::find(found.begin(), found.end(), cell->Merge) == found.end())
          found.push_back(cell->Merge);
      }
    return found;
  }
  // The marks are cleared before the entry is emptied. The order matters, because Mark reads the
  // area's bounds from that entry.
  void Unmerge(const TArea& A) {
    for (const int i : MergesIn(A)) {
      Mark(Merges[size_t(i)], -1);
      Merges[size_t(i)] = {};
    }
  }
  // Any merged area that touches A is dissolved whole first. Merges therefore never overlap and
  // each cell's Merge index is unambiguous. The new area's index is the list size before the push.
  void Merge(const TArea& A) {
    Unmerge(A);
    Mark(A, int(Merges.size()));
    Merges.push_back(A);
  }
  // Writing -1 visits only cells that exist, so unmarking never grows the sheet. Writing an index
  // creates every cell of the area.
  void Mark(const TArea& A, int Index) {
    for (int r = A.Row1; r <= A.Row2; ++r)
      for (int c = A.Col1; c <= A.Col2; ++c)
        if (TXlCell* cell = Index < 0 ? Find(r, c) : &Cell(r, c)) cell->Merge = Index;
  }
  double RowHeight(int Row) const {
    const auto found = RowHeights.find(Row);
    return found == RowHeights.end() ? kDefaultRowHeight : found->second;
  }
  double ColumnWidth(int Col) const {
    const auto found = ColumnWidths.find(Col);
    return found == ColumnWidths.end() ? kDefaultColumnWidth : found->second;
  }
};

// Pixels of a column of Width characters, as spreadsheet programs draw
// the default font.
int ColumnPixels(double Width) {
  if (Width <= 0) return 0;
  // Example: the default 8.43 gives int(59.01 + 0.5) + 5 = 64 pixels, and 0.5 gives 6. The two
  // formulas meet at about 12 pixels near a width of 1.
  return Width < 1 ? int(Width * 12 + 0.5) : int(Width * 7 + 0.5) + 5;
}
// Converts points to pixels at 4/3 pixels per point and rounds, so the default 15 points gives 20
// pixels.
int RowPixels(double Points) { return int(Points * 4 / 3 + 0.5); }

// A workbook: its styles, found regardless of case, and its sheets in order. Sheets[0] is what
// ActiveSheet returns.
struct TXlBook {
  std::map<QString, TXlStyle> Styles;  // by lower-case name
  std::vector<std::shared_ptr<TXlSheet>> Sheets;

  TXlStyle* FindStyle(const QString& Name) {
    const auto found = Styles.find(Name.toLower());
    return found == Styles.end() ? nullptr : &found->second;
  }
  // EOleError when there is no such style.
  TXlStyle& Style(const QString& Name) {
    TXlStyle* style = FindStyle(Name);
    if (!style) Fail(QStringLiteral("There is no style \"%1\"").arg(Name));
    return *style;
  }
};

// State shared by every object that one application hands out. The flags only echo back what was
// set, Clipboard feeds Paste, and Books is the Workbooks collection, whose last entry is the
// active workbook.
struct TXlApp {
  bool Visible = false, ScreenUpdating = true, DisplayAlerts = true;
  QImage Clipboard;
  std::vector<std::shared_ptr<TXlBook>> Books;
};

// Every name the objects accept is compared this way, so property and method names are
// case-insensitive.
bool Is(const QString& Name, const char* Expected) {
  return Name.compare(QLatin1String(Expected), Qt::CaseInsensitive) == 0;
}

// A missing argument becomes an invalid QVariant, which Number and Integer then reject as not a
// number.
QVariant Arg(const QVariantList& Args, int Index) { return Index < Args.size() ? Args[Index] : QVariant(); }

// --- addresses ---

// "$B$12" -> row 12, column 2; false when it is no cell address.
bool ParseCell(QStringView Text, int& Row, int& Col) {
  qsizetype i = 0;
  if (i < Text.size() && Text[i] == u'$') ++i;
  qint64 col = 0;
  const qsizetype lettersStart = i;
  // Letters are read as base-26 digits with A = 1, so AB is 1 * 26 + 2 = 28. Only ASCII letters
  // count, and the loop stops as soon as the column passes the limit, so long runs of letters
  // cannot overflow.
  while (i < Text.size() && Text[i].isLetter() && Text[i].unicode() < 128) {
    col = col * 26 + (Text[i].toUpper().unicode() - 'A' + 1);
    if (col > kMaxColumns) return false;
    ++i;
  }
  // Both a letter part and a digit part are required. Each may have one leading $, nothing may
  // follow, and row 0 is rejected.
  if (i == lettersStart) return false;
  if (i < Text.size() && Text[i] == u'$') ++i;
  qint64 row = 0;
  const qsizetype digitsStart = i;
  while (i < Text.size() && Text[i].isDigit() && Text[i].unicode() < 128) {
    row = row * 10 + (Text[i].unicode() - '0');
    if (row > kMaxRows) return false;
    ++i;
  }
  if (i == digitsStart || i != Text.size() || row < 1) return false;
  Row = int(row);
  Col = int(col);
  return true;
}

// Splits on ';' and ',' alike into areas, each a single cell or a corner:corner pair. Reversed
// corners are normalised so that Row1 <= Row2 and Col1 <= Col2, and any bad piece fails the whole
// address. Example: "C5:A1, D2" gives A1:C5 and D2:D2.
std::vector<TArea> ParseAddress(const QString& Address) {
  // The application refuses longer address texts.
  if (Address.size() > 255) Fail(QStringLiteral("Range address longer than 255 characters"));
  std::vector<TArea> areas;
  for (const QStringView part : QStringView(Address).split(u';')) {
    for (const QStringView piece : part.split(u',')) {
      // An empty piece, such as the one after a trailing comma, fails as well.
      const QStringView token = piece.trimmed();
      const qsizetype colon = token.indexOf(u':');
      TArea area{};
      const bool ok = colon < 0 ? ParseCell(token, area.Row1, area.Col1)
                                : ParseCell(token.left(colon), area.Row1, area.Col1) &&
                                      ParseCell(token.mid(colon + 1), area.Row2, area.Col2);
      if (!ok) Fail(QStringLiteral("Invalid range address \"%1\"").arg(Address));
      if (colon < 0) {
        area.Row2 = area.Row1;
        area.Col2 = area.Col1;
      }
      if (area.Row1 > area.Row2) std::swap(area.Row1, area.Row2);
      if (area.Col1 > area.Col2) std::swap(area.Col1, area.Col2);
      areas.push_back(area);
    }
  }
  return areas;
}

// --- the objects ---

class TSheetPart : public TAutomationObject {
 public:
  TSheetPart(std::shared_ptr<TXlApp> App, std::shared_ptr<TXlBook> Book, std::shared_ptr<TXlSheet> Sheet)
      : FApp(std::move(App)), FBook(std::move(Book)), FSheet(std::move(Sheet)) {}

 protected:
  std::shared_ptr<TXlApp> FApp;
  std::shared_ptr<TXlBook> FBook;
  std::shared_ptr<TXlSheet> FSheet;
};

class TRangeObject;

// The border of one side (item 7 left, 8 top, 9 bottom, 10 right) of a
// range's outline, or of each of its cells.
class TBorderObject : public TAutomationObject {
 public:
  // An item outside 7..10 fails here, so afterwards FSide is always one of the four side bits.
  TBorderObject(std::shared_ptr<TXlSheet> Sheet, std::vector<TArea> Areas, bool EachCell, int Item)
      : FSheet(std::move(Sheet)), FAreas(std::move(Areas)), FEachCell(EachCell) {
    switch (Item) {
      case 7:
        FSide = kLeft;
        break;
      case 8:
        FSide = kTop;
        break;
      case 9:
        FSide = kBottom;
        break;
      case 10:
        FSide = kRight;
        break;
      default:
        Fail(QStringLiteral("Borders has no item %1").arg(Item));
    }
  }
  // Reads only the first area's corner cell on the asked side: top-left for left and top,
  // bottom-left for bottom, and top-right for right. It reports 1 when that cell has the side's
  // bit and xlNone otherwise.
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (!Is(Name, "LineStyle")) UnknownName(Name);
    (void)Args;
    const TArea& a = FAreas.front();
    const TXlCell* cell = FSheet->Find(FSide == kBottom ? a.Row2 : a.Row1, FSide == kRight ? a.Col2 : a.Col1);
    return cell && (cell->Borders & FSide) ? 1 : xlNone;
  }
  // Any LineStyle other than xlNone turns the side on. Only the bit is kept, so every line style
  // reads back as 1 and is written as a thin border.
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    if (!Is(Name, "LineStyle")) UnknownName(Name);
    const bool on = Integer(Value, "LineStyle") != xlNone;
    for (const TArea& a : FAreas) {
      if (a.Cells() > kMaxCellsPerCall) Fail(QStringLiteral("The range is too large"));
      for (int r = a.Row1; r <= a.Row2; ++r)
        for (int c = a.Col1; c <= a.Col2; ++c) {
          // With FEachCell every cell of the area gets the side; otherwise only the cells on that
          // side of the outline do. For example, kLeft on B2:D4 marks just B2, B3 and B4.
          const bool edge = FEachCell || (FSide == kLeft && c == a.Col1) || (FSide == kRight && c == a.Col2) ||
                            (FSide == kTop && r == a.Row1) || (FSide == kBottom && r == a.Row2);
          if (!edge) continue;
          TXlCell& cell = FSheet->Cell(r, c);
          cell.Borders = on ? cell.Borders | FSide : cell.Borders & ~FSide;
        }
    }
  }

 private:
  std::shared_ptr<TXlSheet> FSheet;
  std::vector<TArea> FAreas;
  bool FEachCell;
  int FSide = kLeft;
};

// The Borders collection of a range. Item(n) hands the same areas and EachCell flag to a
// TBorderObject for side n.
class TBordersObject : public TAutomationObject {
 public:
  TBordersObject(std::shared_ptr<TXlSheet> Sheet, std::vector<TArea> Areas, bool EachCell)
      : FSheet(std::move(Sheet)), FAreas(std::move(Areas)), FEachCell(EachCell) {}
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (!Is(Name, "Item")) UnknownName(Name);
    return ToVariant(std::make_shared<TBorderObject>(FSheet, FAreas, FEachCell, Integer(Arg(Args, 0), "Item")));
  }

 private:
  std::shared_ptr<TXlSheet> FSheet;
  std::vector<TArea> FAreas;
  bool FEachCell;
};

// A view onto one or more areas of a sheet. Reading a property looks only at the first area's
// top-left cell, while setting one touches every cell of every area. EachCell, set through Cells
// or Rows, makes borders apply to each cell instead of to the outline.
class TRangeObject : public TSheetPart {
 public:
  TRangeObject(std::shared_ptr<TXlApp> App, std::shared_ptr<TXlBook> Book, std::shared_ptr<TXlSheet> Sheet,
               std::vector<TArea> Areas, bool EachCell = false)
      : TSheetPart(std::move(App), std::move(Book), std::move(Sheet)), FAreas(std::move(Areas)), FEachCell(EachCell) {}

  QVariant Get(const QString& Name, const QVariantList& Args) override {
    const TArea& a = FAreas.front();
    if (Is(Name, "Cells") || Is(Name, "Rows")) {
      if (!Args.isEmpty()) UnknownName(Name + QStringLiteral("(...)"));
      // Cells and Rows without arguments return the same areas. Cells always sets the per-cell
      // flag, while Rows keeps the current one, and indexed forms are refused.
      return ToVariant(std::make_shared<TRangeObject>(FApp, FBook, FSheet, FAreas, Is(Name, "Cells") || FEachCell));
    }
    if (Is(Name, "Borders")) {
      auto borders = std::make_shared<TBordersObject>(FSheet, FAreas, FEachCell);
      // Borders(n) is shorthand for Borders.Item(n).
      return Args.isEmpty() ? ToVariant(borders) : borders->Get(QStringLiteral("Item"), Args);
    }
    if (Is(Name, "Value") || Is(Name, "Value2")) {
      const TXlCell* cell = FSheet->Find(a.Row1, a.Col1);
      return cell ? cell->Value : QVariant();
    }
    if (Is(Name, "Style")) {
      const TXlCell* cell = FSheet->Find(a.Row1, a.Col1);
      // An empty stored style reads back as Normal.
      return cell && !cell->Style.isEmpty() ? cell->Style : QStringLiteral("Normal");
    }
    if (Is(Name, "NumberFormat")) {
      const TXlCell* cell = FSheet->Find(a.Row1, a.Col1);
      return cell && !cell->NumberFormat.isEmpty() ? cell->NumberFormat : QStringLiteral("General");
    }
    if (Is(Name, "RowHeight")) return FSheet->RowHeight(a.Row1);
    if (Is(Name, "ColumnWidth")) return FSheet->ColumnWidth(a.Col1);
    // Only the first area's top row is consulted.
    if (Is(Name, "PageBreak")) return FSheet->PageBreaks.count(a.Row1) ? xlPageBreakManual : xlNone;
    if (Is(Name, "MergeCells")) {
      // True when any merged area overlaps the first area, even only partly.
      return OleBoolValue(!FSheet->MergesIn(a).empty());
    }
    if (Is(Name, "WrapText")) {
      const TXlCell* cell = FSheet->Find(a.Row1, a.Col1);
      return OleBoolValue(FSheet->WrapAll || (cell && cell->Wrap));
    }
    if (Is(Name, "Address")) {
      QStringList parts;
      for (const TArea& area : FAreas) {
        // Builds one absolute address per area and joins them with commas; a single cell has no
        // ':' part. For example, rows 2..3 and columns 1..2 give $A$2:$B$3. AreasOf strips the $
        // signs to parse them back.
        QString text = QStringLiteral("$%1$%2").arg(frxExcelColumnName(area.Col1)).arg(area.Row1);
        if (area.Cells() > 1) text += QStringLiteral(":$%1$%2").arg(frxExcelColumnName(area.Col2)).arg(area.Row2);
        parts << text;
      }
      return parts.join(QLatin1Char(','));
    }
    UnknownName(Name);
  }

  void Set(const QString& Name, const QVariant& Value, const QVariantList& Args) override {
    if (!Args.isEmpty()) UnknownName(Name + QStringLiteral("(...)"));
    if (Is(Name, "Value") || Is(Name, "Value2")) return SetValue(Value);
    if (Is(Name, "Style")) {
      // Accepts a style object, read through its Name, or a plain name. Normal is always allowed
      // and is stored as an empty name, and the stored name uses the style's own spelling, not the
      // caller's.
      const QString name =
          HoldsObject(Value) ? ToObject(Value)->Get(QStringLiteral("Name")).toString() : Value.toString();
      const TXlStyle* style = FBook->FindStyle(name);
      if (!style && !Is(name, "Normal")) Fail(QStringLiteral("There is no style \"%1\"").arg(name));
      const QString stored = style ? style->Name : QString();
      // A style brings its own borders and number format.
      return ForEachCell([&](TXlCell& cell) {
        cell.Style = stored;
        cell.Borders = 0;
        cell.NumberFormat.clear();
      });
    }
    if (Is(Name, "NumberFormat")) {
      const QString format = Value.toString();
      // General is stored as empty, so Format can treat the cell as needing no format if nothing
      // else is set.
      return ForEachCell([&](TXlCell& cell) { cell.NumberFormat = Is(format, "General") ? QString() : format; });
    }
    if (Is(Name, "WrapText")) {
      const bool wrap = OleBool(Value);
      // Only the exact whole-sheet range sets the sheet flag. Any other range goes cell by cell
      // and is subject to the size limit.
      if (WholeSheet()) {
        FSheet->WrapAll = wrap;
        return;
      }
      return ForEachCell([&](TXlCell& cell) { cell.Wrap = wrap; });
    }
    if (Is(Name, "MergeCells")) {
      const bool merge = OleBool(Value);
      // All areas are checked before any is changed, so a range that is too large leaves the sheet
      // untouched.
      for (const TArea& a : FAreas)
        if (merge && a.Cells() > kMaxCellsPerCall) Fail(QStringLiteral("The range is too large"));
      for (const TArea& a : FAreas) {
        // Setting false, or setting true on a single cell, unmerges whatever overlaps the area.
        if (merge && a.Cells() > 1)
          FSheet->Merge(a);
        else
          FSheet->Unmerge(a);
      }
      return;
    }
    if (Is(Name, "RowHeight")) {
      const double height = Number(Value, "RowHeight");
      // Heights are kept in points, from 0 to 409.5, with one map entry per row, so a Columns
      // range writes an entry for each of its 1048576 rows.
      if (height < 0 || height > 409.5) Fail(QStringLiteral("RowHeight %1 is out of range").arg(height));
      for (const TArea& a : FAreas)
        for (int r = a.Row1; r <= a.Row2; ++r) FSheet->RowHeights[r] = height;
      return;
    }
    if (Is(Name, "ColumnWidth")) {
      const double width = Number(Value, "ColumnWidth");
      // Widths are in characters, from 0 to 255, with one entry per column.
      if (width < 0 || width > 255) Fail(QStringLiteral("ColumnWidth %1 is out of range").arg(width));
      for (const TArea& a : FAreas)
        for (int c = a.Col1; c <= a.Col2; ++c) FSheet->ColumnWidths[c] = width;
      return;
    }
    if (Is(Name, "PageBreak")) {
      const int kind = Integer(Value, "PageBreak");
      for (const TArea& a : FAreas) {
        // A break sits above a row, so only each area's top row counts, and row 1 is skipped.
        if (a.Row1 < 2) continue;  // nothing above the first row
        // xlNone removes the break; any other value adds a manual one.
        if (kind == xlNone)
          FSheet->PageBreaks.erase(a.Row1);
        else
          FSheet->PageBreaks.insert(a.Row1);
      }
      return;
    }
    UnknownName(Name);
  }

  QVariant Call(const QString& Name, const QVariantList& Args) override {
    // Selection has no meaning here, so these calls succeed and do nothing.
    if (Is(Name, "Select") || Is(Name, "Activate")) return {};
    if (Is(Name, "PasteSpecial") || Is(Name, "Paste")) {
      (void)Args;
      if (FApp->Clipboard.isNull()) Fail(QStringLiteral("The clipboard holds no picture"));
      const TArea& a = FAreas.front();
      TXlPicture picture;
      picture.Image = FApp->Clipboard;
      // Places the clipboard picture at the first area's top-left corner. The columns and rows
      // before it are summed in whole pixels and turned into points at 0.75 per pixel, and the
      // picture takes its own pixel size in points. Example: pasting at C1 with default widths
      // gives Left = 2 * 64 * 0.75 = 96 points.
      for (int c = 1; c < a.Col1; ++c) picture.Left += ColumnPixels(FSheet->ColumnWidth(c)) * 0.75;
      for (int r = 1; r < a.Row1; ++r) picture.Top += RowPixels(FSheet->RowHeight(r)) * 0.75;
      picture.Width = picture.Image.width() * 0.75;
      picture.Height = picture.Image.height() * 0.75;
      FSheet->Pictures.push_back(std::move(picture));
      return {};
    }
    UnknownName(Name);
  }

 private:
  // True only for the exact range that Worksheet.Cells builds without arguments.
  bool WholeSheet() const {
    const TArea& a = FAreas.front();
    return FAreas.size() == 1 && a.Row1 == 1 && a.Col1 == 1 && a.Row2 == kMaxRows && a.Col2 == kMaxColumns;
  }

  // Checks every area before applying anything, so an oversized area fails with nothing changed.
  // Cells are created as they are visited.
  template <class F>
  void ForEachCell(F Apply) {
    for (const TArea& a : FAreas)
      if (a.Cells() > kMaxCellsPerCall) Fail(QStringLiteral("The range is too large"));
    for (const TArea& a : FAreas)
      for (int r = a.Row1; r <= a.Row2; ++r)
        for (int c = a.Col1; c <= a.Col2; ++c) Apply(FSheet->Cell(r, c));
  }

  void SetValue(const QVariant& Value) {
    // Anything but a list is written to every cell of every area.
    if (Value.metaType().id() != QMetaType::QVariantList) {
      return ForEachCell([&](TXlCell& cell) { cell.Value = Value; });
    }
    // A two-dimensional array fills the first area from its top-left cell;
    // what lies outside the area is dropped.
    const TArea& a = FAreas.front();
    const QVariantList rows = Value.toList();
    for (int i = 0; i < rows.size() && a.Row1 + i <= a.Row2; ++i) {
      const QVariant& row = rows[i];
      // A row that is not itself a list counts as a one-cell row, so a flat list fills the first
      // column downwards.
      const QVariantList cells = row.metaType().id() == QMetaType::QVariantList ? row.toList() : QVariantList{row};
      for (int j = 0; j < cells.size() && a.Col1 + j <= a.Col2; ++j) {
        const QVariant& v = cells[j];
        // An invalid value or empty text clears an existing cell's value without creating the
        // cell; any other value creates it.
        const bool empty = !v.isValid() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
        if (empty) {
          if (TXlCell* cell = FSheet->Find(a.Row1 + i, a.Col1 + j)) cell->Value = QVariant();
          continue;
        }
        FSheet->Cell(a.Row1 + i, a.Col1 + j).Value = v;
      }
    }
  }

  std::vector<TArea> FAreas;
  bool FEachCell;
};

// Edits one picture of a sheet by its 0-based index in Pictures, reading and writing Left, Top,
// Width and Height in points.
class TPictureObject : public TAutomationObject {
 public:
  TPictureObject(std::shared_ptr<TXlSheet> Sheet, size_t Index) : FSheet(std::move(Sheet)), FIndex(Index) {}
  QVariant Get(const QString& Name, const QVariantList&) override { return *Field(Name); }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    // Every field takes a finite number. Only Width and Height must be non-negative, so Left and
    // Top may be negative.
    const double number = Number(Value, "Picture position");
    if ((Is(Name, "Width") || Is(Name, "Height")) && number < 0)
      Fail(QStringLiteral("%1 must not be negative").arg(Name));
    *Field(Name) = number;
  }

 private:
  double* Field(const QString& Name) {
    TXlPicture& p = FSheet->Pictures.at(FIndex);
    if (Is(Name, "Left")) return &p.Left;
    if (Is(Name, "Top")) return &p.Top;
    if (Is(Name, "Width")) return &p.Width;
    if (Is(Name, "Height")) return &p.Height;
    UnknownName(Name);
  }
  std::shared_ptr<TXlSheet> FSheet;
  size_t FIndex;
};

// Orientation reads as xlLandscape or 1, and setting any value other than xlLandscape clears
// Landscape.
class TPageSetupObject : public TAutomationObject {
 public:
  explicit TPageSetupObject(std::shared_ptr<TXlSheet> Sheet) : FSheet(std::move(Sheet)) {}
  QVariant Get(const QString& Name, const QVariantList&) override {
    if (Is(Name, "Orientation")) return FSheet->Landscape ? xlLandscape : 1;
    return *Margin(Name);
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    if (Is(Name, "Orientation")) {
      FSheet->Landscape = Integer(Value, "Orientation") == xlLandscape;
      return;
    }
    double* margin = Margin(Name);
    const double points = Number(Value, "Margin");
    // Margins run from 0 to 49 inches (3528 points). Unset margins stay negative until they are
    // written.
    if (points < 0 || points > 49 * 72) Fail(QStringLiteral("Margin %1 is out of range").arg(points));
    *margin = points;
  }

 private:
  double* Margin(const QString& Name) {
    if (Is(Name, "LeftMargin")) return &FSheet->LeftMargin;
    if (Is(Name, "RightMargin")) return &FSheet->RightMargin;
    if (Is(Name, "TopMargin")) return &FSheet->TopMargin;
    if (Is(Name, "BottomMargin")) return &FSheet->BottomMargin;
    UnknownName(Name);
  }
  std::shared_ptr<TXlSheet> FSheet;
};

// The entry point to one sheet. Cells, Rows, Columns and Range all produce TRangeObject views over
// the same TXlSheet, and Pictures gives either the count or one picture by 1-based index.
class TWorksheetObject : public TSheetPart {
 public:
  using TSheetPart::TSheetPart;
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Name")) return FSheet->Name;
    if (Is(Name, "PageSetup")) return ToVariant(std::make_shared<TPageSetupObject>(FSheet));
    if (Is(Name, "Cells")) {
      // Cells(row, col) is one checked cell. Cells without both arguments is the whole sheet,
      // flagged per cell.
      if (Args.size() >= 2) {
        const int row = Integer(Args[0], "Row"), col = Integer(Args[1], "Column");
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
          Fail(QStringLiteral("No cell (%1, %2)").arg(row).arg(col));
        return Range({{row, col, row, col}});
      }
      return Range({{1, 1, kMaxRows, kMaxColumns}}, true);
    }
    if (Is(Name, "Rows") || Is(Name, "Columns")) {
      const bool rows = Is(Name, "Rows");
      const int n = Integer(Arg(Args, 0), rows ? "Row" : "Column");
      if (n < 1 || n > (rows ? kMaxRows : kMaxColumns)) Fail(QStringLiteral("%1(%2) does not exist").arg(Name).arg(n));
      // Rows(n) spans every column of row n, and Columns(n) spans every row of column n.
      return Range({rows ? TArea{n, 1, n, kMaxColumns} : TArea{1, n, kMaxRows, n}});
    }
    if (Is(Name, "Range")) {
      if (Args.isEmpty()) Fail(QStringLiteral("Range needs an address"));
      std::vector<TArea> first = AreasOf(Args[0]);
      // An omitted second argument behaves like Range(first) alone.
      if (Args.size() < 2 || IsOmitted(Args[1])) return Range(std::move(first));
      // Range(first, last): the box around both.
      const std::vector<TArea> last = AreasOf(Args[1]);
      // Only the first area of the first argument is used, widened by every area of the second.
      // Range("B2", "D5") and Range("D5", "B2") both give B2:D5.
      TArea box = first.front();
      for (const TArea& a : last) {
        box.Row1 = std::min(box.Row1, a.Row1);
        box.Col1 = std::min(box.Col1, a.Col1);
        box.Row2 = std::max(box.Row2, a.Row2);
        box.Col2 = std::max(box.Col2, a.Col2);
      }
      return Range({box});
    }
    if (Is(Name, "Pictures")) {
      // Without an index, Pictures is the number of pasted pictures, not a collection.
      if (Args.isEmpty()) return int(FSheet->Pictures.size());
      const int k = Integer(Args[0], "Pictures");
      if (k < 1 || size_t(k) > FSheet->Pictures.size()) Fail(QStringLiteral("Pictures(%1) does not exist").arg(k));
      return ToVariant(std::make_shared<TPictureObject>(FSheet, size_t(k - 1)));
    }
    UnknownName(Name);
  }
  QVariant Call(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Activate") || Is(Name, "Select")) return {};
    return TSheetPart::Call(Name, Args);
  }

 private:
  QVariant Range(std::vector<TArea> Areas, bool EachCell = false) {
    return ToVariant(std::make_shared<TRangeObject>(FApp, FBook, FSheet, std::move(Areas), EachCell));
  }
  // A range object is first turned into its Address text. The $ signs are removed before parsing,
  // although ParseCell would also accept them.
  std::vector<TArea> AreasOf(const QVariant& Value) {
    if (HoldsObject(Value)) return AreasOf(ToObject(Value)->Get(QStringLiteral("Address")));
    return ParseAddress(Value.toString().remove(QLatin1Char('$')));
  }
};

// The font of a named style. It looks the style up on every access, so it fails with EOleError
// whenever no style has that name.
class TFontObject : public TAutomationObject {
 public:
  TFontObject(std::shared_ptr<TXlBook> Book, QString Style) : FBook(std::move(Book)), FStyle(std::move(Style)) {}
  QVariant Get(const QString& Name, const QVariantList&) override {
    const TXlStyle& s = Style();
    if (Is(Name, "Name")) return s.FontName;
    if (Is(Name, "Size")) return s.FontSize;
    if (Is(Name, "Bold")) return OleBoolValue(s.Bold);
    if (Is(Name, "Italic")) return OleBoolValue(s.Italic);
    // Underline reads 2 when on and xlNone when off. Setting 0 or xlNone turns it off, and any
    // other kind turns it on.
    if (Is(Name, "Underline")) return s.Underline ? 2 : xlNone;
    if (Is(Name, "Color")) return int(s.FontColor);
    UnknownName(Name);
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    TXlStyle& s = Style();
    if (Is(Name, "Name")) {
      if (Value.toString().trimmed().isEmpty()) Fail(QStringLiteral("A font needs a name"));
      s.FontName = Value.toString();
    } else if (Is(Name, "Size")) {
      const double size = Number(Value, "Font size");
      if (size < 1 || size > 409) Fail(QStringLiteral("Font size %1 is out of range").arg(size));
      s.FontSize = size;
    } else if (Is(Name, "Bold")) {
      s.Bold = OleBool(Value);
    } else if (Is(Name, "Italic")) {
      s.Italic = OleBool(Value);
    } else if (Is(Name, "Underline")) {
      const int kind = Integer(Value, "Underline");
      s.Underline = kind != 0 && kind != xlNone;
    } else if (Is(Name, "Color")) {
      s.FontColor = CheckedColor(Value);
    } else {
      UnknownName(Name);
    }
  }
  // Accepts only 0 to 0xFFFFFF, both for font colours and for interior colours.
  static TColor CheckedColor(const QVariant& Value) {
    const double number = Number(Value, "Color");
    if (number < 0 || number > 0xFFFFFF) Fail(QStringLiteral("Color %1 is out of range").arg(number));
    return TColor(number);
  }

 private:
  TXlStyle& Style() { return FBook->Style(FStyle); }
  std::shared_ptr<TXlBook> FBook;
  QString FStyle;
};

class TInteriorObject : public TAutomationObject {
 public:
  TInteriorObject(std::shared_ptr<TXlBook> Book, QString Style) : FBook(std::move(Book)), FStyle(std::move(Style)) {}
  QVariant Get(const QString& Name, const QVariantList&) override {
    if (!Is(Name, "Color")) UnknownName(Name);
    const TXlStyle* s = FBook->FindStyle(FStyle);
    // A style without a fill, or a name with no style, reads as white.
    return s && s->Interior ? int(*s->Interior) : int(clWhite);
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    if (!Is(Name, "Color")) UnknownName(Name);
    FBook->Style(FStyle).Interior = TFontObject::CheckedColor(Value);
  }

 private:
  std::shared_ptr<TXlBook> FBook;
  QString FStyle;
};

// A style by name. Font and Interior get the book and the name rather than the style itself, so
// they see later changes.
class TStyleObject : public TAutomationObject {
 public:
  TStyleObject(std::shared_ptr<TXlBook> Book, QString Name) : FBook(std::move(Book)), FName(std::move(Name)) {}
  QVariant Get(const QString& Name, const QVariantList&) override {
    if (Is(Name, "Name")) return FName;
    if (Is(Name, "Font")) return ToVariant(std::make_shared<TFontObject>(FBook, FName));
    if (Is(Name, "Interior")) return ToVariant(std::make_shared<TInteriorObject>(FBook, FName));
    const TXlStyle& s = Style();
    if (Is(Name, "Orientation")) return s.Orientation;
    // General alignment is stored as 0 and reads back as 1, and setting 1 stores 0 again.
    // LookUpFormat then sets no horizontal alignment.
    if (Is(Name, "HorizontalAlignment")) return s.HAlign == 0 ? 1 : s.HAlign;
    if (Is(Name, "VerticalAlignment")) return s.VAlign;
    UnknownName(Name);
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    TXlStyle& s = Style();
    // Every settable property is an integer, and the value is converted before the name is
    // checked.
    const int number = Integer(Value, "Style value");
    if (Is(Name, "Orientation")) {
      if (number < -90 || number > 90) Fail(QStringLiteral("Orientation %1 is out of range").arg(number));
      s.Orientation = number;
    } else if (Is(Name, "HorizontalAlignment")) {
      if (number != 1 && number != xlHAlignLeft && number != xlHAlignRight && number != xlHAlignCenter &&
          number != xlHAlignJustify)
        Fail(QStringLiteral("HorizontalAlignment %1 is not supported").arg(number));
      s.HAlign = number == 1 ? 0 : number;
    } else if (Is(Name, "VerticalAlignment")) {
      if (number != xlVAlignBottom && number != xlVAlignCenter && number != xlVAlignTop)
        Fail(QStringLiteral("VerticalAlignment %1 is not supported").arg(number));
      s.VAlign = number;
    } else {
      UnknownName(Name);
    }
  }

 private:
  TXlStyle& Style() { return FBook->Style(FName); }
  std::shared_ptr<TXlBook> FBook;
  QString FName;
};

class TStylesObject : public TAutomationObject {
 public:
  explicit TStylesObject(std::shared_ptr<TXlBook> Book) : FBook(std::move(Book)) {}
  // Items are found by name in any case, and the returned object uses the stored spelling. Count
  // covers only added styles, not Normal.
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Count")) return int(FBook->Styles.size());
    if (!Is(Name, "Item")) UnknownName(Name);
    const QString name = Arg(Args, 0).toString();
    if (!FBook->FindStyle(name)) Fail(QStringLiteral("There is no style \"%1\"").arg(name));
    return ToVariant(std::make_shared<TStyleObject>(FBook, FBook->FindStyle(name)->Name));
  }
  QVariant Call(const QString& Name, const QVariantList& Args) override {
    if (!Is(Name, "Add")) UnknownName(Name);
    const QString name = Arg(Args, 0).toString();
    // Normal cannot be added, because Range.Style treats it as having no style.
    if (name.trimmed().isEmpty() || Is(name, "Normal")) Fail(QStringLiteral("Invalid style name \"%1\"").arg(name));
    if (FBook->FindStyle(name)) Fail(QStringLiteral("The style \"%1\" exists already").arg(name));
    TXlStyle style;
    style.Name = name;
    // Styles are keyed in lower case, so names that differ only in case count as the same style.
    FBook->Styles.emplace(name.toLower(), style);
    return ToVariant(std::make_shared<TStyleObject>(FBook, name));
  }

 private:
  std::shared_ptr<TXlBook> FBook;
};

// --- writing the workbook ---

// Whether a text can read as a finite number: only digits, signs and points
// start one (blanks aside). Saves converting every other text.
bool MayBeNumber(const QString& Text) {
  for (const QChar c : Text) {
    if (c.isSpace()) continue;
    // Looks only at the first non-blank character, so "12abc" passes here and is left to QLocale
    // to reject.
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
  }
  return false;
}

// Resolves the colour through ColorToRGB, whose result keeps red in the low byte, and swaps red
// and blue into the library's 0xRRGGBB order. For example, red 0x0000FF becomes 0xFF0000.
lxw_color_t ToLxwColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return lxw_color_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Unknown values, 0 for general included, give LXW_ALIGN_NONE, which the caller does not set.
uint8_t LxwHAlign(int Value) {
  switch (Value) {
    case xlHAlignLeft:
      return LXW_ALIGN_LEFT;
    case xlHAlignRight:
      return LXW_ALIGN_RIGHT;
    case xlHAlignCenter:
      return LXW_ALIGN_CENTER;
    case xlHAlignJustify:
      return LXW_ALIGN_JUSTIFY;
    default:
      return LXW_ALIGN_NONE;
  }
}

uint8_t LxwVAlign(int Value) {
  switch (Value) {
    case xlVAlignTop:
      return LXW_ALIGN_VERTICAL_TOP;
    case xlVAlignCenter:
      return LXW_ALIGN_VERTICAL_CENTER;
    default:
      return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

// One write of a book to one path. The constructor opens a libxlsxwriter workbook, and Write adds
// every sheet and then closes it. The destructor closes a workbook that Write did not close, as
// after a Fail. Formats and image bytes live as long as the object.
class TWorkbookFile {
 public:
  TWorkbookFile(const TXlBook& Book, const QString& Path) : FBook(Book) {
    lxw_workbook_options options{};
    // ZIP64 lets the file grow past the 4 GB limit of plain ZIP.
    options.use_zip64 = LXW_TRUE;
    FPath = QFile::encodeName(Path);
    FWorkbook = workbook_new_opt(FPath.constData(), &options);
    if (!FWorkbook) Fail(QStringLiteral("Cannot create the workbook"));
  }
  ~TWorkbookFile() {
    if (FWorkbook) workbook_close(FWorkbook);
  }
  TWorkbookFile(const TWorkbookFile&) = delete;
  TWorkbookFile& operator=(const TWorkbookFile&) = delete;

  void Write() {
    for (const auto& sheet : FBook.Sheets) WriteSheet(*sheet);
    // The pointer is taken before closing, so the destructor cannot close the workbook a second
    // time, even if closing fails.
    lxw_workbook* workbook = std::exchange(FWorkbook, nullptr);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) Fail(QString::fromUtf8(lxw_strerror(error)));
  }

 private:
  void Check(lxw_error Error) {
    if (Error != LXW_NO_ERROR) Fail(QString::fromUtf8(lxw_strerror(Error)));
  }

  // Returns null for a cell that needs no formatting, and a null Cell counts as empty. Before
  // asking LookUpFormat it reuses the last format when the look repeats, as it does along a row of
  // similar cells.
  lxw_format* Format(const TXlSheet& Sheet, const TXlCell* Cell) {
    const TXlCell empty;
    const TXlCell& c = Cell ? *Cell : empty;
    const bool wrap = Sheet.WrapAll || c.Wrap;
    if (c.Style.isEmpty() && c.NumberFormat.isEmpty() && c.Borders == 0 && !wrap) return nullptr;
    // Neighbouring cells mostly look alike.
    if (FLastFormat && c.Style == FLastCell.Style && c.NumberFormat == FLastCell.NumberFormat &&
        c.Borders == FLastCell.Borders && wrap == FLastCell.Wrap)
      return FLastFormat;
    // FLastCell records the effective wrap, WrapAll included, so the comparison above matches what
    // the cached format holds.
    FLastCell.Style = c.Style;
    FLastCell.NumberFormat = c.NumberFormat;
    FLastCell.Borders = c.Borders;
    FLastCell.Wrap = wrap;
    FLastFormat = LookUpFormat(c, wrap);
    return FLastFormat;
  }

  lxw_format* LookUpFormat(const TXlCell& c, bool wrap) {
    // The key joins the parts of the look with newlines. For example, style Title, format 0.00,
    // left and bottom borders and wrapping give "Title\n0.00\n5w". Equal looks share one library
    // format.
    const QString key = c.Style + QLatin1Char('\n') + c.NumberFormat + QLatin1Char('\n') + QString::number(c.Borders) +
                        (wrap ? QLatin1String("w") : QLatin1String(""));
    if (const auto found = FFormats.find(key); found != FFormats.end()) return found->second;
    lxw_format* format = workbook_add_format(FWorkbook);
    if (!format) Fail(QStringLiteral("Out of memory"));
    // Only a known style adds font, fill, rotation and alignment. The style is read at write time,
    // so changes made after a cell took the style still show.
    if (const auto found = FBook.Styles.find(c.Style.toLower()); !c.Style.isEmpty() && found != FBook.Styles.end()) {
      const TXlStyle& s = found->second;
      const QByteArray font = s.FontName.toUtf8();
      format_set_font_name(format, font.constData());
      format_set_font_size(format, s.FontSize);
      if (s.Bold) format_set_bold(format);
      if (s.Italic) format_set_italic(format);
      if (s.Underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
      format_set_font_color(format, ToLxwColor(s.FontColor));
      if (s.Interior) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, ToLxwColor(*s.Interior));
      }
      if (s.Orientation != 0) format_set_rotation(format, int16_t(s.Orientation));
      if (const uint8_t h = LxwHAlign(s.HAlign); h != LXW_ALIGN_NONE) format_set_align(format, h);
      // Vertical alignment is always set, even when it is bottom, while general horizontal
      // alignment is left out.
      format_set_align(format, LxwVAlign(s.VAlign));
    }
    if (!c.NumberFormat.isEmpty()) {
      const QByteArray number = c.NumberFormat.toUtf8();
      format_set_num_format(format, number.constData());
    }
    if (c.Borders & kLeft) format_set_left(format, LXW_BORDER_THIN);
    if (c.Borders & kTop) format_set_top(format, LXW_BORDER_THIN);
    if (c.Borders & kBottom) format_set_bottom(format, LXW_BORDER_THIN);
    if (c.Borders & kRight) format_set_right(format, LXW_BORDER_THIN);
    if (wrap) format_set_text_wrap(format);
    FFormats.emplace(key, format);
    return format;
  }

  // Converts the 1-based row and column to the library's 0-based ones. Booleans and numbers keep
  // their type, and every other value goes through its text.
  void WriteValue(lxw_worksheet* Sheet, int Row, int Col, const QVariant& Value, lxw_format* Format) {
    const lxw_row_t r = lxw_row_t(Row - 1);
    const lxw_col_t c = lxw_col_t(Col - 1);
    switch (Value.metaType().id()) {
      case QMetaType::Bool:
        Check(worksheet_write_boolean(Sheet, r, c, Value.toBool(), Format));
        return;
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::Double:
        Check(worksheet_write_number(Sheet, r, c, Value.toDouble(), Format));
        return;
      default:
        break;
    }
    QString text = Value.toString();
    // A leading apostrophe keeps a text a text; otherwise a text that reads
    // as a number (with a point as decimal separator) becomes one.
    if (text.startsWith(QLatin1Char('\''))) {
      text.remove(0, 1);
    } else if (MayBeNumber(text)) {
      bool ok = false;
      // The C locale reads a point as the decimal separator whatever the system locale is, so "
      // 3.5 " becomes 3.5, while "12abc" stays text.
      const double number = QLocale::c().toDouble(text.trimmed(), &ok);
      if (ok && std::isfinite(number) && !text.trimmed().isEmpty()) {
        Check(worksheet_write_number(Sheet, r, c, number, Format));
        return;
      }
    }
    // An empty text becomes a blank cell only when it has a format to show, so cells with no value
    // and no look add nothing to the file.
    if (text.isEmpty()) {
      if (Format) Check(worksheet_write_blank(Sheet, r, c, Format));
      return;
    }
    // The text is cut to kMaxTextLength UTF-16 units before it is encoded.
    const QByteArray utf8 = text.left(kMaxTextLength).toUtf8();
    Check(worksheet_write_string(Sheet, r, c, utf8.constData(), Format));
  }

  // Sizes are written before cells, and merges before the cells inside them. Each merge is written
  // with an empty string and its top-left cell's format, and the cell loop then writes that cell's
  // value into it.
  void WriteSheet(const TXlSheet& Sheet) {
    const QByteArray name = Sheet.Name.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(FWorkbook, name.constData());
    if (!ws) Fail(QStringLiteral("Cannot add the worksheet \"%1\"").arg(Sheet.Name));
    // A null format changes only the height.
    for (const auto& [row, height] : Sheet.RowHeights)
      Check(worksheet_set_row(ws, lxw_row_t(row - 1), height, nullptr));
    for (const auto& [col, width] : Sheet.ColumnWidths)
      Check(worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr));
    for (const TArea& m : Sheet.Merges) {
      if (m.Row1 == 0) continue;  // unmerged again
      Check(worksheet_merge_range(ws, lxw_row_t(m.Row1 - 1), lxw_col_t(m.Col1 - 1), lxw_row_t(m.Row2 - 1),
                                  lxw_col_t(m.Col2 - 1), "", Format(Sheet, Sheet.Find(m.Row1, m.Col1))));
    }
    for (size_t r = 0; r < Sheet.Rows.size(); ++r)
      for (size_t c = 0; c < Sheet.Rows[r].size(); ++c) {
        const TXlCell& cell = Sheet.Rows[r][c];
        WriteValue(ws, int(r + 1), int(c + 1), cell.Value, Format(Sheet, &cell));
      }

    // The library takes a list that ends in 0, so a 0 is appended after the real breaks. Breaks
    // are never kept for row 1, so no real entry is 0.
    std::vector<lxw_row_t> breaks;
    for (int row : Sheet.PageBreaks) breaks.push_back(lxw_row_t(row - 1));
    if (!breaks.empty()) {
      breaks.push_back(0);
      Check(worksheet_set_h_pagebreaks(ws, breaks.data()));
    }
    // Unset margins pass through as -1, and the others go from points to inches; for example, 54
    // points is 0.75 inch.
    const auto inches = [](double Points) { return Points < 0 ? -1 : Points / 72; };
    worksheet_set_margins(ws, inches(Sheet.LeftMargin), inches(Sheet.RightMargin), inches(Sheet.TopMargin),
                          inches(Sheet.BottomMargin));
    if (Sheet.Landscape) worksheet_set_landscape(ws);
    for (const TXlPicture& picture : Sheet.Pictures) InsertPicture(ws, Sheet, picture);
  }

  void InsertPicture(lxw_worksheet* Ws, const TXlSheet& Sheet, const TXlPicture& Picture) {
    // Pictures with no image or no size are skipped.
    if (Picture.Image.isNull() || Picture.Width <= 0 || Picture.Height <= 0) return;
    QImage image = Picture.Image;
    // 96 dots per inch: one image pixel is one screen pixel of the sheet.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray& png = FImages.emplace_back();
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) Fail(QStringLiteral("Cannot store a picture"));
    // The cell under the picture's top-left corner, and the offset in it.
    int col = 1, row = 1;
    double x = Picture.Left * 4 / 3, y = Picture.Top * 4 / 3;
    // Walks the columns, then the rows, from the sheet origin in screen pixels until the remaining
    // offset is smaller than the next cell; a zero-size column or row ends the walk. Example: Left
    // 60 points is 80 pixels, past the 64-pixel column A, so the picture starts in column B, 16
    // pixels in.
    while (col < kMaxColumns && x >= ColumnPixels(Sheet.ColumnWidth(col)) && ColumnPixels(Sheet.ColumnWidth(col)) > 0) {
      x -= ColumnPixels(Sheet.ColumnWidth(col));
      ++col;
    }
    while (row < kMaxRows && y >= RowPixels(Sheet.RowHeight(row)) && RowPixels(Sheet.RowHeight(row)) > 0) {
      y -= RowPixels(Sheet.RowHeight(row));
      ++row;
    }
    lxw_image_options options{};
    // A negative remaining position is clamped to an offset of 0 in the first cell.
    options.x_offset = int32_t(std::max(0.0, x));
    options.y_offset = int32_t(std::max(0.0, y));
    // The scale maps the image's pixels to the wanted size in pixels. A 100-pixel-wide image
    // pasted unchanged has Width 75 points, so x_scale = 75 * 4/3 / 100 = 1.
    options.x_scale = Picture.Width * 4 / 3 / image.width();
    options.y_scale = Picture.Height * 4 / 3 / image.height();
    Check(worksheet_insert_image_buffer_opt(Ws, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                            reinterpret_cast<const unsigned char*>(png.constData()), size_t(png.size()),
                                            &options));
  }

  const TXlBook& FBook;
  QByteArray FPath;
  lxw_workbook* FWorkbook = nullptr;
  // Library formats by look key. The workbook owns them; this map only finds them again.
  std::map<QString, lxw_format*> FFormats;
  // The last format asked for and the look it was asked for.
  TXlCell FLastCell;
  lxw_format* FLastFormat = nullptr;
  // The pictures' bytes, alive until the workbook is closed.
  std::vector<QByteArray> FImages;
};

// Writes the book to a temporary file beside Target and renames it over
// Target: either the whole workbook is there or nothing changed.
void SaveBook(const TXlBook& Book, const QString& Target) {
  const QFileInfo info(Target);
  // The temporary file starts with a dot and sits in the target's folder, so the final rename
  // stays on one file system.
  QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                           QStringLiteral(".XXXXXX.tmp"));
  if (!temporary.open()) Fail(QStringLiteral("Cannot save \"%1\": %2").arg(Target, temporary.errorString()));
  const QString path = temporary.fileName();
  // The file is closed but kept, so the library can write to the path itself. QTemporaryFile
  // removes it on scope exit unless the rename succeeded.
  temporary.close();
  try {
    TWorkbookFile(Book, path).Write();
  } catch (const Exception& e) {
    // Any library or write error is raised again with the target's name, and the temporary file is
    // then removed.
    Fail(QStringLiteral("Cannot save \"%1\": %2").arg(Target, e.Message()));
  }
  // The saved file becomes readable by group and others as well as the owner, with write access
  // for the owner only.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  // Renames onto the absolute target path; errno explains a failure.
  if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
    Fail(QStringLiteral("Cannot save \"%1\": %2").arg(Target, QString::fromLocal8Bit(std::strerror(errno))));
  // After the rename the temporary name no longer exists, so automatic removal is turned off.
  temporary.setAutoRemove(false);
}

// Sheets(n) is 1-based, and ActiveSheet is always the first sheet.
class TWorkbookObject : public TAutomationObject {
 public:
  TWorkbookObject(std::shared_ptr<TXlApp> App, std::shared_ptr<TXlBook> Book)
      : FApp(std::move(App)), FBook(std::move(Book)) {}
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Styles")) return ToVariant(std::make_shared<TStylesObject>(FBook));
    if (Is(Name, "WorkSheets") || Is(Name, "Sheets")) {
      const int n = Integer(Arg(Args, 0), "Worksheet");
      if (n < 1 || size_t(n) > FBook->Sheets.size()) Fail(QStringLiteral("Worksheets(%1) does not exist").arg(n));
      return ToVariant(std::make_shared<TWorksheetObject>(FApp, FBook, FBook->Sheets[size_t(n - 1)]));
    }
    if (Is(Name, "ActiveSheet"))
      return ToVariant(std::make_shared<TWorksheetObject>(FApp, FBook, FBook->Sheets.front()));
    UnknownName(Name);
  }
  QVariant Call(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "SaveAs")) {
      const QString file = Arg(Args, 0).toString();
      if (IsOmitted(Arg(Args, 0)) || file.isEmpty()) Fail(QStringLiteral("SaveAs needs a file name"));
      SaveBook(*FBook, file);
      return {};
    }
    if (Is(Name, "Close")) {
      // Drops the book from the application's list. Objects that still hold it can keep using it,
      // but Workbooks no longer finds it.
      std::erase(FApp->Books, FBook);
      return {};
    }
    UnknownName(Name);
  }

 private:
  std::shared_ptr<TXlApp> FApp;
  std::shared_ptr<TXlBook> FBook;
};

// Add creates a book with one sheet named Hoja1 and appends it, which makes it the active book.
class TWorkbooksObject : public TAutomationObject {
 public:
  explicit TWorkbooksObject(std::shared_ptr<TXlApp> App) : FApp(std::move(App)) {}
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Count")) return int(FApp->Books.size());
    if (!Is(Name, "Item")) UnknownName(Name);
    const int n = Integer(Arg(Args, 0), "Workbook");
    if (n < 1 || size_t(n) > FApp->Books.size()) Fail(QStringLiteral("Workbooks(%1) does not exist").arg(n));
    return ToVariant(std::make_shared<TWorkbookObject>(FApp, FApp->Books[size_t(n - 1)]));
  }
  QVariant Call(const QString& Name, const QVariantList&) override {
    if (!Is(Name, "Add")) UnknownName(Name);
    auto book = std::make_shared<TXlBook>();
    auto sheet = std::make_shared<TXlSheet>();
    sheet->Name = QStringLiteral("Hoja1");
    book->Sheets.push_back(std::move(sheet));
    FApp->Books.push_back(book);
    return ToVariant(std::make_shared<TWorkbookObject>(FApp, std::move(book)));
  }

 private:
  std::shared_ptr<TXlApp> FApp;
};

// The root object handed to scripts; every other object reaches the same TXlApp through it.
class TApplicationObject : public TAutomationObject {
 public:
  QVariant Get(const QString& Name, const QVariantList& Args) override {
    if (Is(Name, "Visible")) return OleBoolValue(FApp->Visible);
    if (Is(Name, "ScreenUpdating")) return OleBoolValue(FApp->ScreenUpdating);
    if (Is(Name, "DisplayAlerts")) return OleBoolValue(FApp->DisplayAlerts);
    // FSelf is weak, so the object does not keep itself alive. Make sets it, and an object built
    // any other way has none.
    if (Is(Name, "Application")) return ToVariant(FSelf.lock());
    if (Is(Name, "Workbooks")) {
      auto books = std::make_shared<TWorkbooksObject>(FApp);
      return Args.isEmpty() ? ToVariant(books) : books->Get(QStringLiteral("Item"), Args);
    }
    if (Is(Name, "ActiveWorkbook") || Is(Name, "ActiveSheet")) {
      if (FApp->Books.empty()) Fail(QStringLiteral("There is no open workbook"));
      // The active workbook is the last one added.
      auto book = std::make_shared<TWorkbookObject>(FApp, FApp->Books.back());
      return Is(Name, "ActiveWorkbook") ? ToVariant(book) : book->Get(QStringLiteral("ActiveSheet"), {});
    }
    UnknownName(Name);
  }
  void Set(const QString& Name, const QVariant& Value, const QVariantList&) override {
    if (Is(Name, "Visible"))
      FApp->Visible = OleBool(Value);
    else if (Is(Name, "ScreenUpdating"))
      FApp->ScreenUpdating = OleBool(Value);
    else if (Is(Name, "DisplayAlerts"))
      FApp->DisplayAlerts = OleBool(Value);
    else if (Is(Name, "Clipboard"))
      FApp->Clipboard = Value.value<QImage>();
    else
      UnknownName(Name);
  }
  QVariant Call(const QString& Name, const QVariantList&) override {
    if (!Is(Name, "Quit")) UnknownName(Name);
    // Quit forgets every book and the clipboard without saving; objects that still hold a book
    // keep it alive.
    FApp->Books.clear();
    FApp->Clipboard = QImage();
    return {};
  }

  // Builds the object behind a shared pointer so that FSelf can refer back to it.
  static TAutomationRef Make() {
    auto app = std::make_shared<TApplicationObject>();
    app->FSelf = app;
    return app;
  }

 private:
  std::shared_ptr<TXlApp> FApp = std::make_shared<TXlApp>();
  std::weak_ptr<TApplicationObject> FSelf;
};

}  // namespace

// Turns a 1-based column into letters, the reverse of ParseCell's letter part: 1 is A, 26 is Z, 28
// is AB and 703 is AAA. Zero or less gives an empty text.
QString frxExcelColumnName(int Column) {
  QString name;
  for (int n = Column; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

void frxRegisterExcelAutomation() {
  // Each creation under this name makes a fresh application with its own books and clipboard.
  RegisterAutomationServer(QStringLiteral("Excel.Application"), [] { return TApplicationObject::Make(); });
}
