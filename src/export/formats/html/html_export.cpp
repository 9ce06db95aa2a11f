/*
 * Exports a report as HTML from a TfrxIEMatrix grid. ExportObject feeds views into the matrix.
 * FinishPage either marks a page break in the shared matrix or, in Multipage mode, prepares and
 * writes that page to its own file. Finish writes the single document, the navigator and the frame
 * set. TPageWriter turns a prepared matrix into style classes and one table per page, writing
 * through TLineSink, which buffers UTF-8 and raises EStreamError on a short write. Side files go
 * through WriteFile and are recorded in Files, so Abandon can delete them when the export fails or
 * is cancelled.
 */
#include "export/formats/html/html_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "export/core/export_ui.h"
#include "export/formats/image/gif_writer.h"
#include "export/layout/ie_matrix.h"
#include "export/layout/markup_entity.h"
#include "export/layout/picture_box.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "platform/jpeg_encoder.h"
#include "platform/property_builder.h"
#include "platform/scope_exit.h"
#include "storage/report.h"

namespace {

const char* const kGenerator = "Folioforge 4.0 https://folioforge.example";
const char* const kDocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
const char* const kContentType = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
const char* const kScript = "<script language=\"javascript\" type=\"text/javascript\">";
// The quality EncodeJpeg gets for every picture when UseJpeg is set.
constexpr int kJpegQuality = 90;

// The user cancelled the progress window while the document was written.
struct TCancelled {};

QString GeneratorMeta() {
  return QStringLiteral("<meta name=\"Generator\" content=\"%1\">").arg(QLatin1String(kGenerator));
}

// Characters that would end a text or an attribute early, as entities.
QString EscapeMarkup(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  // frxAppendMarkupEntity returns false for characters it leaves alone, and those are copied
  // unchanged.
  for (const QChar c : Text)
    if (!frxAppendMarkupEntity(out, c)) out += c;
  return out;
}

// A file or folder name as a relative URL: a name holding "#", "%", "?",
// blanks or quotes still refers to its file.
QString UrlOf(const QString& Path) { return QString::fromLatin1(QUrl::toPercentEncoding(Path, "/")); }

// A font face inside the style sheet: nothing that could close the rule or
// the style element.
QString CssFace(QString Face) {
  Face.remove(QRegularExpression(QStringLiteral("[;{}<>\"\\\\]")));
  return Face;
}

// Splits a CR LF text into lines. Carriage returns are removed and one trailing newline is
// dropped, so "a\r\nb\r\n" gives two lines. An empty text gives no lines rather than one empty
// line.
QStringList LinesOfText(const QString& Text) {
  QString text = Text;
  text.remove(QLatin1Char('\r'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The report file name for the navigator's refresh request: ASCII letters
// and digits kept, everything else as "%" and two hexadecimal digits.
QString EncodedReportName(const QString& Name) {
  QString out;
  for (const QChar c : Name) {
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
      out += c;
    else
      out += QStringLiteral("%%1").arg(u & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
  }
  return out;
}

}  // namespace

// Prepares a cell's text. & always becomes &amp;, CR LF becomes <br>, a lone LF is dropped and a
// lone CR is kept. The result is trimmed, and &nbsp; stands in for an empty result.
QString frxHtmlCellText(const QString& Text, bool Markup) {
  QString out;
  out.reserve(Text.size());
  // Inside a tag of a text with markup quotes delimit attribute values.
  bool inTag = false;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    switch (c.unicode()) {
      case '&':
        out += QLatin1String("&amp;");
        break;
      case '"':
        out += inTag ? QStringView(u"\"") : QStringView(u"&quot;");
        break;
      case '\n':
        break;
      case '\r':
        // "a\r\nb" gives "a<br>b"; the ++i skips the \n.
        if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n')) {
          out += QLatin1String("<br>");
          ++i;
        } else {
          out += c;
        }
        break;
      // A plain text shows its angle brackets; a text with markup passes
      // its tags to the browser.
      case '<':
        // With Markup, "<" opens a tag until the next ">". For plain text, inTag stays false, so
        // every quote becomes &quot;.
        inTag = Markup;
        out += Markup ? QStringView(u"<") : QStringView(u"&lt;");
        break;
      case '>':
        inTag = false;
        out += Markup ? QStringView(u">") : QStringView(u"&gt;");
        break;
      default:
        out += c;
    }
  }
  // trimmed() also removes blanks and a leading or trailing lone CR, so a text of blanks yields
  // &nbsp;.
  out = out.trimmed();
  return out.isEmpty() ? QStringLiteral("&nbsp;") : out;
}

// Lines of UTF-8 ended by CR LF (or bytes), buffered, onto a device; EStreamError
// naming the file when the device takes less than it is given.
class TfrxHTMLExport::TLineSink {
 public:
  TLineSink(QIODevice& Out, QString Name) : FOut(Out), FName(std::move(Name)) {}
  void Line(const QString& Text) { Line(Text.toUtf8()); }
  void Line(const char* Text) { Line(QByteArray(Text)); }
  // A line is its text plus CR LF. The text is appended before Write so the size check counts
  // both.
  void Line(const QByteArray& Text) {
    FBuffer += Text;
    Write("\r\n");
  }
  void Write(const QByteArray& Bytes) {
    FBuffer += Bytes;
    // Bytes are held until the buffer passes 65536 bytes, then written in one call. The rest needs
    // a final Flush, which WriteFile and WriteMain make.
    if (FBuffer.size() > 1 << 16) Flush();
  }
  void Lines(const QStringList& Texts) {
    for (const QString& text : Texts) Line(text);
  }
  void Flush() {
    // On a short write the buffer is kept and the error names the file together with the device's
    // error text.
    if (FOut.write(FBuffer) != FBuffer.size())
      throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FName, FOut.errorString()));
    FBuffer.clear();
  }

 private:
  QIODevice& FOut;
  QString FName;
  QByteArray FBuffer;
};

// Writes one page file from the prepared matrix: head and style sheet, then
// one table per report page (a page break between them), cell by cell.
class TfrxHTMLExport::TPageWriter {
 public:
  // M binds to the filter's matrix, so FMatrix must exist and be prepared before a writer is
  // built. FUI may be null and is used only when there is a progress display.
  TPageWriter(TfrxHTMLExport& Filter, TLineSink& Sink, TfrxProgressDisplay* Progress)
      : F(Filter), M(*Filter.FMatrix), S(Sink), FProgress(Progress), FUI(frxExportUserInterface()) {}

  void Write();

 private:
  void Styles();
  QString Body();
  QString WidthRow() const;
  QString Cell(int Owner);
  QString Content(const TfrxIEMObject& Obj);
  QString Link(const QString& URL) const;
  void CheckCancelled() const {
    // Only a writer given a progress display can be cancelled. TCancelled unwinds to Finish, which
    // abandons the written files.
    if (FProgress && FProgress->Terminated()) throw TCancelled{};
  }

  TfrxHTMLExport& F;
  TfrxIEMatrix& M;
  TLineSink& S;
  TfrxProgressDisplay* FProgress;
  TfrxExportUserInterface* FUI;
};

void TfrxHTMLExport::TPageWriter::Write() {
  S.Lines(F.HTMLDocumentBegin);
  if (F.Print) S.Line(QLatin1String(kScript) + QStringLiteral(" parent.focus(); parent.print();</script>"));
  S.Line(QStringLiteral("<title>") + EscapeMarkup(F.ReportTitle()) + QStringLiteral("</title>"));
  if (F.ExportStyles) Styles();
  S.Line("</head>");
  S.Line(Body());
  S.Lines(F.HTMLDocumentBody);
  // Anchor for page 1. Anchors for later pages follow each page break, so the navigator's "#PageN"
  // links land on their page.
  S.Line("<a name=\"PageN1\"></a>");

  QString table = QStringLiteral("<table");
  // The fixed width is the matrix's width measured from its left edge, rounded.
  if (F.FixedWidth) table += QStringLiteral(" width=\"%1\"").arg(frxRound(M.MaxWidth() - M.Left()));
  if (F.Centered) table += QStringLiteral(" align=\"center\"");
  table += QStringLiteral(" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"");
  // The row of empty cells fixes the column widths and is repeated at the top of every page table.
  const QString widthRow = WidthRow();
  S.Line(table + QLatin1Char('>'));
  S.Line(widthRow);
  bool open = true;

  const int pages = M.GetPagesCount();
  int page = 0;
  // Height() counts row boundaries, so there are Height() - 1 rows; row y runs from boundary y to
  // boundary y + 1.
  for (int y = 0; y + 1 < M.Height(); ++y) {
    CheckCancelled();
    // The pages that end at this row (more than one when pages are empty).
    const int firstEnded = page;
    // Counts the page breaks that the row's bottom edge reaches, compared after rounding. Breaks
    // at 500 and 500 with a row ending at 500 end two pages at once.
    while (page < pages && frxRound(M.GetYPosById(y + 1)) >= frxRound(M.GetPageBreak(page))) {
      ++page;
      if (FUI && FProgress) FUI->ProcessMessages();
    }
    const double height = M.GetYPosById(y + 1) - M.GetYPosById(y);
    // The pixel height is divided by 1.03, rounded, and kept at least 1: 20.6 gives 20.
    QString row = QStringLiteral("<tr style=\"height:%1px\">").arg(std::max(1, frxRound(height / 1.03)));
    for (int x = 0; x + 1 < M.Width(); ++x) row += Cell(M.GetCell(x, y));
    S.Line(row + QStringLiteral("</tr>"));
    // A row inside a page keeps the table open; a row that ends one or more pages closes it.
    if (page == firstEnded) continue;
    S.Line("</table>");
    open = false;
    // Unless this was the last row, a new page_break table starts after anchors for each page
    // beginning here. firstEnded = 0 and page = 3 write PageN2 to PageN4.
    if (y + 2 < M.Height()) {
      for (int n = firstEnded + 2; n <= page + 1; ++n) S.Line(QStringLiteral("<a name=\"PageN%1\"></a>").arg(n));
      S.Line(table + QStringLiteral(" class=\"page_break\">"));
      S.Line(widthRow);
      open = true;
    }
  }
  // The last table is closed here unless the final row already closed it.
  if (open) S.Line("</table>");
  S.Lines(F.HTMLDocumentEnd);
}

void TfrxHTMLExport::TPageWriter::Styles() {
  // Indexed directly by the style's HAlign and VAlign values, so those enums must stay within
  // these arrays and in this order.
  static const char* const horizontal[] = {"Left", "Right", "Center", "Justify"};
  static const char* const vertical[] = {"Top", "Bottom", "Middle"};
  static const struct {
    int Side;
    const char* Name;
  } sides[] = {{ftLeft, "left"}, {ftRight, "right"}, {ftTop, "top"}, {ftBottom, "bottom"}};
  S.Line("<style type=\"text/css\"><!-- ");
  S.Line(".page_break {page-break-before: always;}");
  // One class .sN per matrix style, where N is the style's index; Cell refers to it as class sN.
  for (int i = 0; i < M.GetStylesCount(); ++i) {
    const TfrxIEMStyle& s = *M.GetStyleById(i);
    S.Line(QStringLiteral(".s%1 {").arg(i));
    QString font = QStringLiteral(" font-family: %1;\r\n font-size: %2px;\r\n color: %3;")
                       .arg(CssFace(s.Font.Name))
                       .arg(frxRound(s.Font.Size() * 96.0 / 72))
                       .arg(ColorToHex(s.Font.Color));
    if (s.Font.Style & fsBold) font += QStringLiteral(" font-weight: bold;");
    // Italic or normal is always written, so the class sets the font style either way.
    font += s.Font.Style & fsItalic ? QStringLiteral(" font-style: italic;") : QStringLiteral(" font-style: normal;");
    const bool underline = s.Font.Style & fsUnderline, strikeOut = s.Font.Style & fsStrikeOut;
    if (underline || strikeOut) {
      // Both decorations are one value of the property, separated by a blank.
      QStringList decorations;
      if (underline) decorations << QStringLiteral("underline");
      if (strikeOut) decorations << QStringLiteral("line-through");
      font += QStringLiteral(" text-decoration: ") + decorations.join(QLatin1Char(' ')) + QLatin1Char(';');
    }
    S.Line(font);
    S.Line(s.Color == clNone ? QStringLiteral(" background-color: transparent;")
                             : QStringLiteral(" background-color: %1;").arg(ColorToHex(s.Color)));
    // Border rules appear only for styles with a frame. Every side then gets a width, 0px for
    // sides that are not in FrameTyp.
    if (s.FrameTyp != 0) {
      S.Line(QStringLiteral(" border-color:%1; border-style: solid;").arg(ColorToHex(s.FrameColor)));
      for (const auto& side : sides)
        S.Line(s.FrameTyp & side.Side
                   ? QStringLiteral(" border-%1-width: %2;").arg(QLatin1String(side.Name)).arg(frxRound(s.FrameWidth))
                   : QStringLiteral(" border-%1-width: 0px;").arg(QLatin1String(side.Name)));
    }
    S.Line(QStringLiteral(" text-align: %1; vertical-align: %2;")
               .arg(QLatin1String(horizontal[int(s.HAlign)]), QLatin1String(vertical[int(s.VAlign)])));
    S.Line("}");
  }
  S.Line("--></style>");
}

QString TfrxHTMLExport::TPageWriter::Body() {
  QString body = QStringLiteral("<body");
  // SavePicture writes the background image immediately and returns the reference placed in the
  // attribute.
  if (F.ExportPictures && !F.FBackground.isNull()) {
    // Pages of one document share a background; each page file has its own.
    const QString name = F.Multipage ? QStringLiteral("backgrnd%1").arg(F.FPageCount) : QStringLiteral("backgrnd");
    body += QStringLiteral(" background=\"%1\"").arg(F.SavePicture(F.FBackground, name));
  }
  return body + QStringLiteral(" bgcolor=\"#FFFFFF\" text=\"#000000\">");
}

QString TfrxHTMLExport::TPageWriter::WidthRow() const {
  QString row = QStringLiteral("<tr style=\"height: 1px\">");
  // A matrix with fewer than two x positions has no columns, and the row still gets one cell.
  if (M.Width() < 2) row += QStringLiteral("<td/>");
  for (int x = 0; x + 1 < M.Width(); ++x)
    row += QStringLiteral("<td width=\"%1\"/>").arg(frxRound(M.GetXPosById(x + 1) - M.GetXPosById(x)));
  return row + QStringLiteral("</tr>");
}

// Counter marks an object as written. The first grid cell it owns emits the td with colspan and
// rowspan, and its other cells return nothing. Objects must start the walk with Counter 0.
QString TfrxHTMLExport::TPageWriter::Cell(int Owner) {
  TfrxIEMObject* obj = M.GetObjectById(Owner);
  // Grid cells with no object become empty td elements.
  if (!obj) return QStringLiteral("<td/>");
  // Cells covered by an owner's span were written with it.
  if (obj->Counter != 0) return {};
  obj->Counter = 1;
  int x = 0, y = 0, dx = 1, dy = 1;
  M.GetObjectPos(Owner, x, y, dx, dy);
  QString cell = QStringLiteral("<td");
  if (dx >= 2) cell += QStringLiteral(" colspan=\"%1\"").arg(dx);
  if (dy >= 2) cell += QStringLiteral(" rowspan=\"%1\"").arg(dy);
  if (F.ExportStyles && obj->StyleIndex >= 0) cell += QStringLiteral(" class=\"s%1\"").arg(obj->StyleIndex);
  const QString text = obj->Memo.join(QStringLiteral("\r\n"));
  // Blank cells get a 1px font, so the cell's height comes from the row rather than from a text
  // line.
  if (text.trimmed().isEmpty()) cell += QStringLiteral(" style=\"font-size:1px\"");
  cell += QLatin1Char('>');
  const bool link = !obj->URL.isEmpty();
  if (link) cell += Link(obj->URL);
  cell += Content(*obj);
  if (link) cell += QStringLiteral("</a>");
  return cell + QStringLiteral("</td>");
}

QString TfrxHTMLExport::TPageWriter::Link(const QString& URL) const {
  QString href;
  // "@" marks a link to a report page: in Multipage mode the page's file, otherwise its anchor in
  // this document. "@3" gives "#PageN3" or the prefix plus "3.html".
  if (URL.startsWith(QLatin1Char('@'))) {
    const QString page = URL.mid(1);
    href = F.Multipage ? F.ReferencePrefix() + UrlOf(page) + QStringLiteral(".html")
                       : QStringLiteral("#PageN") + EscapeMarkup(page);
  } else {
    href = EscapeMarkup(URL);
  }
  QString a = QStringLiteral("<a href=\"%1\"").arg(href);
  // URLTarget is written after target= exactly as given, with no quotes added.
  if (!F.URLTarget.isEmpty()) a += QStringLiteral(" target=") + F.URLTarget;
  return a + QLatin1Char('>');
}

QString TfrxHTMLExport::TPageWriter::Content(const TfrxIEMObject& Obj) {
  // Text cells rejoin their lines with CR LF, which frxHtmlCellText turns into <br>.
  if (Obj.IsText) return frxHtmlCellText(Obj.Memo.join(QStringLiteral("\r\n")), Obj.HTMLTags);
  if (!F.ExportPictures || Obj.Image.isNull()) return {};
  // FPictureCount numbers pictures across the whole export, so names stay distinct across page
  // files.
  const QString ref = F.SavePicture(Obj.Image, QStringLiteral("img%1").arg(F.FPictureCount));
  ++F.FPictureCount;
  // The size attributes are the image's own pixel size.
  return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"\">")
      .arg(ref)
      .arg(Obj.Image.width())
      .arg(Obj.Image.height());
}

// --- TfrxHTMLExport ---

namespace {

void SetDefaults(TfrxHTMLExport& F) {
  // The head lines are settings that can be replaced. TPageWriter adds the title, the styles and
  // </head> after them.
  F.DefaultExt = QStringLiteral(".html");
  F.FilterDesc = QStringLiteral("Archivo HTML (*.html)|*.html");
  F.HTMLDocumentBegin = {QLatin1String(kDocType), QStringLiteral("<html><head>"), QLatin1String(kContentType),
                         GeneratorMeta()};
  F.HTMLDocumentEnd = {QStringLiteral("</body></html>")};
}

}  // namespace

TfrxHTMLExport::TfrxHTMLExport() { SetDefaults(*this); }

TfrxHTMLExport::~TfrxHTMLExport() = default;

namespace {

// A string list as one text property: its lines joined by CR LF.
template <QStringList TfrxHTMLExport::*Member>
TPropertyDecl LinesProperty(const char* Name) {
  // Reading joins the lines with CR LF. Writing splits with LinesOfText, so a value written with a
  // trailing line end reads back without it.
  return TProperty<TfrxHTMLExport>::Accessors(
      Name, [](const TfrxHTMLExport& F) { return (F.*Member).join(QStringLiteral("\r\n")); },
      [](TfrxHTMLExport& F, const QString& Text) { F.*Member = LinesOfText(Text); });
}

}  // namespace

// Each entry's Default is the value that is not stored. UseGif goes through SetUseGif, so loading
// it also clears UseJpeg.
const TClassInfo& TfrxHTMLExport::StaticClassInfo() {
  using P = TProperty<TfrxHTMLExport>;
  static const TClassInfo info{
      "TfrxHTMLExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("OpenAfterExport", &TfrxHTMLExport::OpenAfterExport).Default(0),
          P::Field("FixedWidth", &TfrxHTMLExport::FixedWidth).Default(1),
          P::Field("ExportPictures", &TfrxHTMLExport::ExportPictures).Default(1),
          P::Field("PicsInSameFolder", &TfrxHTMLExport::PicsInSameFolder).Default(0),
          P::Field("ExportStyles", &TfrxHTMLExport::ExportStyles).Default(1),
          P::Field("Navigator", &TfrxHTMLExport::Navigator).Default(0),
          P::Field("Multipage", &TfrxHTMLExport::Multipage).Default(0),
          P::Field("MozillaFrames", &TfrxHTMLExport::MozillaFrames).Default(0),
          P::Field("UseJpeg", &TfrxHTMLExport::UseJpeg).Default(1),
          P::Accessors("UseGif", &TfrxHTMLExport::UseGif, &TfrxHTMLExport::SetUseGif).Default(0),
          P::Field("AbsLinks", &TfrxHTMLExport::AbsLinks).Default(0),
          P::Field("Background", &TfrxHTMLExport::Background).Default(0),
          P::Field("Centered", &TfrxHTMLExport::Centered).Default(0),
          P::Field("EmptyLines", &TfrxHTMLExport::EmptyLines).Default(1),
          LinesProperty<&TfrxHTMLExport::HTMLDocumentBegin>("HTMLDocumentBegin"),
          LinesProperty<&TfrxHTMLExport::HTMLDocumentBody>("HTMLDocumentBody"),
          LinesProperty<&TfrxHTMLExport::HTMLDocumentEnd>("HTMLDocumentEnd"),
          P::Field("URLTarget", &TfrxHTMLExport::URLTarget),
          P::Field("Print", &TfrxHTMLExport::Print).Default(0),
      }};
  return info;
}

// Choosing GIF turns JPEG off, because SavePicture takes JPEG first when both are set.
void TfrxHTMLExport::SetUseGif(bool Value) {
  FUseGif = Value;
  if (Value) UseJpeg = false;
}

// Forced whenever SlaveExport is set: a single file with its pictures beside it, and no navigator,
// background or opening afterwards.
void TfrxHTMLExport::ApplySlaveSettings() {
  OpenAfterExport = false;
  ExportPictures = true;
  PicsInSameFolder = true;
  Navigator = false;
  Multipage = false;
  Background = false;
}

int TfrxHTMLExport::ShowModal() {
  // With a stream already set, 1 is returned without any dialog.
  if (Stream) return 1;
  if (SlaveExport) ApplySlaveSettings();
  return ShowFileDialog();
}

// --- names ---

QString TfrxHTMLExport::FolderOfMain() const { return QFileInfo(FileName).absolutePath(); }

// completeBaseName drops only the last suffix: "a.b.html" gives "a.b".
QString TfrxHTMLExport::BaseOfMain() const { return QFileInfo(FileName).completeBaseName(); }

// Either the folder "<base>.files/" beside the main file or, with PicsInSameFolder, the prefix
// "<base>." in the same folder. "/out/rep.html" gives "/out/rep.files/" or "/out/rep.".
QString TfrxHTMLExport::PicturesFolder() const {
  return FolderOfMain() + QLatin1Char('/') + BaseOfMain() +
         (PicsInSameFolder ? QStringLiteral(".") : QStringLiteral(".files/"));
}

// Precedence decides how pages refer to pictures and pages. PicsInSameFolder gives a prefix
// relative to the main file. Multipage pages and the navigator's main.html are written inside the
// folder and need none. AbsLinks gives the folder's full path.
QString TfrxHTMLExport::ReferencePrefix() const {
  if (PicsInSameFolder) return UrlOf(BaseOfMain() + QLatin1Char('.'));
  if (Multipage) return {};
  if (AbsLinks) return UrlOf(FolderOfMain() + QLatin1Char('/') + BaseOfMain() + QStringLiteral(".files/"));
  if (Navigator) return {};
  return UrlOf(BaseOfMain() + QStringLiteral(".files/"));
}

// The frame set is the main file beside the folder, so both of its frames refer through the
// folder's prefix.
QString TfrxHTMLExport::FramePrefix() const {
  return UrlOf(BaseOfMain() + (PicsInSameFolder ? QStringLiteral(".") : QStringLiteral(".files/")));
}

// The report's name comes first, else the base name of the report file. Backslashes become slashes
// first so QFileInfo splits such a path.
QString TfrxHTMLExport::ReportTitle() const {
  if (!Report) return {};
  if (!Report->ReportOptions.Name.isEmpty()) return Report->ReportOptions.Name;
  QString file = ReportFileName(*Report);
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(file).completeBaseName();
}

// --- the walk ---

bool TfrxHTMLExport::Start() {
  if (SlaveExport) ApplySlaveSettings();
  if (!OpenOutput()) return false;
  FPageCount = 0;
  FPictureCount = 0;
  FBackground = QImage();
  FMadeFolder = false;
  TfrxIEMatrixSettings settings;
  // Multipage exports never turn on the matrix's own progress display.
  settings.ShowProgress = Multipage ? false : ShowProgress;
  settings.Inaccuracy = kWysiwygInaccuracy;
  settings.RotatedAsImage = true;
  settings.FramesOptimization = true;
  settings.Background = Background;
  settings.EmptyLines = EmptyLines;
  // One file of every page reads its grid downwards once.
  settings.Stream = !Multipage;
  CreateMatrix(settings);
  // A stream takes one document and nothing beside it.
  if (Stream) {
    Multipage = false;
    ExportPictures = false;
    Navigator = false;
  }
  // Files lists the files written in this run, for Abandon.
  Files.clear();
  return true;
}

void TfrxHTMLExport::StartPage(TfrxComponent&, int) {
  // FPageCount numbers the page files from 1 and gives the navigator its page count. The
  // background is reset for each page.
  ++FPageCount;
  FBackground = QImage();
}

void TfrxHTMLExport::ExportObject(TfrxComponent& Obj) {
  TfrxView* view = ExportedView(Obj);
  if (!view) return;
  // Memos and lines always enter the matrix; other views enter only when pictures are exported.
  const bool text = dynamic_cast<TfrxCustomMemoView*>(view) || dynamic_cast<TfrxLineView*>(view);
  if (text || ExportPictures) FMatrix->AddObject(*view);
  // Only the page background view, with pictures and Background on, is also rendered into
  // FBackground, shifted so its top-left corner sits at the image origin.
  if (view->Name() != kPageBackgroundName || !ExportPictures || !Background) return;
  const int width = frxRound(view->Width()), height = frxRound(view->Height());
  if (width <= 0 || height <= 0) return;
  FBackground = frxRenderView(*view, width, height, -view->AbsLeft(), -view->AbsTop());
}

void TfrxHTMLExport::FinishPage(TfrxComponent& Page, int Index) {
  if (!Multipage) {
    // Whatever the page, its end is a page break of the document.
    if (!AddPageToMatrix(Page, Index))
      FMatrix->AddPage(TPrinterOrientation::poPortrait, 0, 0, 0, 0, 0, 0, false, Index);
    return;
  }
  // In Multipage mode each page file comes from a matrix that is cleared on every exit.
  TScopeExit clear([this] { FMatrix->Clear(); });
  // A page that failed half way is not written: the export is abandoned.
  if (std::uncaught_exceptions() > 0) return;
  Guarded([&] {
    FMatrix->Prepare();
    // No progress display is passed, so a page file cannot be cancelled while it is written.
    WriteFile(PicturesFolder() + QString::number(FPageCount) + QStringLiteral(".html"),
              [&](TLineSink& Sink) { TPageWriter(*this, Sink, nullptr).Write(); });
  });
}

void TfrxHTMLExport::Finish() {
  // The matrix is freed on every exit from Finish.
  TScopeExit freeMatrix([this] { FMatrix.reset(); });
  // With no matrix or a failed walk, whatever was written is removed.
  if (!FMatrix || ExportFailed()) {
    Abandon();
    return;
  }
  try {
    if (!Multipage) {
      // A progress window appears only for the single document. Its message is shown and events
      // are processed before Prepare runs.
      TfrxExportUserInterface* ui = ShowProgress ? frxExportUserInterface() : nullptr;
      const std::unique_ptr<TfrxProgressDisplay> progress = ui ? ui->StartProgress() : nullptr;
      if (progress) {
        progress->SetMessage(QStringLiteral("Espere por favor"));
        ui->ProcessMessages();
      }
      Guarded([&] {
        FMatrix->Prepare();
        // A cancel during Prepare is noticed only once Prepare has returned.
        if (progress && progress->Terminated()) throw TCancelled{};
        const auto page = [&](TLineSink& Sink) { TPageWriter(*this, Sink, progress.get()).Write(); };
        // With a navigator the document becomes main.html in the pictures folder, and the main
        // file later holds the frame set.
        if (Navigator)
          WriteFile(PicturesFolder() + QStringLiteral("main.html"), page);
        else
          WriteMain(page);
      });
    }
    // nav.html is written after all pages, so FPageCount is final.
    if (Navigator) {
      Guarded([&] {
        WriteFile(PicturesFolder() + QStringLiteral("nav.html"), [&](TLineSink& Sink) { WriteNavigator(Sink); });
      });
      Guarded([&] { WriteMain([&](TLineSink& Sink) { WriteFrameSet(Sink); }); });
    } else if (Multipage) {
      // The pages are the document: F itself is not written.
      DiscardMain();
    }
  } catch (const TCancelled&) {
    Abandon();
    return;
  } catch (...) {
    Abandon();
    throw;
  }
  // The first page file is opened for Multipage without a navigator, otherwise the main file, and
  // only if it exists.
  const QString opened = Multipage && !Navigator ? PicturesFolder() + QStringLiteral("1.html") : FileName;
  OpenWrittenFile(OpenAfterExport && QFileInfo::exists(opened), opened);
}

// --- files ---

void TfrxHTMLExport::Guarded(const std::function<void()>& Write) {
  // Exception errors go to ReportError. When it returns, the error is dropped and Finish goes on
  // with its next step. If it raises an Exception, the original error is rethrown instead. Other
  // types, TCancelled included, pass straight through.
  try {
    Write();
  } catch (const Exception& Error) {
    const std::exception_ptr original = std::current_exception();
    try {
      ReportError(Error);
    } catch (const Exception&) {
      // The walk reports what is raised: the failure as it came, once.
      std::rethrow_exception(original);
    }
  }
}

namespace {

// Makes the folder a file goes into; true when it had to be made.
bool MakeFolderFor(const QString& File) {
  // Returns true only when the folder was missing and mkpath made it. FMadeFolder relies on that
  // so Abandon removes only a folder this export created.
  const QString folder = QFileInfo(File).absolutePath();
  if (QFileInfo(folder).isDir()) return false;
  if (!QDir().mkpath(folder)) throw EStreamError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
  return true;
}

}  // namespace

void TfrxHTMLExport::WriteFile(const QString& Name, const std::function<void(TLineSink&)>& Writer) {
  if (MakeFolderFor(Name)) FMadeFolder = true;
  // QSaveFile replaces Name only on commit, so a write that throws leaves no partial file under
  // that name.
  QSaveFile file(Name);
  if (!file.open(QIODevice::WriteOnly))
    throw EStreamError(QStringLiteral("Cannot create file \"%1\": %2").arg(Name, file.errorString()));
  TLineSink sink(file, Name);
  Writer(sink);
  sink.Flush();
  if (!file.commit()) throw EStreamError(QStringLiteral("Cannot write file \"%1\": %2").arg(Name, file.errorString()));
  // Recorded only after commit, for removal by Abandon.
  Files << Name;
}

void TfrxHTMLExport::WriteMain(const std::function<void(TLineSink&)>& Writer) {
  try {
    // The main file goes through the filter's output. Any failure discards it before rethrowing.
    TLineSink sink(Output(), FileName);
    Writer(sink);
    sink.Flush();
    CloseOutput();
  } catch (...) {
    DiscardMain();
    throw;
  }
  // The main file is listed first when it is a file; a stream is never listed.
  if (!Stream) Files.prepend(FileName);
}

void TfrxHTMLExport::DiscardMain() {
  // The filter base discards the output of a failed export.
  const bool failed = ExportFailed();
  // ExportFailed is set only around CloseOutput, then restored, so the caller's failed state is
  // unchanged.
  SetExportFailed(true);
  CloseOutput();
  SetExportFailed(failed);
}

QString TfrxHTMLExport::SavePicture(const QImage& Image, const QString& Name) {
  QString file = Name;
  QByteArray data;
  // JPEG is tried first, then GIF, then BMP, and the extension matches the encoder.
  if (UseJpeg) {
    file += QStringLiteral(".jpg");
    data = EncodeJpeg(Image, kJpegQuality);
  } else if (FUseGif) {
    file += QStringLiteral(".gif");
    data = frxWriteGif(Image);
  } else {
    file += QStringLiteral(".bmp");
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&buffer, "BMP")) throw Exception(QStringLiteral("Cannot encode the picture %1").arg(file));
  }
  WriteFile(PicturesFolder() + file, [&](TLineSink& Sink) { Sink.Write(data); });
  // The reference is the prefix plus the percent-encoded file name, as the page uses it.
  return ReferencePrefix() + UrlOf(file);
}

void TfrxHTMLExport::Abandon() {
  // The main output is discarded first. Files holds the main file only after WriteMain succeeded.
  DiscardMain();
  for (const QString& file : std::as_const(Files)) QFile::remove(file);
  Files.clear();
  // Only an emptied folder goes; rmdir leaves one with other files.
  if (FMadeFolder && !PicsInSameFolder) QDir().rmdir(PicturesFolder());
  FMadeFolder = false;
}

// --- navigator and frame set ---

void TfrxHTMLExport::WriteNavigator(TLineSink& S) {
  // The navigator script moves between numbered page files or main.html anchors, using the page
  // count and report name written into it. frCurPage lives in the frame set's document and both
  // frames share it.
  const QString repName = Report ? EncodedReportName(QFileInfo(ReportFileName(*Report)).fileName()) : QString();
  // The prefix applies only when pages share the main file's folder; otherwise they sit beside
  // nav.html.
  const QString prefix = PicsInSameFolder ? UrlOf(BaseOfMain() + QLatin1Char('.')) : QString();
  S.Line(kDocType);
  S.Line("<html><head>");
  S.Line(kContentType);
  S.Line(GeneratorMeta());
  S.Line("<style type=\"text/css\"><!--");
  S.Line("body {font-family: Tahoma; font-size: 8px; font-weight: bold; text-align: center}");
  S.Line(".nav {font-family: Tahoma; font-size: 9pt; font-weight: bold; color: #283e66; text-decoration: none}");
  S.Line("--></style>");
  S.Line(QLatin1String(kScript) + QStringLiteral("<!--"));
  S.Line(QStringLiteral("var frPgCnt = %1;").arg(FPageCount));
  // repName holds only letters, digits and % escapes, so it goes into the script string without
  // escaping.
  S.Line(QStringLiteral("var frRepName = \"%1\";").arg(repName));
  S.Line(QStringLiteral("var frMultipage = \"%1\";").arg(Multipage ? 1 : 0));
  S.Line(QStringLiteral("var frPrefix = \"%1\";").arg(prefix));
  S.Line("function DoPage(PgN) {");
  S.Line("  PgN = parseInt(PgN, 10);");
  S.Line("  if ((PgN >= 1) && (PgN <= frPgCnt) && (PgN != parent.frCurPage)) {");
  S.Line("    if (frMultipage == \"1\") parent.mainFrame.location = frPrefix + PgN + \".html\";");
  S.Line("    else parent.mainFrame.location = frPrefix + \"main.html#PageN\" + PgN;");
  S.Line("    UpdateNav(PgN);");
  S.Line("  } else document.PgForm.PgEdit.value = parent.frCurPage;");
  S.Line("}");
  S.Line("function UpdateNav(PgN) {");
  S.Line("  parent.frCurPage = PgN;");
  S.Line("  document.PgForm.PgEdit.value = PgN;");
  S.Line("  document.PgForm.bFirst.disabled = document.PgForm.bPrev.disabled = (PgN == 1);");
  S.Line("  document.PgForm.bNext.disabled = document.PgForm.bLast.disabled = (PgN == frPgCnt);");
  S.Line("}");
  S.Line("function RefreshRep() {");
  S.Line("  parent.location = \"result?report=\" + frRepName + \"&multipage=\" + frMultipage;");
  S.Line("}");
  S.Line("function PrintRep() {");
  S.Line("  parent.mainFrame.focus(); parent.mainFrame.print();");
  S.Line("}");
  S.Line("--></script></head>");
  S.Line("<body bgcolor=\"#DDDDDD\" topmargin=\"4\" onload=\"UpdateNav(parent.frCurPage)\">");
  S.Line("<form name=\"PgForm\" action=\"\" onsubmit=\"DoPage(document.PgForm.PgEdit.value); return false;\">");
  S.Line("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
  S.Line("<td align=\"left\" nowrap>");
  S.Line("<input type=\"button\" class=\"nav\" name=\"bFirst\" value=\"Primera\" onclick=\"DoPage(1)\">");
  S.Line(
      "<input type=\"button\" class=\"nav\" name=\"bPrev\" value=\"Anterior\" "
      "onclick=\"DoPage(parent.frCurPage - 1)\">");
  S.Line("<input type=\"text\" class=\"nav\" name=\"PgEdit\" size=\"4\">");
  S.Line(
      "<input type=\"button\" class=\"nav\" name=\"bNext\" value=\"Siguiente\" "
      "onclick=\"DoPage(parent.frCurPage + 1)\">");
  S.Line("<input type=\"button\" class=\"nav\" name=\"bLast\" value=\"Ultima\" onclick=\"DoPage(frPgCnt)\">");
  S.Line("</td>");
  S.Line(QStringLiteral("<td align=\"right\" class=\"nav\" nowrap>Total páginas: %1</td>").arg(FPageCount));
  S.Line("</tr></table></form>");
  S.Line("</body></html>");
}

void TfrxHTMLExport::WriteFrameSet(TLineSink& S) {
  // Two frames: a 32-pixel navigator row, and a main frame that opens page 1 or main.html.
  // frCurPage starts at 1 here.
  const QString prefix = FramePrefix();
  S.Line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" \"http://www.w3.org/TR/html4/frameset.dtd\">");
  S.Line("<html><head>");
  S.Line(QStringLiteral("<title>") + EscapeMarkup(ReportTitle()) + QStringLiteral("</title>"));
  S.Line(kContentType);
  S.Line(QLatin1String(kScript) + QStringLiteral(" var frCurPage = 1;</script></head>"));
  S.Line("<frameset rows=\"32,*\" cols=\"*\">");
  S.Line(QStringLiteral("<frame name=\"topFrame\" src=\"%1nav.html\" noresize scrolling=\"no\">").arg(prefix));
  S.Line(QStringLiteral("<frame name=\"mainFrame\" src=\"%1%2\">")
             .arg(prefix, Multipage ? QStringLiteral("1.html") : QStringLiteral("main.html")));
  S.Line("</frameset>");
  S.Line("</html>");
}
