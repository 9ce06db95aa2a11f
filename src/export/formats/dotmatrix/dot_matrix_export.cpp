/*
 * Turns each report page into a grid of character cells and writes it as printer text. StartPage
 * sizes a TfrxDMPPageBuffer from the page and sends the orientation command. ExportObject places
 * memos, lines and commands into that buffer in cell coordinates. FinishPage renders the rows with
 * the command set from Commands() and the characters from FrameSet(), then adds a form feed when
 * PageBreaks is set. Start picks the target: a temporary spool file when there is neither a stream
 * nor SaveToFile, otherwise the filter's output. Finish then either closes that output or sends
 * the spool to the current printer as one raw document per copy.
 */
#include "export/formats/dotmatrix/dot_matrix_export.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>

#include "export/core/export_ui.h"
#include "export/formats/dotmatrix/dmp_page_buffer.h"
#include "export/formats/dotmatrix/dmp_printers.h"
#include "objects/dot_matrix.h"
#include "platform/exception.h"
#include "platform/printer.h"
#include "platform/property_builder.h"
#include "platform/registry.h"
#include "storage/code_page.h"
#include "storage/report.h"
#include "storage/wide_strings.h"

namespace {

// One character cell in report pixels. Every position and size below is divided by these and
// turned into a whole number of cells.
constexpr double kCellWidth = fr1CharX;
constexpr double kCellHeight = fr1CharY;

// The settings store's section of the dialog.
const QString kSettingsKey = QStringLiteral("\\Software\\Folioforge\\DMP");

// Frame characters by frame bits minus 1 (see TfrxDMPPageBuffer).
const QByteArray kPlainFrames = QByteArrayLiteral("  + |++ +-+++++");
// Same order as kPlainFrames, one byte per frame-bits value. FrameSet chooses between the two by
// GraphicFrames.
const QByteArray kGraphicFrames = QByteArrayLiteral("\x20\x20\xC0\x20\xB3\xDA\xC3\x20\xD9\xC4\xC1\xBF\xB4\xC2\xC5");

// Raw documents go to the printer in pieces of this size.
constexpr qsizetype kRawChunk = 1024;

long long Cells(double Pixels, double Cell) { return std::llrint(Pixels / Cell); }

}  // namespace

TfrxDotMatrixExport::TfrxDotMatrixExport() { Init(); }

TfrxDotMatrixExport::~TfrxDotMatrixExport() = default;

void TfrxDotMatrixExport::Init() {
  DefaultExt = QStringLiteral(".prn");
  FilterDesc = QStringLiteral("Archivo de texto (Impresoras matriciales)(*.prn)|*.prn");
}

// Published properties with their stored defaults, booleans as 0 and 1. The parent entry chains to
// TfrxCustomExportFilter's class info.
const TClassInfo& TfrxDotMatrixExport::StaticClassInfo() {
  using P = TProperty<TfrxDotMatrixExport>;
  using R = TfrxDotMatrixExport;
  static const TClassInfo info{"TfrxDotMatrixExport",
                               &TfrxCustomExportFilter::StaticClassInfo(),
                               nullptr,
                               {
                                   P::Field("EscModel", &R::EscModel).Default(0),
                                   P::Field("PageBreaks", &R::PageBreaks).Default(1),
                                   P::Field("OEMConvert", &R::OEMConvert).Default(1),
                                   P::Field("GraphicFrames", &R::GraphicFrames).Default(0),
                                   P::Field("CustomFrameSet", &R::CustomFrameSet),
                                   P::Field("InitString", &R::InitString),
                                   P::Field("SaveToFile", &R::SaveToFile).Default(0),
                                   P::Field("UseIniSettings", &R::UseIniSettings).Default(1),
                               }};
  return info;
}

const TfrxDMPrinter& TfrxDotMatrixExport::Commands() const {
  const TfrxDMPrinters& printers = frxDMPrinters();
  // An EscModel that is negative or past the list falls back to the first command set, so a stale
  // index still selects one.
  return printers.Items(EscModel >= 0 && EscModel < printers.Count() ? EscModel : 0);
}

// A custom set is used only when its encoded byte count equals kPlainFrames' length of 15. Any
// other length, empty included, falls back to the choice GraphicFrames makes. For example, a
// 14-character set is ignored.
QByteArray TfrxDotMatrixExport::FrameSet() const {
  const QByteArray custom = QByteArray::fromStdString(EncodeCodePage(CustomFrameSet));
  if (custom.size() == kPlainFrames.size()) return custom;
  return GraphicFrames ? kGraphicFrames : kPlainFrames;
}

// Uses the same defaults as the fields, and any non-zero stored integer counts as true. A stored
// PrinterType outside the printer list becomes 0.
void TfrxDotMatrixExport::LoadSettings() {
  const Registry store;
  PageBreaks = store.ReadInteger(kSettingsKey, QStringLiteral("PageBreaks"), 1) != 0;
  OEMConvert = store.ReadInteger(kSettingsKey, QStringLiteral("OEM"), 1) != 0;
  GraphicFrames = store.ReadInteger(kSettingsKey, QStringLiteral("GraphFrame"), 0) != 0;
  EscModel = store.ReadInteger(kSettingsKey, QStringLiteral("PrinterType"), 0);
  if (EscModel < 0 || EscModel >= frxDMPrinters().Count()) EscModel = 0;
}

// Writes the four keys LoadSettings reads, with booleans stored as 0 or 1. CustomFrameSet,
// InitString and SaveToFile are not kept in the store.
void TfrxDotMatrixExport::SaveSettings() const {
  Registry store;
  store.WriteInteger(kSettingsKey, QStringLiteral("OEM"), OEMConvert);
  store.WriteInteger(kSettingsKey, QStringLiteral("GraphFrame"), GraphicFrames);
  store.WriteInteger(kSettingsKey, QStringLiteral("PageBreaks"), PageBreaks);
  store.WriteInteger(kSettingsKey, QStringLiteral("PrinterType"), EscModel);
}

int TfrxDotMatrixExport::ShowModal() {
  // With a stream already set, 1 is returned without any dialog.
  if (Stream) return 1;
  // Stored settings are loaded before the dialog, so it opens with them.
  if (UseIniSettings) LoadSettings();
  return ShowFileDialog();
}

void TfrxDotMatrixExport::Write(const QByteArray& Bytes) {
  // Empty pieces are dropped, so an empty Reset or init string writes nothing.
  if (Bytes.isEmpty()) return;
  // While printing, bytes go to the spool; otherwise to the filter's output. A short spool write
  // raises EStreamError naming the temporary file.
  if (FSpool) {
    if (FSpool->write(Bytes) != Bytes.size())
      throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FSpool->fileName(), FSpool->errorString()));
  } else {
    WriteOutput(Bytes.constData(), Bytes.size());
  }
}

void TfrxDotMatrixExport::WriteLine(const QByteArray& Bytes) { Write(Bytes + "\r\n"); }

QByteArray TfrxDotMatrixExport::Encode(const QString& Text) const {
  // Without OEMConvert, text goes through EncodeCodePage unchanged. With it, U+00A0 non-breaking
  // spaces become plain blanks first and EncodeOemCodePage encodes the result.
  if (!OEMConvert) return QByteArray::fromStdString(EncodeCodePage(Text));
  QString text = Text;
  text.replace(QChar(0xA0), QLatin1Char(' '));
  return QByteArray::fromStdString(EncodeOemCodePage(text));
}

QByteArray TfrxDotMatrixExport::Translated(QByteArray Text) {
  // OnTranslate gets the already encoded bytes and may rewrite them in place. What it leaves is
  // what lands on the page.
  if (OnTranslate) OnTranslate(*this, Text);
  return Text;
}

bool TfrxDotMatrixExport::Start() {
  // Without a dialog, the copy count comes from the report's print options. With a dialog, Copies
  // keeps its current value.
  if (!ShowDialog && Report) Copies = Report->PrintOptions.Copies;
  // A spool left from an earlier run is destroyed here, which removes its temporary file.
  FSpool.reset();
  if (!Stream && !SaveToFile) {
    // The report's TempDir is used when set, otherwise the system temp folder. QTemporaryFile
    // replaces XXXXXX to make a unique name.
    const QString dir =
        Report && !Report->EngineOptions.TempDir.isEmpty() ? Report->EngineOptions.TempDir : QDir::tempPath();
    FSpool = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/frXXXXXX"));
    if (!FSpool->open())
      throw EStreamError(
          QStringLiteral("Cannot create a temporary file in \"%1\": %2").arg(dir, FSpool->errorString()));
  } else if (!OpenOutput()) {
    // The base could not open the file or stream, so the export stops before anything is written.
    return false;
  }
  // Every output starts in this order: the printer's reset, this filter's InitString, then the
  // report's own InitString. Each is skipped when it encodes to nothing.
  Write(Commands().Reset);
  Write(QByteArray::fromStdString(EncodeCodePage(InitString)));
  if (Report) Write(QByteArray::fromStdString(EncodeCodePage(Report->ReportOptions.InitString)));
  return true;
}

void TfrxDotMatrixExport::StartPage(TfrxComponent& Page, int Index) {
  (void)Index;
  const auto* dmpPage = dynamic_cast<const TfrxDMPPage*>(&Page);
  // A page that is not a TfrxDMPPage gets style 0. The style is kept so FinishPage can start
  // rendering from it.
  FPageStyle = dmpPage ? dmpPage->FontStyle() : 0;
  // One cell more than the rounded size in each direction. This leaves room for column
  // Cells(width) and row Cells(height), where a right or bottom frame on the page edge lands.
  // Example: 10.4 cells wide gives 10 + 1 = 11 columns.
  FPage = std::make_unique<TfrxDMPPageBuffer>(Cells(Page.Width(), kCellWidth) + 1,
                                              Cells(Page.Height(), kCellHeight) + 1, FPageStyle);
  const auto* reportPage = dynamic_cast<const TfrxReportPage*>(&Page);
  // Only a TfrxReportPage in landscape sends Landscape; every other page sends Portrait.
  const bool landscape = reportPage && reportPage->Orientation() == TPrinterOrientation::poLandscape;
  Write(landscape ? Commands().Landscape : Commands().Portrait);
}

void TfrxDotMatrixExport::ExportObject(TfrxComponent& Obj) {
  // Objects that arrive with no open page buffer are ignored.
  if (!FPage) return;
  // Views with Printable off are skipped. Components that are not views go on to the type checks.
  if (const auto* view = dynamic_cast<const TfrxView*>(&Obj); view && !view->Printable) return;
  // Only dot-matrix memos, lines and commands are placed; any other object produces nothing.
  if (auto* memo = dynamic_cast<TfrxDMPMemoView*>(&Obj)) {
    ExportMemo(*memo);
  } else if (auto* line = dynamic_cast<TfrxDMPLineView*>(&Obj)) {
    ExportLine(*line);
  } else if (auto* command = dynamic_cast<TfrxDMPCommand*>(&Obj)) {
    // A command's bytes go at its rounded cell and pass through OnTranslate, the same as memo
    // text.
    FPage->PutText(Cells(command->AbsLeft(), kCellWidth), Cells(command->AbsTop(), kCellHeight),
                   Translated(frxDMPCommandBytes(command->Command)));
  }
}

void TfrxDotMatrixExport::ExportMemo(TfrxDMPMemoView& Memo) {
  // c and r are the memo's top-left cell, and w and h its size in cells. Each is rounded on its
  // own.
  const long long c = Cells(Memo.AbsLeft(), kCellWidth), r = Cells(Memo.AbsTop(), kCellHeight);
  const long long w = Cells(Memo.Width(), kCellWidth), h = Cells(Memo.Height(), kCellHeight);
  const int s = Memo.FontStyle();

  QStringList lines;
  // WrapText supplies the lines when wrapping is on or outbound text may show. Otherwise each memo
  // line is cut to w characters and only the first h lines are kept.
  if (Memo.WordWrap || !Memo.TruncOutboundText) {
    const TfrxWideStrings wrapped(Memo.WrapText(true));
    for (int i = 0; i < wrapped.Count(); ++i) lines << wrapped[i];
  } else {
    for (int i = 0; i < Memo.Memo().Count() && i < h; ++i) lines << Memo.Memo()[i].left(qsizetype(w));
  }

  long long first = r;
  const long long count = lines.size();
  // Vertical alignment moves the block only when there are fewer lines than rows. Centering halves
  // the free rows with integer division: h = 5 with 2 lines gives first = r + 1.
  if (count < h) {
    if (Memo.VAlign == TfrxVAlign::vaBottom)
      first = r + (h - count);
    else if (Memo.VAlign == TfrxVAlign::vaCenter)
      first = r + (h - count) / 2;
  }
  // Lines beyond h rows are dropped, whatever the wrapping produced.
  for (long long i = 0; i < h && i < count; ++i) {
    QByteArray line = Encode(lines[qsizetype(i)]);
    const long long length = line.size();
    // Padding counts encoded bytes. A line already w bytes or longer is placed as it is.
    if (length < w) {
      if (Memo.HAlign == TfrxHAlign::haRight) {
        line = QByteArray(qsizetype(w - length), ' ') + line;
      } else if (Memo.HAlign == TfrxHAlign::haCenter) {
        // Centering puts half of w minus half of the length on the left, each half rounded down,
        // then blanks up to w. Example: w = 10 and length 3 give 5 - 1 = 4 leading and 3 trailing
        // blanks.
        line = QByteArray(qsizetype(w / 2 - length / 2), ' ') + line;
        line += QByteArray(qsizetype(std::max(0LL, w - line.size())), ' ');
      } else {
        // Any other alignment, left included, is padded on the right to w bytes.
        line += QByteArray(qsizetype(w - length), ' ');
      }
    }
    FPage->PutText(c, first + i, Translated(line));
  }

  // The style covers the whole w by h box, including rows that vertical alignment left blank.
  FPage->SetStyle(c, r, w, h, s);
  const int frame = Memo.Frame().Typ;
  // Frame lines sit in the cells just outside the box: left and top at c - 1 and r - 1. Spans of h
  // + 2 or w + 2 reach the corners.
  if (frame & ftLeft) FPage->VerticalLine(c - 1, r - 1, h + 2, s);
  // Right and bottom are rounded from the far edge, not taken as c + w. A left of 2.4 cells and a
  // width of 2.4 cells give c = 2 and w = 2, but the right line falls at column 5.
  if (frame & ftRight) FPage->VerticalLine(Cells(Memo.AbsLeft() + Memo.Width(), kCellWidth), r - 1, h + 2, s);
  if (frame & ftTop) FPage->HorizontalLine(c - 1, r - 1, w + 2, s);
  if (frame & ftBottom) FPage->HorizontalLine(c - 1, Cells(Memo.AbsTop() + Memo.Height(), kCellHeight), w + 2, s);
}

void TfrxDotMatrixExport::ExportLine(TfrxDMPLineView& Line) {
  // Unlike memos, a line's start cell is truncated, not rounded: 2.9 cells gives column 2.
  const long long c = (long long)std::trunc(Line.AbsLeft() / kCellWidth);
  const long long r = (long long)std::trunc(Line.AbsTop() / kCellHeight);
  const int s = Line.FontStyle();
  // Zero width draws a vertical line over the rounded height plus one cell. A line with both sizes
  // non-zero draws nothing.
  if (Line.Width() == 0) {
    FPage->VerticalLine(c, r, Cells(Line.Height(), kCellHeight) + 1, s);
  } else if (Line.Height() == 0) {
    const long long n = Cells(Line.Width(), kCellWidth);
    // The span depends on Align. baWidth starts at c - 1 and is n + 3 long; baLeft starts at c - 1
    // with n + 1; baRight starts at c with n + 2; any other starts at c with n + 1. Example: n = 4
    // at c = 5 with baWidth covers columns 4 to 10.
    switch (Line.Align) {
      case TfrxAlign::baWidth:
        FPage->HorizontalLine(c - 1, r, n + 3, s);
        break;
      case TfrxAlign::baLeft:
        FPage->HorizontalLine(c - 1, r, n + 1, s);
        break;
      case TfrxAlign::baRight:
        FPage->HorizontalLine(c, r, n + 2, s);
        break;
      default:
        FPage->HorizontalLine(c, r, n + 1, s);
        break;
    }
  }
}

void TfrxDotMatrixExport::FinishPage(TfrxComponent& Page, int Index) {
  (void)Page, (void)Index;
  // Nothing is written when StartPage made no buffer or this page was already finished.
  if (!FPage) return;
  // The buffer is moved out first so it is freed on every path, including a failed export or a
  // throw while rendering.
  const std::unique_ptr<TfrxDMPPageBuffer> page = std::move(FPage);
  if (ExportFailed()) return;
  int style = FPageStyle;
  // Rendering starts from the page's style. Each returned row is written with CR LF after it.
  for (const QByteArray& row : page->Rows(Commands(), FrameSet(), style)) WriteLine(row);
  if (PageBreaks) Write(Commands().FormFeed);
}

void TfrxDotMatrixExport::Finish() {
  // A page buffer that is still open is dropped without being written.
  FPage.reset();
  // With a file or stream as target, closing the output is all that is left.
  if (!FSpool) {
    CloseOutput();
    return;
  }
  // The printout's temporary file goes when it is sent (or not), never
  // left behind.
  const std::unique_ptr<QTemporaryFile> spool = std::move(FSpool);
  // A failed export prints nothing.
  if (ExportFailed()) return;
  TfrxPrinters& printers = frxPrinters();
  // Without a physical printer the spool is simply discarded.
  if (!printers.HasPhysicalPrinters()) return;
  TfrxCustomPrinter& printer = *printers.Printer();
  // The document title is the report's name, or else NamePart of the report's file name.
  QString title = Report ? Report->ReportOptions.Name : QString();
  if (title.isEmpty() && Report) title = NamePart(ReportFileName(*Report));
  const QByteArray init = QByteArray::fromStdString(EncodeCodePage(InitString));
  // Copies below 1 still print once. Each copy is its own raw document, with InitString in front
  // of the spool, which already begins with the reset and both init strings written in Start.
  for (int copy = 0; copy < std::max(Copies, 1); ++copy) {
    printer.FTitle = title;
    printer.BeginRAWDoc();
    try {
      if (!init.isEmpty()) printer.WriteRAWDoc(init);
      // The spool is rewound for each copy, because the copy before read it to the end.
      spool->seek(0);
      while (!spool->atEnd()) {
        const QByteArray chunk = spool->read(kRawChunk);
        // An empty read before atEnd is a read failure and raises EStreamError.
        if (chunk.isEmpty())
          throw EStreamError(QStringLiteral("Cannot read \"%1\". %2").arg(spool->fileName(), spool->errorString()));
        printer.WriteRAWDoc(chunk);
      }
    } catch (...) {
      // A failure aborts the current raw document before rethrowing, so EndRAWDoc runs only for a
      // copy sent in full.
      printer.Abort();
      throw;
    }
    printer.EndRAWDoc();
  }
}
