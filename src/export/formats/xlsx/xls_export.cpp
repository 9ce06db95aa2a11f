/*
 * Exports a report as a spreadsheet workbook through the "Excel.Application" automation server.
 * Start builds the layout matrix and opens the application, ExportObject and FinishPage feed
 * objects and pages into the matrix, and Finish lays the matrix onto the first worksheet and saves
 * it with SaveAs. TSheetFiller does the filling in two ways: Fast gathers styles, borders, merges
 * and number formats into grouped address lists and applies them in batches, and writes all values
 * in one call; Slow sets each object's range one at a time. TfrxExcel holds the automation
 * references that the export and the filler share. The address helpers clamp columns to 255 and
 * pack address lists into texts of at most 255 characters.
 */
#include "export/formats/xlsx/xls_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>

#include "export/core/export_ui.h"
#include "export/formats/xlsx/excel_automation.h"
#include "export/layout/ie_matrix.h"
#include "objects/memo_view.h"
#include "objects/view.h"
#include "platform/automation.h"
#include "platform/property_builder.h"
#include "storage/report.h"
#include "storage/value_text.h"

namespace {

// Automation constants of the spreadsheet application.
constexpr int xlPageBreakManual = -4135;
constexpr int xlWorkbookNormal = -4143;
constexpr int xlHAlign[] = {-4131, -4152, -4108, -4130};  // by TfrxHAlign
constexpr int xlVAlign[] = {-4160, -4107, -4108};         // by TfrxVAlign
// Border items of the sides, in the order left, right, top, bottom.
constexpr struct { int Side, Item; } kBorderItems[] = {{ftLeft, 7}, {ftRight, 10}, {ftTop, 8}, {ftBottom, 9}};
// Columns past this are clamped by the address helpers, and in Fast no row value is gathered for
// them.
constexpr int kMaxColumn = 255;
// Finish compares the matrix's row count against this before filling anything.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxAddressText = 255;
// Cell text is cut to this many characters by JoinedText.
constexpr int kMaxValueLength = 900;
// Pixels per point of row height: a 20-pixel gap becomes a row of about 15.2 points.
constexpr double kPixelsPerPoint = 1.315;
// Pixels per character of column width: a 64-pixel column is 8 characters wide.
constexpr double kPixelsPerCharacter = 8;
// Pixels per point when a pasted picture is sized: a 138-pixel-wide picture becomes 100 points
// wide.
constexpr double kPixelsPerPicturePoint = 1.38;
constexpr double kMaxRowHeight = 409;
// That tallest row in pixels (409 x 1.315): taller gaps are cut into rows of
// this height.
constexpr double kMaxRowPixels = 537.835;

// Put in front of the automation error when Start cannot open the application.
const QString kNoExcel = QStringLiteral("Microsoft Excel must be installed on this computer!");

// Joins the memo lines with line feeds, removes carriage returns and trailing line feeds, then
// keeps at most kMaxValueLength characters. For example, the lines "a" and "b\r" followed by an
// empty line give "a\nb".
QString JoinedText(const TfrxIEMObject& Obj) {
  QString text = Obj.Memo.join(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.left(kMaxValueLength);
}

}  // namespace

// The automation objects of one export: the application, the workbook, its
// first worksheet and the current range.
class TfrxExcel {
 public:
  // Range is replaced by every SetRange call; PasteSpecial and the slow filling act on whichever
  // range was set last.
  TAutomationRef Excel, WorkBook, WorkSheet, Range;
  bool IsOpened = false;
  // Set by Finish when the workbook is shown to the user.
  bool IsVisible = false;

  static TAutomationRef Obj(const QVariant& Value) { return ToObject(Value); }

  // ScreenUpdating and DisplayAlerts are switched off before the workbook is added, and Finish
  // switches them back on after SaveAs. The worksheet is the workbook's first, taken with index 1.
  void OpenExcel() {
    Excel = CreateOleObject(QStringLiteral("Excel.Application"));
    Excel->Set(QStringLiteral("ScreenUpdating"), OleBoolValue(false));
    Excel->Set(QStringLiteral("DisplayAlerts"), OleBoolValue(false));
    WorkBook = Obj(Obj(Excel->Get(QStringLiteral("WorkBooks")))->Call(QStringLiteral("Add")));
    WorkSheet = Obj(WorkBook->Get(QStringLiteral("WorkSheets"), {1}));
    IsOpened = true;
  }
  // The address may be one cell, a span, or a list joined by frxXLSJoinRanges.
  TAutomationRef RangeOf(const QString& Address) { return Obj(WorkSheet->Get(QStringLiteral("Range"), {Address})); }
  // x and y are 0-based grid positions and dx and dy spans, turned into a 1-based address by
  // frxXLSRangeAddress.
  void SetRange(int x, int y, int dx, int dy) { Range = RangeOf(frxXLSRangeAddress(x, y, dx, dy)); }
  void SetRowHeight(int Row, double Height) {
    Obj(WorkSheet->Get(QStringLiteral("Rows"), {Row}))->Set(QStringLiteral("RowHeight"), Height);
  }
  // Gives the row a manual page break.
  void SetPageBreak(int Row) {
    Obj(WorkSheet->Get(QStringLiteral("Rows"), {Row}))->Set(QStringLiteral("PageBreak"), xlPageBreakManual);
  }
  void SetColumnWidth(int Column, double Width) {
    Obj(WorkSheet->Get(QStringLiteral("Columns"), {Column}))->Set(QStringLiteral("ColumnWidth"), Width);
  }
  // The picture goes to the application in place of the clipboard, then is
  // pasted into the current range; returns its number on the sheet.
  int PastePicture(const QImage& Picture) {
    Excel->Set(QStringLiteral("Clipboard"), Picture);
    Range->Call(QStringLiteral("PasteSpecial"));
    return ++FPictures;
  }
  // k is the number that PastePicture returned.
  TAutomationRef Picture(int k) { return Obj(WorkSheet->Get(QStringLiteral("Pictures"), {k})); }

  // Releases everything; the application quits unless it is to stay open.
  void Close(bool Quit) {
    if (Excel && Quit) Excel->Call(QStringLiteral("Quit"));
    Range.reset();
    WorkSheet.reset();
    WorkBook.reset();
    Excel.reset();
    IsOpened = false;
  }

 private:
  // Counts pastes; each PastePicture adds one.
  int FPictures = 0;
};

// --- pieces of the filling ---

QString frxXLSCellAddress(int Column, int Row) {
  // Columns are clamped to 1..255 and the row is used as given: column 0 gives "A", column 300
  // gives the letters of column 255.
  return frxExcelColumnName(std::clamp(Column, 1, kMaxColumn)) + QString::number(Row);
}

// Clamps both ends to kMaxColumn and never lets the last column fall before the first. A dy of 0
// or less counts as one row. For example, x=0, y=0, dx=3, dy=2 give "A1:C2", and x=0, y=4, dx=1,
// dy=1 give the single cell "A5".
QString frxXLSRangeAddress(int x, int y, int dx, int dy) {
  int first = x + 1;
  int last = x + dx;
  if (first > kMaxColumn) first = kMaxColumn;
  if (last > kMaxColumn) last = kMaxColumn;
  if (last < first) last = first;
  const QString start = frxXLSCellAddress(first, y + 1);
  if (last == first && dy <= 1) return start;
  return start + QLatin1Char(':') + frxXLSCellAddress(last, y + std::max(dy, 1));
}

// Packs the addresses greedily, in order, joined by ";", starting a new text whenever the next
// address would make it longer than kMaxAddressText. For example, five-character addresses such as
// "A1:C3" fit 42 to a text (42×5 + 41 separators = 251); a 43rd would reach 257. A single address
// longer than the limit still goes out on its own.
QStringList frxXLSJoinRanges(const QStringList& Addresses) {
  QStringList joined;
  QString current;
  for (const QString& address : Addresses) {
    if (!current.isEmpty() && current.size() + 1 + address.size() > kMaxAddressText) {
      joined << current;
      current.clear();
    }
    if (!current.isEmpty()) current += QLatin1Char(';');
    current += address;
  }
  if (!current.isEmpty()) joined << current;
  return joined;
}

// Removes the thousands separator unless it equals the decimal separator, then turns the decimal
// separator into a point. For example, "1.234,56" with "." and "," gives "1234.56". Empty text is
// returned unchanged.
QString frxXLSNumberValue(const QString& Text, const QString& Thousands, const QString& Decimal) {
  QString value = Text;
  if (value.isEmpty()) return value;
  if (!Thousands.isEmpty() && Thousands != Decimal) value.remove(Thousands);
  if (!Decimal.isEmpty() && Decimal != QLatin1String(".")) value.replace(Decimal, QStringLiteral("."));
  return value;
}

// Takes the digits between the first point and the last character as the decimal count, clamped to
// 0..30, and picks the pattern from the last character. For example, "%.2f" gives "0.00", "%2.2n"
// gives "#,##0.00" and "%d" gives "#". Any other final character gives an empty result, and no
// number format is recorded.
QString frxXLSNumberFormat(const QString& FormatStr) {
  if (FormatStr.isEmpty()) return {};
  int decimals = 0;
  const qsizetype dot = FormatStr.indexOf(QLatin1Char('.'));
  if (dot >= 0) decimals = std::clamp(FormatStr.mid(dot + 1, FormatStr.size() - dot - 2).toInt(), 0, 30);
  // The application's own notation: a point before the decimals, a comma
  // for the thousands.
  const auto tail = [&](QChar Digit) { return decimals > 0 ? QLatin1Char('.') + QString(decimals, Digit) : QString(); };
  switch (FormatStr.back().unicode()) {
    case 'd':
      return QLatin1Char('#') + tail(QLatin1Char('#'));
    case 'f':
      return QLatin1Char('0') + tail(QLatin1Char('0'));
    case 'n':
      return QStringLiteral("#,##0") + tail(QLatin1Char('0'));
    default:
      return {};
  }
}

// --- filling the worksheet ---

class TfrxXLSExport::TSheetFiller {
 public:
  // Progress windows are shown only when the export shows progress; without FUI every stage runs
  // without cancelling.
  TSheetFiller(TfrxXLSExport& Filter, TfrxIEMatrix& Matrix, TfrxExcel& Excel)
      : F(Filter), M(Matrix), X(Excel), FUI(Filter.ShowProgress ? frxExportUserInterface() : nullptr) {}

  void Fast();
  void Slow();

 private:
  // One stage of the filling with its progress window; cancelling ends
  // the stage, the next stages still run.
  class TStage {
   public:
    // The progress window lives as long as the stage object, so each stage's scope decides when
    // its window goes away.
    TStage(TfrxExportUserInterface* UI, const QString& Message) : FUI(UI) {
      if (FUI) {
        FProgress = FUI->StartProgress();
        if (FProgress) FProgress->SetMessage(Message);
        FUI->ProcessMessages();
      }
    }
    // Counts a step on every call and lets the interface process messages every 64 steps, so a
    // cancel click is seen without pumping on each cell.
    bool Cancelled() {
      if (!FProgress) return false;
      if (++FSteps % 64 == 0) FUI->ProcessMessages();
      return FProgress->Terminated();
    }

   private:
    TfrxExportUserInterface* FUI;
    std::unique_ptr<TfrxProgressDisplay> FProgress;
    int FSteps = 0;
  };

  // Runs a formatting call whose failure is not worth ending the export for.
  template <class Call>
  static void Try(Call Run) {
    // Only Exception is swallowed; other exception types still propagate and end the filling.
    try {
      Run();
    } catch (const Exception&) {
    }
  }

  void PageSetup();
  void RowHeightsFast();
  void RowHeightsSlow();
  // The page break above the row that follows grid row boundary p.
  void PageBreakAfter(int p);
  void ColumnWidths();
  void Styles(bool Slow);
  void Picture(const TfrxIEMObject& Obj, int x, int y, int dx, int dy, bool Move);
  QString Value(const TfrxIEMObject& Obj, const QString& Address);
  // Applies Value to Name of each joined range of the addresses.
  void ApplyJoined(const QStringList& Addresses, const std::function<void(TAutomationRef)>& Apply);
  void Borders(TAutomationRef Range, int Sides, bool Slow);

  // Everything is borrowed from Finish, which keeps the matrix and the automation objects alive
  // for the filler's whole life.
  TfrxXLSExport& F;
  TfrxIEMatrix& M;
  TfrxExcel& X;
  TfrxExportUserInterface* FUI;
  // Index of the next matrix page whose break has not been passed yet. It only grows, so
  // PageBreakAfter must be called with increasing boundaries.
  int FPageBreak = 0;
  // The number formats and their addresses, in the order they were met.
  std::vector<std::pair<QString, QString>> FNumberFormats;
  // Supplies the group separator that Value removes from numeric text.
  const QLocale FSystem = QLocale::system();
};

void TfrxXLSExport::TSheetFiller::PageSetup() {
  // Margins are set on the active sheet's page setup, orientation on the first worksheet's. Each
  // setting is tried on its own, so one refused value does not stop the rest.
  TAutomationRef setup =
      TfrxExcel::Obj(TfrxExcel::Obj(X.Excel->Get(QStringLiteral("ActiveSheet")))->Get(QStringLiteral("PageSetup")));
  // The application measures margins in points.
  const auto points = [](double Millimetres) { return Millimetres * 72 / 25.4; };
  Try([&] { setup->Set(QStringLiteral("LeftMargin"), points(F.FSheetSetup.Left)); });
  Try([&] { setup->Set(QStringLiteral("RightMargin"), points(F.FSheetSetup.Right)); });
  Try([&] { setup->Set(QStringLiteral("TopMargin"), points(F.FSheetSetup.Top)); });
  Try([&] { setup->Set(QStringLiteral("BottomMargin"), points(F.FSheetSetup.Bottom)); });
  Try([&] {
    TfrxExcel::Obj(X.WorkSheet->Get(QStringLiteral("PageSetup")))
        ->Set(QStringLiteral("Orientation"), F.FSheetSetup.Orientation == TPrinterOrientation::poLandscape ? 2 : 1);
  });
}

void TfrxXLSExport::TSheetFiller::PageBreakAfter(int p) {
  // With PageBreaks off the index is never advanced, and no break is set.
  if (!F.PageBreaks) return;
  // Pages that end at or above this boundary are passed; a break follows
  // only when another page comes after them.
  bool passed = false;
  // Several matrix pages can end within one grid row; all of them are passed in this one call.
  while (FPageBreak < M.GetPagesCount() && M.GetYPosById(p) >= M.GetPageBreak(FPageBreak)) {
    ++FPageBreak;
    passed = true;
  }
  if (passed && FPageBreak < M.GetPagesCount()) X.SetPageBreak(p + 2);
}

// Counts how often each row height occurs and records runs of consecutive rows with the same
// height as column-A addresses. Then the most common height is set on all rows at once, and only
// the other heights' runs are set separately, which keeps the number of automation calls low.
void TfrxXLSExport::TSheetFiller::RowHeightsFast() {
  struct THeight {
    double Points;
    int Count = 0;
    QStringList Groups;
  };
  std::vector<THeight> heights;
  std::map<double, size_t> byHeight;
  {
    TStage stage(FUI, QStringLiteral("Opciones de filas - 1"));
    int groupStart = 1;
    size_t groupHeight = 0;
    const auto closeGroup = [&](int Last) {
      // A run of one row gives "A5", a longer run gives "A5:A9".
      heights[groupHeight].Groups << (Last == groupStart ? QStringLiteral("A%1").arg(groupStart)
                                                         : QStringLiteral("A%1:A%2").arg(groupStart).arg(Last));
    };
    // Row p lies between grid boundaries p-1 and p, so rows are numbered from 1.
    for (int p = 1; p < M.Height(); ++p) {
      if (stage.Cancelled()) break;
      PageBreakAfter(p);
      // Rounds to a quarter point and caps the height at kMaxRowHeight. For example, a 20-pixel
      // gap gives 15.209 points, times 4 is 60.84, which rounds to 61, so the row gets 15.25.
      const double h =
          std::min(std::round((M.GetYPosById(p) - M.GetYPosById(p - 1)) / kPixelsPerPoint * 4) / 4, kMaxRowHeight);
      // Heights are numbered in the order they were first met; byHeight maps each rounded height
      // to that number.
      auto [found, added] = byHeight.try_emplace(h, heights.size());
      if (added) heights.push_back({h, 0, {}});
      ++heights[found->second].Count;
      // The first row opens the first run; later rows close the current run only when their height
      // differs from it.
      if (p == 1) {
        groupHeight = found->second;
      } else if (found->second != groupHeight) {
        closeGroup(p - 1);
        groupStart = p;
        groupHeight = found->second;
      }
      // The last row closes whatever run is still open.
      if (p == M.Height() - 1) closeGroup(p);
    }
  }
  // With no rows, or when cancelling came before the first run was closed, no heights are set.
  if (heights.empty() || heights.front().Groups.isEmpty()) return;
  TStage stage(FUI, QStringLiteral("Opciones de filas - 2"));
  size_t most = 0;
  // The strict comparison makes the earliest-met height win a tie.
  for (size_t i = 1; i < heights.size(); ++i)
    if (heights[i].Count > heights[most].Count) most = i;
  X.RangeOf(QStringLiteral("A1:A%1").arg(M.Height()))->Set(QStringLiteral("RowHeight"), heights[most].Points);
  for (size_t i = 0; i < heights.size(); ++i) {
    if (i == most) continue;
    if (stage.Cancelled()) break;
    for (const QString& joined : frxXLSJoinRanges(heights[i].Groups))
      Try([&] { X.RangeOf(joined)->Set(QStringLiteral("RowHeight"), heights[i].Points); });
  }
}

// Sets each row's height on its own, capped at kMaxRowHeight and without rounding to quarter
// points.
void TfrxXLSExport::TSheetFiller::RowHeightsSlow() {
  TStage stage(FUI, QStringLiteral("Opciones de filas"));
  for (int p = 1; p < M.Height(); ++p) {
    if (stage.Cancelled()) break;
    PageBreakAfter(p);
    const double h = std::min((M.GetYPosById(p) - M.GetYPosById(p - 1)) / kPixelsPerPoint, kMaxRowHeight);
    X.SetRowHeight(p, h);
  }
}

// Widths are pixel gaps divided by kPixelsPerCharacter; a width of zero or less, or of 256 or
// more, leaves the column at its default.
void TfrxXLSExport::TSheetFiller::ColumnWidths() {
  TStage stage(FUI, QStringLiteral("Opciones de columnas"));
  for (int q = 1; q < M.Width() && q < 256; ++q) {
    if (stage.Cancelled()) break;
    const double w = (M.GetXPosById(q) - M.GetXPosById(q - 1)) / kPixelsPerCharacter;
    if (w > 0 && w < 256) X.SetColumnWidth(q, w);
  }
}

// Adds one named style per matrix style, named "S" plus the style's index. Both fillings later
// assign cells to styles by this name, so this must run before any cell is styled. Each property
// is tried on its own.
void TfrxXLSExport::TSheetFiller::Styles(bool Slow) {
  TStage stage(FUI, QStringLiteral("Opciones de Estilos"));
  TAutomationRef styles =
      TfrxExcel::Obj(TfrxExcel::Obj(X.Excel->Get(QStringLiteral("ActiveWorkbook")))->Get(QStringLiteral("Styles")));
  for (int i = 0; i < M.GetStylesCount(); ++i) {
    if (stage.Cancelled()) break;
    const TfrxIEMStyle& s = *M.GetStyleById(i);
    TAutomationRef style = TfrxExcel::Obj(styles->Call(QStringLiteral("Add"), {QStringLiteral("S%1").arg(i)}));
    TAutomationRef font = TfrxExcel::Obj(style->Get(QStringLiteral("Font")));
    Try([&] { font->Set(QStringLiteral("Bold"), OleBoolValue(s.Font.Style & fsBold)); });
    Try([&] { font->Set(QStringLiteral("Italic"), OleBoolValue(s.Font.Style & fsItalic)); });
    Try([&] { font->Set(QStringLiteral("Underline"), OleBoolValue(s.Font.Style & fsUnderline)); });
    Try([&] { font->Set(QStringLiteral("Name"), s.Font.Name); });
    Try([&] { font->Set(QStringLiteral("Size"), s.Font.Size()); });
    Try([&] { font->Set(QStringLiteral("Color"), int(ColorToRGB(s.Font.Color))); });
    // An unfilled cell keeps the sheet's own background; the slow filling
    // gives every style its fill, white included.
    const TColor fill = ColorToRGB(s.Color);
    // With the fast filling, a style whose fill is white keeps the sheet's own background.
    if (fill != clNone && (Slow || fill != clWhite))
      Try([&] { TfrxExcel::Obj(style->Get(QStringLiteral("Interior")))->Set(QStringLiteral("Color"), int(fill)); });
    if (!Slow) {
      // Rotations of 1..90 are used as they are, and 270..359 become negative, so 300 gives -60.
      // Zero and 91..269 leave the orientation at its default, and the slow filling never sets
      // one.
      if (s.Rotation >= 1 && s.Rotation <= 90)
        Try([&] { style->Set(QStringLiteral("Orientation"), s.Rotation); });
      else if (s.Rotation >= 270 && s.Rotation <= 359)
        Try([&] { style->Set(QStringLiteral("Orientation"), s.Rotation - 360); });
    }
    // The alignment enums index these tables, so their order must follow TfrxHAlign and
    // TfrxVAlign.
    Try([&] { style->Set(QStringLiteral("VerticalAlignment"), xlVAlign[int(s.VAlign)]); });
    Try([&] { style->Set(QStringLiteral("HorizontalAlignment"), xlHAlign[int(s.HAlign)]); });
    if (FUI) FUI->ProcessMessages();
  }
}

void TfrxXLSExport::TSheetFiller::Picture(const TfrxIEMObject& Obj, int x, int y, int dx, int dy, bool Move) {
  // Text objects, empty images and zero-width images are not pasted.
  if (Obj.IsText || Obj.Image.isNull() || Obj.Image.width() < 1) return;
  X.SetRange(x, y, dx, dy);
  const int k = X.PastePicture(Obj.Image);
  // When Move is set, the picture is shifted one point right and down and sized from the object's
  // pixel size; otherwise it keeps the size the paste gave it.
  if (!Move) return;
  TAutomationRef picture = X.Picture(k);
  picture->Set(QStringLiteral("Left"), picture->Get(QStringLiteral("Left")).toDouble() + 1);
  picture->Set(QStringLiteral("Top"), picture->Get(QStringLiteral("Top")).toDouble() + 1);
  picture->Set(QStringLiteral("Width"), Obj.Width / kPixelsPerPicturePoint);
  picture->Set(QStringLiteral("Height"), Obj.Height / kPixelsPerPicturePoint);
}

// Prefixing an apostrophe keeps the spreadsheet from reading the text as a number or date; that is
// done for every value under AsText, and for text-formatted objects otherwise. Numeric text is
// normalised to a point decimal, and its number format is remembered with the address so Fast can
// apply it after the values are written.
QString TfrxXLSExport::TSheetFiller::Value(const TfrxIEMObject& Obj, const QString& Address) {
  QString value = JoinedText(Obj);
  if (F.AsText) return QLatin1Char('\'') + value;
  if (!Obj.Style) return value;
  const TfrxFormat& format = Obj.Style->DisplayFormat;
  if (format.Kind == TfrxFormatKind::fkNumeric) {
    // An empty separator in the format falls back to the global DecimalSeparator().
    const QString decimal = format.DecimalSeparator.isEmpty() ? QString(DecimalSeparator()) : format.DecimalSeparator;
    value = frxXLSNumberValue(value, FSystem.groupSeparator(), decimal);
    const QString numberFormat = frxXLSNumberFormat(format.FormatStr);
    if (!numberFormat.isEmpty()) FNumberFormats.emplace_back(numberFormat, Address);
  } else if (format.Kind == TfrxFormatKind::fkText) {
    value.prepend(QLatin1Char('\''));
  }
  return value;
}

// Each joined address text goes through its own Try, so a refused text does not stop the following
// ones.
void TfrxXLSExport::TSheetFiller::ApplyJoined(const QStringList& Addresses,
                                              const std::function<void(TAutomationRef)>& Apply) {
  for (const QString& joined : frxXLSJoinRanges(Addresses)) Try([&] { Apply(X.RangeOf(joined)); });
}

// Sides is a bit mask of ftLeft, ftRight, ftTop and ftBottom; each side that is set gets a solid
// line style.
void TfrxXLSExport::TSheetFiller::Borders(TAutomationRef Range, int Sides, bool Slow) {
  for (const auto& side : kBorderItems) {
    if (!(Sides & side.Side)) continue;
    Try([&] {
      // The slow filling draws the top and bottom around the range, the
      // sides through its cells; the fast one through every cell.
      const bool eachCell = !Slow || side.Side == ftLeft || side.Side == ftRight;
      TAutomationRef target = eachCell ? TfrxExcel::Obj(Range->Get(QStringLiteral("Cells"))) : Range;
      TfrxExcel::Obj(target->Get(QStringLiteral("Borders"), {side.Item}))->Set(QStringLiteral("LineStyle"), 1);
    });
  }
}

// Styles must exist before cells refer to them, so the setup steps come first. Then one pass over
// the grid gathers values and address lists, and the lists are applied grouped, before the whole
// value array is written in one call.
void TfrxXLSExport::TSheetFiller::Fast() {
  PageSetup();
  RowHeightsFast();
  ColumnWidths();
  Styles(false);

  std::multimap<int, QString> styleList, frameList;
  QStringList mergeList;
  QVariantList rows;
  {
    TStage stage(FUI, QStringLiteral("Exportando objetos"));
    rows.reserve(M.Height());
    // A cancelled stage still appends an empty row for each remaining y, so rows keeps one entry
    // per grid row.
    for (int y = 0; y < M.Height(); ++y) {
      QVariantList row;
      if (!stage.Cancelled()) {
        for (int x = 0; x < M.Width(); ++x) {
          const int owner = M.GetCell(x, y);
          TfrxIEMObject* obj = owner >= 0 ? M.GetObjectById(owner) : nullptr;
          // Counter marks an object already handled. A merged object covers many cells, but only
          // the first cell met, scanning row by row, handles it; its other cells, and empty cells,
          // get an empty value.
          if (!obj || obj->Counter != 0) {
            if (x < kMaxColumn) row << QVariant();
            continue;
          }
          obj->Counter = 1;
          int ox = 0, oy = 0, dx = 1, dy = 1;
          // Object positions are 0-based grid cells with spans dx and dy, the form
          // frxXLSRangeAddress expects.
          M.GetObjectPos(owner, ox, oy, dx, dy);
          const QString address = frxXLSRangeAddress(ox, oy, dx, dy);
          if (F.ExportStyles && obj->StyleIndex >= 0) {
            // Keyed by style index or frame mask, so addresses sharing a key can be applied
            // together.
            styleList.emplace(obj->StyleIndex, address);
            if (obj->Style && obj->Style->FrameTyp != 0) frameList.emplace(obj->Style->FrameTyp, address);
          }
          if (F.MergeCells && dx * dy > 1) mergeList << address;
          // The sheet has no columns past the last address: no value there.
          const QString value = Value(*obj, address);
          if (x < kMaxColumn) row << value;
          Picture(*obj, ox, oy, dx, dy, true);
        }
      }
      rows << QVariant(row);
    }
  }

  if (F.ExportStyles) {
    // Walks each run of equal keys, collects its addresses and applies the key to them through
    // ApplyJoined, one call per joined address text.
    const auto applyGrouped = [&](const std::multimap<int, QString>& List, auto Apply) {
      for (auto it = List.begin(); it != List.end();) {
        const auto end = List.upper_bound(it->first);
        QStringList addresses;
        for (auto i = it; i != end; ++i) addresses << i->second;
        ApplyJoined(addresses, [&](TAutomationRef Range) { Apply(it->first, Range); });
        it = end;
      }
    };
    applyGrouped(styleList, [](int Index, TAutomationRef Range) {
      Range->Set(QStringLiteral("Style"), QStringLiteral("S%1").arg(Index));
    });
    applyGrouped(frameList, [&](int Sides, TAutomationRef Range) { Borders(Range, Sides, false); });
    TStage stage(FUI, QStringLiteral("Data formats"));
    // Only neighbouring entries with the same format are grouped, so a format that comes back
    // later is applied again in a new batch.
    for (size_t i = 0; i < FNumberFormats.size();) {
      size_t end = i;
      QStringList addresses;
      while (end < FNumberFormats.size() && FNumberFormats[end].first == FNumberFormats[i].first)
        addresses << FNumberFormats[end++].second;
      const QString format = FNumberFormats[i].first;
      ApplyJoined(addresses, [&](TAutomationRef Range) { Range->Set(QStringLiteral("NumberFormat"), format); });
      i = end;
      if (stage.Cancelled()) break;
    }
  }
  if (F.MergeCells)
    ApplyJoined(mergeList, [](TAutomationRef Range) { Range->Set(QStringLiteral("MergeCells"), OleBoolValue(true)); });

  // The value array covers columns 1..Width() and rows 1..Height().
  if (M.Width() > 0 && M.Height() > 0)
    X.RangeOf(QStringLiteral("A1:") + frxXLSCellAddress(M.Width(), M.Height()))->Set(QStringLiteral("Value"), rows);
  // Wrapping is turned on for every cell of the sheet.
  TfrxExcel::Obj(X.WorkSheet->Get(QStringLiteral("Cells")))->Set(QStringLiteral("WrapText"), OleBoolValue(true));
}

// Handles each object on its own: style, merge, borders and picture are set through its own range
// as it is met, while the texts go into a preallocated grid that is written in one call at the
// end.
void TfrxXLSExport::TSheetFiller::Slow() {
  PageSetup();
  RowHeightsSlow();
  ColumnWidths();
  Styles(true);

  // One row per grid row, each holding at most kMaxColumn values.
  std::vector<QVariantList> rows(size_t(std::max(0, M.Height())), QVariantList(std::clamp(M.Width(), 0, kMaxColumn)));
  {
    TStage stage(FUI, QStringLiteral("Exportando objetos"));
    for (int y = 0; y < M.Height() && !stage.Cancelled(); ++y) {
      for (int x = 0; x < M.Width(); ++x) {
        const int owner = M.GetCell(x, y);
        TfrxIEMObject* obj = owner >= 0 ? M.GetObjectById(owner) : nullptr;
        if (!obj || obj->Counter != 0) continue;
        obj->Counter = 1;
        int ox = 0, oy = 0, dx = 1, dy = 1;
        M.GetObjectPos(owner, ox, oy, dx, dy);
        // Non-text objects are pasted as pictures at their range, without being moved or resized.
        if (!obj->IsText) {
          Picture(*obj, ox, oy, dx, dy, false);
          continue;
        }
        X.SetRange(ox, oy, dx, dy);
        if (F.ExportStyles && obj->StyleIndex >= 0)
          Try([&] { X.Range->Set(QStringLiteral("Style"), QStringLiteral("S%1").arg(obj->StyleIndex)); });
        if (F.MergeCells && dx * dy > 1) Try([&] { X.Range->Set(QStringLiteral("MergeCells"), OleBoolValue(true)); });
        if (obj->Style && obj->Style->FrameTyp != 0) Borders(X.Range, obj->Style->FrameTyp, true);
        // The text goes at the object's top-left position; columns past kMaxColumn have no slot.
        if (ox < kMaxColumn) rows[size_t(oy)][ox] = JoinedText(*obj);
      }
    }
  }
  // The grid is written only when it has more than one row and more than one column.
  if (M.Width() > 1 && M.Height() > 1) {
    QVariantList values;
    for (QVariantList& row : rows) values << QVariant(row);
    X.RangeOf(QStringLiteral("A1:") + frxXLSCellAddress(M.Width() - 1, M.Height() - 1))
        ->Set(QStringLiteral("Value"), values);
  }
  TfrxExcel::Obj(X.WorkSheet->Get(QStringLiteral("Cells")))->Set(QStringLiteral("WrapText"), OleBoolValue(true));
}

// --- TfrxXLSExport ---

namespace {

// Sets the default extension and the file dialog's filter text.
void SetFileTexts(TfrxXLSExport& Filter) {
  // The workbook is Office Open XML: spreadsheet programs refuse or warn
  // about such a file named ".xls".
  Filter.DefaultExt = QStringLiteral(".xlsx");
  Filter.FilterDesc = QStringLiteral("Archivo de Excel (*.xlsx)|*.xlsx");
}

}  // namespace

TfrxXLSExport::TfrxXLSExport() { SetFileTexts(*this); }

// Finish moves FExcel out, so this only closes an application left by an export that never reached
// Finish. Errors are swallowed so the destructor does not throw.
TfrxXLSExport::~TfrxXLSExport() {
  // An export that never finished leaves no application behind.
  if (FExcel) try {
      FExcel->Close(true);
    } catch (const Exception&) {
    }
}

// Property table with defaults, chained to the base export filter's class info.
const TClassInfo& TfrxXLSExport::StaticClassInfo() {
  using P = TProperty<TfrxXLSExport>;
  static const TClassInfo info{
      "TfrxXLSExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("ExportStyles", &TfrxXLSExport::ExportStyles).Default(1),
          P::Field("ExportPictures", &TfrxXLSExport::ExportPictures).Default(1),
          P::Field("MergeCells", &TfrxXLSExport::MergeCells).Default(1),
          P::Field("Wysiwyg", &TfrxXLSExport::Wysiwyg).Default(1),
          P::Field("AsText", &TfrxXLSExport::AsText).Default(0),
          P::Field("Background", &TfrxXLSExport::Background).Default(1),
          P::Field("FastExport", &TfrxXLSExport::FastExport).Default(1),
          P::Field("PageBreaks", &TfrxXLSExport::PageBreaks).Default(1),
          P::Field("EmptyLines", &TfrxXLSExport::EmptyLines).Default(1),
          P::Field("ExportEMF", &TfrxXLSExport::ExportEMF).Default(1),
          P::Field("SuppressPageHeadersFooters", &TfrxXLSExport::SuppressPageHeadersFooters).Default(0),
          P::Field("OpenExcelAfterExport", &TfrxXLSExport::OpenExcelAfterExport).Default(0),
      }};
  return info;
}

QString TfrxXLSExport::GetDescription() const { return QStringLiteral("Tabla Excel (OLE)"); }

// MaxCellHeight cuts gaps taller than one sheet row, so no grid row needs more than kMaxRowHeight.
// Background is asked of the matrix only together with EmptyLines.
bool TfrxXLSExport::Start() {
  if (!ResolveFileName()) return false;
  TfrxIEMatrixSettings settings;
  settings.DotMatrix = Report && Report->DotMatrixReport;
  settings.ShowProgress = ShowProgress;
  settings.MaxCellHeight = kMaxRowPixels;
  settings.Background = Background && EmptyLines;
  settings.Inaccuracy = frxInaccuracy(Wysiwyg);
  settings.DeleteHTMLTags = true;
  settings.Stream = true;
  settings.EmptyLines = EmptyLines;
  // Every page starts Inaccuracy below the previous one rather than below
  // its top margin: a worksheet has no use for the margin rows.
  settings.PageTop = settings.Inaccuracy;
  CreateMatrix(settings);
  FFirstPage = true;

  FExcel = std::make_unique<TfrxExcel>();
  // When the application cannot be opened, both the automation object and the matrix are dropped,
  // so a later Finish returns at once.
  try {
    FExcel->OpenExcel();
  } catch (const Exception& e) {
    FExcel.reset();
    FMatrix.reset();
    // Through the walk's failure handling: a box in the window, a failed
    // export on the command line.
    throw Exception(kNoExcel + QLatin1Char('\n') + e.Message());
  }
  return true;
}

// Only the first page's setup is taken for the sheet. FFirstPage also tells Finish whether any
// page was exported.
void TfrxXLSExport::StartPage(TfrxComponent& Page, int) {
  if (!FFirstPage) return;
  FFirstPage = false;
  FSheetSetup.Take(Page);
}

void TfrxXLSExport::ExportObject(TfrxComponent& Obj) {
  TfrxView* view = ExportedView(Obj);
  if (!view || Obj.Name() == kPageBackgroundName) return;
  // Memo views are always added; other views only when ExportPictures is set. The page background
  // object is skipped.
  if (dynamic_cast<TfrxCustomMemoView*>(view) || ExportPictures) FMatrix->AddObject(Obj);
}

void TfrxXLSExport::FinishPage(TfrxComponent& Page, int Index) { AddPageToMatrix(Page, Index); }

// Moving both members out means neither the destructor nor a second Finish can close the
// application again. TRelease closes it on every path, including exceptions.
void TfrxXLSExport::Finish() {
  std::unique_ptr<TfrxIEMatrix> matrix = std::move(FMatrix);
  std::unique_ptr<TfrxExcel> excel = std::move(FExcel);
  if (!matrix || !excel) return;
  // Whatever happens, the application is not left running behind.
  struct TRelease {
    TfrxExcel& X;
    bool Quit = true;
    ~TRelease() {
      try {
        X.Close(Quit);
      } catch (const Exception&) {
      }
    }
  } release{*excel};
  // A failed export stops here; the application is still closed by TRelease.
  if (ExportFailed()) return;
  if (FFirstPage) throw Exception(QStringLiteral("The page range selects no page: nothing was exported"));

  // Prepare builds the grid, so Height() is only meaningful after it.
  matrix->Prepare();
  // Checked before the values are gathered: a worksheet has no room for more.
  if (matrix->Height() - 1 > kMaxSheetRows)
    throw Exception(
        QStringLiteral("The report needs %1 rows; a worksheet holds %2").arg(matrix->Height() - 1).arg(kMaxSheetRows));
  TSheetFiller filler(*this, *matrix, *excel);
  if (FastExport)
    filler.Fast();
  else
    filler.Slow();

  // Selects A1 so the saved workbook opens at the top-left cell.
  excel->RangeOf(QStringLiteral("A1"))->Call(QStringLiteral("Select"));
  // The workbook is shown only to a user: never for a slave export or when writing to a stream.
  const bool open = OpenExcelAfterExport && !SlaveExport && !Stream;
  if (open) {
    excel->Excel->Set(QStringLiteral("Visible"), OleBoolValue(true));
    excel->IsVisible = true;
  }

  // A stream receives the workbook through a file of our own.
  QTemporaryDir streamDir;
  // SaveAs is given an absolute path, resolved against the process's current folder.
  QString target = FileName;
  if (Stream) {
    if (!streamDir.isValid()) throw EStreamError(QStringLiteral("Cannot create a temporary folder"));
    target = streamDir.filePath(QStringLiteral("workbook.xlsx"));
  } else if (QFileInfo(target).isRelative()) {
    target = QDir::current().absoluteFilePath(target);
  }
  const QVariant omitted = OleOmitted();
  std::exception_ptr failure;
  // A failure is kept rather than thrown at once, so alerts and screen updating are switched back
  // on first.
  try {
    excel->WorkBook->Call(QStringLiteral("SaveAs"),
                          {target, xlWorkbookNormal, omitted, omitted, omitted, omitted, 1, omitted, omitted, omitted});
  } catch (...) {
    failure = std::current_exception();
  }
  for (const char* name : {"DisplayAlerts", "ScreenUpdating"}) try {
      excel->Excel->Set(QLatin1String(name), OleBoolValue(true));
    } catch (const Exception&) {
    }
  // A workbook that was not saved is a failed export, not a quiet one.
  if (failure) std::rethrow_exception(failure);

  // The saved file is read back whole and passed to the output stream; the temporary folder is
  // removed with streamDir when Finish returns.
  if (Stream) {
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) throw EStreamError(QStringLiteral("Cannot read the saved workbook"));
    const QByteArray data = file.readAll();
    WriteOutput(data.constData(), data.size());
  }
  // Keeps the application running for the user instead of quitting it on release.
  if (open) {
    release.Quit = false;
    OpenWrittenFile(true, target);
  }
}
