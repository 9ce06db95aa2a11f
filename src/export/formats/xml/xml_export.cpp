/*
 * Writes a report as one XML spreadsheet workbook. While pages are exported, their objects go into
 * a layout matrix; Finish then prepares the matrix and hands it to the workbook writer, which
 * emits the prologue, one named style per matrix style, and then worksheets of rows and cells.
 * Output is gathered in a byte buffer and written in blocks through the filter's output. Page ends
 * in the matrix become row breaks, and Split decides whether a new worksheet opens after a row
 * count or when the page name changes. Start runs before the page calls, and margins and
 * orientation come from the first page only.
 */
#include "export/formats/xml/xml_export.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <vector>

#include "export/core/export_ui.h"
#include "export/layout/ie_matrix.h"
#include "export/layout/markup_entity.h"
#include "platform/property_builder.h"
#include "storage/report.h"
#include "storage/value_text.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxSplitToSheet>() {
  // Names are listed in the enum's declaration order, so each stored split setting maps back to
  // the same value.
  static const TEnumInfo info{{"ssNotSplit", "ssRPages", "ssPrintOnPrev", "ssRowsCount"}};
  return info;
}

namespace {

// Used both as the default namespace and as the ss prefix of the workbook element.
const char* const kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";

// Row heights and column widths are written in points at this many pixels
// each.
constexpr double kPixelsPerPoint = 1.376;
// The tallest row a worksheet allows, 409 points, in pixels (409 x 1.376):
// taller gaps are cut into rows of this height.
constexpr double kMaxRowHeight = 562.784;

QString Two(double Value) { return QString::number(Value, 'f', 2); }

// Builds an attribute with a leading space. The value is put in as given, so callers escape text
// with frxXmlText first.
QString Attr(const char* Name, const QString& Value) {
  return QLatin1Char(' ') + QLatin1String(Name) + QStringLiteral("=\"") + Value + QLatin1Char('"');
}

// A text a spreadsheet reads as a number under the display format: only
// blanks, digits, separators, minus signs and currency-like characters.
bool LooksNumeric(const QString& Text) {
  // An empty text passes, since no character is rejected.
  for (const QChar c : Text) {
    const char16_t u = c.unicode();
    if (u == ' ' || (u >= '0' && u <= '9') || u == ',' || u == '-' || u == '.' || u == 0xA0 || (u & 0xFF) == 240)
      continue;
    return false;
  }
  return true;
}

}  // namespace

QString frxXmlText(const QString& Text) {
  // Most texts need no escaping.
  if (std::none_of(Text.begin(), Text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == '&' || u == '"' || u == '<' || u == '>' || u == '\r' || u == '\n';
      }))
    return Text;
  QString out;
  out.reserve(Text.size());
  bool afterBreak = false;
  // A CR LF pair becomes one &#10; reference, and each ASCII digit right after it, including the
  // following digits in a row, becomes a numeric reference, so "x\r\n12y" gives
  // "x&#10;&#49;&#50;y". A lone CR is kept and a lone LF is dropped.
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (afterBreak && c.isDigit() && c.unicode() < 128) {
      out += QStringLiteral("&#%1;").arg(int(c.unicode()));
      continue;
    }
    afterBreak = false;
    // Characters that frxAppendMarkupEntity writes itself are done here; the switch handles the
    // rest.
    if (frxAppendMarkupEntity(out, c)) continue;
    switch (c.unicode()) {
      case '\r':
        if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n')) {
          out += QLatin1String("&#10;");
          ++i;
          afterBreak = true;
        } else {
          out += c;
        }
        break;
      case '\n':
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes the digit count between the dot and the final letter, and the letter picks the pattern.
// "%8.3f" gives "0.000", "%2.2n" gives "#,##0.00" and any "g" gives "0.##". A format without a dot
// has no decimals, and any other last letter, or an empty format, falls back to "#,##0.00".
QString frxNumberFormatOf(const QString& Format) {
  int decimals = 0;
  const qsizetype dot = Format.indexOf(QLatin1Char('.'));
  // The length leaves out the dot and one trailing letter: for "%2.2n" the dot is at 2 and mid(3,
  // 1) is "2".
  if (dot >= 0) decimals = Format.mid(dot + 1, Format.size() - dot - 2).toInt();
  const QString zeros = decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : QString();
  const QChar last = Format.isEmpty() ? QChar() : Format.back();
  if (last == QLatin1Char('f')) return QLatin1Char('0') + zeros;
  if (last == QLatin1Char('g')) return QStringLiteral("0.##");
  if (last == QLatin1Char('n')) return QStringLiteral("#,##0") + zeros;
  return QStringLiteral("#,##0.00");
}

// Writes the workbook of a prepared matrix: prologue, styles, worksheets.
class TfrxXMLExport::TWorkbookWriter {
 public:
  // A progress interface is fetched only when the filter shows progress; otherwise FUI stays null
  // and every progress call is skipped.
  TWorkbookWriter(TfrxXMLExport& Filter, TfrxIEMatrix& Matrix)
      : F(Filter), M(Matrix), FUI(Filter.ShowProgress ? frxExportUserInterface() : nullptr) {}

  void Write();

 private:
  void Line(const QString& Text) { Line(Text.toUtf8()); }
  // The rows and cells are most of the file: they are put together as bytes.
  void Line(const QByteArray& Text) {
    FBuffer += Text;
    FBuffer += "\r\n";
    if (FBuffer.size() > 1 << 16) Flush();
  }
  void Flush() {
    F.WriteOutput(FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
  }
  void Prologue();
  void Styles();
  void OpenSheet(const QString& Name);
  void CloseSheet();
  void Cells(int Row);
  void Data(const TfrxIEMObject& Obj);
  bool Cancelled() const { return FProgress && FProgress->Terminated(); }

  TfrxXMLExport& F;
  TfrxIEMatrix& M;
  TfrxExportUserInterface* FUI;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  QByteArray FBuffer;
  QString FSheetName;
  int FPageNo = 0;
  // Counts the rows already given to closed worksheets; subtracting it makes row numbers restart
  // at 1 in each sheet.
  int FRowOffset = 0;
  // Holds the row numbers, counted within the current sheet, where a page ended; they are written
  // as row breaks and cleared by CloseSheet.
  QList<int> FBreaks;
  // "1", "2", ... for the cells' column numbers.
  std::vector<QByteArray> FIndexes;
  // Whose separators and currency a number cell may carry.
  const QLocale FSystem = QLocale::system();
};

void TfrxXMLExport::TWorkbookWriter::Write() {
  if (FUI) {
    FProgress = FUI->StartProgress();
    if (FProgress) FProgress->SetMessage(QStringLiteral("Exporting pages"));
  }
  Prologue();
  if (F.ExportStyles) Styles();
  const TfrxIEMPage* first = M.GetPageInfo(0);
  OpenSheet(first ? first->PageName : QString());
  // Rows lie between consecutive matrix y positions, so Height() positions give Height()-1 rows.
  // Each height is the gap in points, e.g. a 27.52 pixel gap gives "20.00".
  for (int r = 0; r + 1 < M.Height(); ++r) {
    Line("<Row ss:Height=\"" + QByteArray::number((M.GetYPosById(r + 1) - M.GetYPosById(r)) / kPixelsPerPoint, 'f', 2) +
         "\">");
    // n is the 1-based row number inside the current worksheet.
    const int n = r - FRowOffset + 1;
    const TfrxIEMPage* page = M.GetPageInfo(FPageNo);
    // A page ends when the row's top reaches the current page's bound, or when the per-sheet row
    // count is reached; the break is recorded before the row's cells. Cancellation is checked only
    // here, and it closes the open row and leaves the loop, so the sheet and workbook still get
    // their closing tags.
    if ((page && M.GetYPosById(r) >= page->Value) || (F.FRowsCount > 0 && n >= F.FRowsCount)) {
      ++FPageNo;
      FBreaks << n;
      if (FUI) FUI->ProcessMessages();
      if (Cancelled()) {
        Line(QByteArrayLiteral("</Row>"));
        break;
      }
    }
    Cells(r);
    Line(QByteArrayLiteral("</Row>"));

    // Worked case with RowsCount 3: at r = 2, n is 3 and break 3 was recorded above. The sheet
    // closes and adds 3 to FRowOffset, so r = 3 has n = 1 in "UnnamedPage_1".
    if (F.Split == ssRowsCount && F.FRowsCount >= 1 && n >= F.FRowsCount) {
      CloseSheet();
      OpenSheet(QStringLiteral("UnnamedPage_%1").arg(FPageNo));
    } else if (const TfrxIEMPage* next = M.GetPageInfo(FPageNo)) {
      const bool other = next->PageName != FSheetName;
      if ((F.Split == ssRPages && other) ||
          (F.Split == ssPrintOnPrev && other && FPageNo > 0 && !next->PrintOnPreviousPage)) {
        CloseSheet();
        OpenSheet(next->PageName);
      }
    }
  }
  // The last sheet is closed here, also after a cancel.
  CloseSheet();
  Line(QStringLiteral("</Workbook>"));
  Flush();
  FProgress.reset();
}

void TfrxXMLExport::TWorkbookWriter::Prologue() {
  const TfrxReport* report = F.Report;
  Line(QStringLiteral("<?xml version=\"1.0\"?>"));
  Line(QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>"));
  Line(QStringLiteral("<?fr-application created=\"%1\"?>").arg(frxXmlText(F.Creator)));
  Line(QStringLiteral("<?fr-application homesite=\"http://www.folioforge.example\"?>"));
  Line(QStringLiteral("<Workbook xmlns=\"%1\"").arg(QLatin1String(kSpreadsheetNamespace)));
  Line(QStringLiteral(" xmlns:o=\"urn:schemas-microsoft-com:office:office\""));
  Line(QStringLiteral(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\""));
  Line(QStringLiteral(" xmlns:ss=\"%1\"").arg(QLatin1String(kSpreadsheetNamespace)));
  Line(QStringLiteral(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">"));
  Line(QStringLiteral("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"));
  // The title is empty when there is no report.
  Line(QStringLiteral("<Title>%1</Title>").arg(frxXmlText(report ? report->ReportOptions.Name : QString())));
  // The report model keeps no author or version; both come out empty.
  Line(QStringLiteral("<Author></Author>"));
  Line(QStringLiteral("<Created>%1</Created>")
           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ"))));
  Line(QStringLiteral("<Version>...</Version>"));
  Line(QStringLiteral("</DocumentProperties>"));
  Line(QStringLiteral("<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"));
  Line(QStringLiteral("<ProtectStructure>False</ProtectStructure>"));
  Line(QStringLiteral("<ProtectWindows>False</ProtectWindows>"));
  Line(QStringLiteral("</ExcelWorkbook>"));
}

void TfrxXMLExport::TWorkbookWriter::Styles() {
  // Indexed by the style's HAlign and VAlign values, so these orders follow the enums' declaration
  // order.
  static const char* const horizontal[] = {"Left", "Right", "Center", "Justify"};
  static const char* const vertical[] = {"Top", "Bottom", "Center"};
  Line(QStringLiteral("<Styles>"));
  for (int k = 0; k < M.GetStylesCount(); ++k) {
    const TfrxIEMStyle& s = *M.GetStyleById(k);
    // Style k is named "s<k>", the same id Cells writes for objects with StyleIndex k.
    Line(QStringLiteral("<Style") + Attr("ss:ID", QStringLiteral("s%1").arg(k)) + ">");
    QString font = QStringLiteral("<Font") + Attr("ss:FontName", frxXmlText(s.Font.Name)) +
                   Attr("ss:Size", QString::number(s.Font.Size())) + Attr("ss:Color", ColorToHex(s.Font.Color));
    if (s.Font.Style & fsBold) font += Attr("ss:Bold", "1");
    if (s.Font.Style & fsItalic) font += Attr("ss:Italic", "1");
    if (s.Font.Style & fsUnderline) font += Attr("ss:Underline", "Single");
    Line(font + "/>");
    Line(QStringLiteral("<Interior") + Attr("ss:Color", ColorToHex(s.Color)) + Attr("ss:Pattern", "Solid") + "/>");
    QString alignment = QStringLiteral("<Alignment") + Attr("ss:Horizontal", horizontal[int(s.HAlign)]) +
                        Attr("ss:Vertical", vertical[int(s.VAlign)]) + Attr("ss:WrapText", "1");
    // Rotations from 1 to 90 are written as is and those from 270 to 359 as negative angles, e.g.
    // 300 becomes -60; other angles get no rotation.
    if (s.Rotation >= 1 && s.Rotation <= 90) alignment += Attr("ss:Rotate", QString::number(s.Rotation));
    if (s.Rotation >= 270 && s.Rotation <= 359) alignment += Attr("ss:Rotate", QString::number(s.Rotation - 360));
    Line(alignment + "/>");
    Line(QStringLiteral("<Borders>"));
    static const struct {
      int Side;
      const char* Name;
    } sides[] = {{ftLeft, "Left"}, {ftRight, "Right"}, {ftTop, "Top"}, {ftBottom, "Bottom"}};
    // Writes one border per frame side that is set; frames wider than 1 get weight 3, thinner ones
    // weight 1.
    for (const auto& side : sides)
      if (s.FrameTyp & side.Side)
        Line(QStringLiteral("<Border") + Attr("ss:Position", side.Name) + Attr("ss:LineStyle", "Continuous") +
             Attr("ss:Weight", s.FrameWidth > 1 ? "3" : "1") + Attr("ss:Color", ColorToHex(s.FrameColor)) + "/>");
    Line(QStringLiteral("</Borders>"));
    const QString& format = s.DisplayFormat.FormatStr;
    // Only numeric formats get a NumberFormat; "%2.2n" is left without one, as is an empty format.
    if (s.DisplayFormat.Kind == TfrxFormatKind::fkNumeric && !format.isEmpty() && format != QLatin1String("%2.2n"))
      Line(QStringLiteral("<NumberFormat") + Attr("ss:Format", frxXmlText(frxNumberFormatOf(format))) + "/>");
    Line(QStringLiteral("</Style>"));
  }
  Line(QStringLiteral("</Styles>"));
}

void TfrxXMLExport::TWorkbookWriter::OpenSheet(const QString& Name) {
  // A page without a name gives "UnnamedPage_" plus the page counter, e.g. "UnnamedPage_0" for the
  // first.
  FSheetName = Name.isEmpty() ? QStringLiteral("UnnamedPage_%1").arg(FPageNo) : Name;
  Line(QStringLiteral("<Worksheet") + Attr("ss:Name", frxXmlText(FSheetName)) + ">");
  Line(QStringLiteral("<Table") + Attr("ss:ExpandedColumnCount", QString::number(M.Width())) +
       Attr("ss:ExpandedRowCount", QString::number(M.Height())) + Attr("x:FullColumns", "1") + Attr("x:FullRows", "1") +
       ">");
  // Column widths are the gaps between consecutive x positions, in points like the row heights.
  for (int c = 1; c < M.Width(); ++c)
    Line(QStringLiteral("<Column") + Attr("ss:AutoFitWidth", "0") +
         Attr("ss:Width", Two((M.GetXPosById(c) - M.GetXPosById(c - 1)) / kPixelsPerPoint)) + "/>");
}

void TfrxXMLExport::TWorkbookWriter::CloseSheet() {
  Line(QStringLiteral("</Table>"));
  Line(QStringLiteral("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"));
  Line(QStringLiteral("<PageSetup>"));
  Line(F.FSheetSetup.Orientation == TPrinterOrientation::poLandscape
           ? QStringLiteral("<Layout x:Orientation=\"Landscape\"/>")
           : QStringLiteral("<Layout/>"));
  // The setup comes from the first exported page, so every sheet gets the same orientation and
  // margins.
  Line(QStringLiteral("<PageMargins") + Attr("x:Bottom", Two(F.FSheetSetup.Bottom / 26.6)) +
       Attr("x:Left", Two(F.FSheetSetup.Left / 26.6)) + Attr("x:Right", Two(F.FSheetSetup.Right / 26.6)) +
       Attr("x:Top", Two(F.FSheetSetup.Top / 26.6)) + "/>");
  Line(QStringLiteral("</PageSetup>"));
  Line(QStringLiteral("</WorksheetOptions>"));
  // Breaks are written only when page breaks are enabled, which Start turns off when empty lines
  // are removed; FBreaks is cleared either way.
  if (F.ExportPageBreaks) {
    Line(QStringLiteral("<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">"));
    Line(QStringLiteral("<RowBreaks>"));
    for (int n : FBreaks) {
      Line(QStringLiteral("<RowBreak>"));
      Line(QStringLiteral("<Row>%1</Row>").arg(n));
      Line(QStringLiteral("</RowBreak>"));
    }
    Line(QStringLiteral("</RowBreaks>"));
    Line(QStringLiteral("</PageBreaks>"));
  }
  // The next sheet's row numbers count on from this sheet's last break, which is where the sheet
  // ends when it was split at a page break or row count.
  if (!FBreaks.isEmpty()) FRowOffset += FBreaks.back();
  FBreaks.clear();
  Line(QStringLiteral("</Worksheet>"));
}

void TfrxXMLExport::TWorkbookWriter::Cells(int Row) {
  // FIndexes caches the 1-based column numbers as text and is rebuilt only when the matrix width
  // changes.
  if (FIndexes.size() != size_t(M.Width())) {
    FIndexes.clear();
    for (int i = 0; i < M.Width(); ++i) FIndexes.push_back(QByteArray::number(i + 1));
  }
  for (int i = 0; i < M.Width(); ++i) {
    const int owner = M.GetCell(i, Row);
    const QByteArray& index = FIndexes[size_t(i)];
    // Grid cells without an object are written empty, with an explicit index.
    if (owner < 0) {
      Line("<Cell ss:Index=\"" + index + "\"/>");
      continue;
    }
    TfrxIEMObject& obj = *M.GetObjectById(owner);
    // An object spanning several cells is met once per cell, and Counter marks it as written, so
    // only the first cell met writes it. Objects that are not text are marked but produce no cell.
    if (obj.Counter != 0) continue;
    obj.Counter = 1;
    if (!obj.IsText) continue;
    int x = 0, y = 0, dx = 1, dy = 1;
    M.GetObjectPos(owner, x, y, dx, dy);
    QByteArray cell = "<Cell ss:Index=\"" + index + '"';
    // Merges cover the object's span: 3 columns by 2 rows gives MergeAcross="2" MergeDown="1".
    if (dx >= 2) cell += " ss:MergeAcross=\"" + QByteArray::number(dx - 1) + '"';
    if (dy >= 2) cell += " ss:MergeDown=\"" + QByteArray::number(dy - 1) + '"';
    if (F.ExportStyles && obj.StyleIndex >= 0) cell += " ss:StyleID=\"s" + QByteArray::number(obj.StyleIndex) + '"';
    Line(cell + '>');
    Data(obj);
    Line(QByteArrayLiteral("</Cell>"));
  }
}

void TfrxXMLExport::TWorkbookWriter::Data(const TfrxIEMObject& Obj) {
  // Memo lines are joined with CR LF, which frxXmlText turns into &#10; line breaks inside the
  // cell.
  const QString text = Obj.Memo.size() == 1 ? Obj.Memo.front() : Obj.Memo.join(QStringLiteral("\r\n"));
  // A numeric style together with a text of only number characters gives a Number cell. The system
  // group separator and currency symbol are removed, and the decimal separator (the style's, or
  // else the global one) becomes a point, e.g. "1,234.50" with "," as group separator gives
  // 1234.50.
  if (Obj.Style && Obj.Style->DisplayFormat.Kind == TfrxFormatKind::fkNumeric && LooksNumeric(text)) {
    QString number = text;
    number.remove(FSystem.groupSeparator());
    number.remove(FSystem.currencySymbol());
    const QString decimal = Obj.Style->DisplayFormat.DecimalSeparator.isEmpty()
                                ? QString(DecimalSeparator())
                                : Obj.Style->DisplayFormat.DecimalSeparator;
    number.replace(decimal, QStringLiteral("."));
    Line("<Data ss:Type=\"Number\">" + number.trimmed().toUtf8() + "</Data>");
  } else {
    Line("<Data ss:Type=\"String\">" + frxXmlText(text).toUtf8() + "</Data>");
  }
}

// --- TfrxXMLExport ---

TfrxXMLExport::TfrxXMLExport() {
  DefaultExt = QStringLiteral(".xls");
  FilterDesc = QStringLiteral("Archivo XML Excel (*.xls)|*.xls");
}

TfrxXMLExport::~TfrxXMLExport() = default;

const TClassInfo& TfrxXMLExport::StaticClassInfo() {
  using P = TProperty<TfrxXMLExport>;
  // Registers the properties with their defaults; RowsCount goes through SetRowsCount so that
  // Split follows it.
  static const TClassInfo info{
      "TfrxXMLExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("ExportStyles", &TfrxXMLExport::ExportStyles).Default(1),
          P::Field("ExportPageBreaks", &TfrxXMLExport::ExportPageBreaks).Default(1),
          P::Field("OpenExcelAfterExport", &TfrxXMLExport::OpenExcelAfterExport).Default(0),
          P::Field("Wysiwyg", &TfrxXMLExport::Wysiwyg).Default(1),
          P::Field("Background", &TfrxXMLExport::Background).Default(1),
          P::Field("Creator", &TfrxXMLExport::Creator),
          P::Field("EmptyLines", &TfrxXMLExport::EmptyLines).Default(1),
          P::Accessors("RowsCount", &TfrxXMLExport::RowsCount, &TfrxXMLExport::SetRowsCount).Default(0),
          P::Field("Split", &TfrxXMLExport::Split).Default(ssNotSplit),
      }};
  return info;
}

void TfrxXMLExport::SetRowsCount(int Value) {
  // Negative counts become 0. A positive count switches Split to ssRowsCount and 0 switches it
  // back to ssNotSplit, e.g. 50 starts a new sheet every 50 rows.
  FRowsCount = std::max(0, Value);
  Split = FRowsCount > 0 ? ssRowsCount : ssNotSplit;
}

QString TfrxXMLExport::GetDescription() const { return QStringLiteral("Tabla Excel (XML)"); }

bool TfrxXMLExport::Start() {
  if (!OpenOutput()) return false;
  TfrxIEMatrixSettings settings;
  settings.DotMatrix = Report && Report->DotMatrixReport;
  settings.ShowProgress = ShowProgress;
  // Cells taller than the worksheet's row limit are cut into several rows.
  settings.MaxCellHeight = kMaxRowHeight;
  // Background filling is used only together with empty lines.
  settings.Background = Background && EmptyLines;
  settings.EmptyLines = EmptyLines;
  settings.Inaccuracy = frxInaccuracy(Wysiwyg);
  settings.DeleteHTMLTags = true;
  settings.Stream = true;
  // Every page starts Inaccuracy below the previous one rather than below
  // its top margin: a worksheet has no use for the margin rows.
  settings.PageTop = settings.Inaccuracy;
  CreateMatrix(settings);
  // Page breaks are kept only with empty lines; this overwrites the filter's own setting.
  ExportPageBreaks = ExportPageBreaks && EmptyLines;
  // The reset lets StartPage take the setup of the first page of this run.
  FFirstPage = true;
  return true;
}

void TfrxXMLExport::StartPage(TfrxComponent& Page, int) {
  // Only the first page's margins and orientation are kept; later pages are ignored here.
  if (!FFirstPage) return;
  FFirstPage = false;
  FSheetSetup.Take(Page);
}

void TfrxXMLExport::ExportObject(TfrxComponent& Obj) {
  // The page background object is left out of the matrix.
  if (Obj.Name() == kPageBackgroundName) return;
  FMatrix->AddObject(Obj);
}

void TfrxXMLExport::FinishPage(TfrxComponent& Page, int Index) { AddPageToMatrix(Page, Index); }

void TfrxXMLExport::Finish() {
  // The matrix is moved out, so FMatrix is empty after Finish whatever the outcome. Without a
  // matrix, or after a failed export, only the output is closed.
  std::unique_ptr<TfrxIEMatrix> matrix = std::move(FMatrix);
  if (!matrix || ExportFailed()) {
    CloseOutput();
    return;
  }
  // The matrix is prepared before the writer reads its positions, cells and styles.
  matrix->Prepare();
  TWorkbookWriter(*this, *matrix).Write();
  CloseOutput();
  OpenWrittenFile(OpenExcelAfterExport);
}
