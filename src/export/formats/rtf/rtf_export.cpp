/*
 * Exports a report to RTF as tables. The filter feeds each page's objects into a layout matrix,
 * and Finish has TDocumentWriter turn the prepared matrix into table rows with one cell per
 * object; an object taller than one row continues as vertically merged cells. The filter's font
 * and colour tables are shared state: PrePass fills them from every object before Tables writes
 * them, so each \f and \cf in the rows has an entry. All output passes through Put, which encodes
 * non-ASCII runs with the code page and buffers up to 64 KiB before Flush.
 */
#include "export/formats/rtf/rtf_export.h"

#include <QBuffer>
#include <QDateTime>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "export/core/export_ui.h"
#include "export/layout/emf_image.h"
#include "export/layout/ie_matrix.h"
#include "objects/bands.h"
#include "objects/html_tags.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "platform/scope_exit.h"
#include "storage/code_page.h"
#include "storage/gml_rtf.h"
#include "storage/report.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxHeaderFooterMode>() {
  static const TEnumInfo info{{"hfText", "hfPrint", "hfNone"}};
  return info;
}

namespace {

// Report pixels to twips: cell edges, indents and gaps; page sizes; row
// heights (the last page's rows a little lower, so that its rows do not
// spill onto a further page); border widths. Millimetres to twips for
// margins, pixels to the picture-size unit.
constexpr double kCellTwips = 15.05;
constexpr double kPageTwips = 15.02;
constexpr double kRowTwips = 15;
// A 20-pixel row is 300 twips on other pages and 290 on the last page.
constexpr double kLastPageRowTwips = 14.5;
constexpr double kBorderTwips = 20;
// A 10 mm margin is 564.8 twips, written as 565.
constexpr double kMarginTwips = 56.48;
constexpr double kPictureUnits = 25.3;

// Bytes of picture data per line of hexadecimal text.
constexpr qsizetype kHexBytesPerLine = 64;

// In the text, the doubled backslash stays a literal backslash in RTF, so a reader shows \pard
// instead of taking it as a control word.
const char* const kNoPardMessage = "RTF text in a memo does not contain \\\\pard tags";

QString Num(qint64 Value) { return QString::number(Value); }

// Little-endian hexadecimal of a 16-bit or 32-bit value.
QString Hex16(quint32 Value) {
  const quint16 v = quint16(Value);
  return QStringLiteral("%1%2").arg(v & 0xFF, 2, 16, QLatin1Char('0')).arg(v >> 8, 2, 16, QLatin1Char('0'));
}
QString Hex32(quint32 Value) { return Hex16(Value & 0xFFFF) + Hex16(Value >> 16); }

// Compares only the low 24 bits (for a non-negative value), so 0xFFFFFF and 0x1FFFFFFF both match,
// and cells with such a colour get no background pattern.
bool IsWhiteOrNone(TColor Color) { return Color % 0x1000000 == 0xFFFFFF; }

}  // namespace

// Writes the document of one export from the prepared matrix.
class TfrxRTFExport::TDocumentWriter {
 public:
  // FUI stays null unless the filter shows progress, and every use of FUI or FProgress is guarded.
  TDocumentWriter(TfrxRTFExport& Filter, TfrxIEMatrix& Matrix)
      : F(Filter), M(Matrix), FUI(Filter.ShowProgress ? frxExportUserInterface() : nullptr) {}

  void Write();

 private:
  enum class TPass { Header, Footer, Body };

  void PrePass();
  void Tables();
  void Info();
  void Section(int Page);
  void Rows(TPass Pass);
  // Writes row j; false when the user cancelled.
  bool Row(TPass Pass, int j);
  QString Borders(const TfrxIEMStyle& S);
  QString TextCell(const TfrxIEMObject& Obj, int RowHeight);
  QString PictureCell(const TfrxIEMObject& Obj);
  // The text of an object with markup: bold, italic, underline and colour
  // changes as control words, characters encoded. Collect only registers
  // the colours.
  QString MarkupText(const TfrxIEMObject& Obj, bool Collect);
  // ColorIndex of the colour's entry, remembered per colour: nearly every
  // cell asks for a few colours.
  int ColorIndexOf(TColor Color);
  static QString HexLines(const QByteArray& Data);

  void Line(const QString& Text) { Put(Text + QStringLiteral("\r\n")); }
  void Put(const QString& Text);
  void Flush();

  TfrxRTFExport& F;
  TfrxIEMatrix& M;
  TfrxExportUserInterface* FUI;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  double FFactor = kRowTwips;
  int FPage = 0;
  TfrxHTMLTagsList FTags;
  std::unordered_map<TColor, int> FColorNumbers;
  std::string FBuffer;
};

void TfrxRTFExport::TDocumentWriter::Write() {
  // PrePass must run before Tables, because it registers the fonts and colours that the tables
  // list and the rows refer to.
  PrePass();
  Line(QStringLiteral("{\\rtf1\\ansi"));
  Tables();
  Info();
  if (FUI) {
    FProgress = FUI->StartProgress();
    if (FProgress) FProgress->SetMessage(QStringLiteral("Espere por favor"));
  }
  Section(0);
  FFactor = kRowTwips;
  // Header and footer rows get RTF header and footer groups only in hfPrint mode. In hfText they
  // come out as body rows, and in hfNone not at all.
  if (F.HeaderFooterMode == hfPrint) {
    Line(QStringLiteral("{\\header "));
    Rows(TPass::Header);
    Line(QStringLiteral("}"));
    Line(QStringLiteral("{\\footer "));
    Rows(TPass::Footer);
    Line(QStringLiteral("}"));
  }
  Rows(TPass::Body);
  Line(QStringLiteral("}"));
  // Put flushes only once 64 KiB have built up, so the remainder is written here.
  Flush();
  FProgress.reset();
}

void TfrxRTFExport::TDocumentWriter::PrePass() {
  for (int i = 0; i < M.GetObjectsCount(); ++i) {
    TfrxIEMObject& obj = *M.GetObjectById(i);
    // -1 marks an object whose cell is not yet written; Row compares Counter with the row number
    // to tell an object's first row from a continued one.
    obj.Counter = -1;
    const TfrxIEMStyle* s = obj.Style;
    if (s) {
      ColorIndexOf(s->Color);
      ColorIndexOf(s->FrameColor);
    }
    if (obj.IsRichText) {
      // Rich text is merged into the filter's tables once, here. The merged text replaces the memo
      // as a single string, which TextCell writes unchanged.
      obj.Memo = QStringList{F.MergedRichText(obj.Memo.join(QStringLiteral("\r\n")))};
    } else if (obj.IsText && s) {
      ColorIndexOf(s->Font.Color);
      F.FontIndex(s->Font.Name, s->Charset);
      // The colours of marked-up characters are numbered before the table
      // is written, so that every "\cf" of the rows has its entry.
      if (obj.HTMLTags) MarkupText(obj, true);
    }
  }
}

void TfrxRTFExport::TDocumentWriter::Tables() {
  // Lines of at most 254 characters, entries never split.
  const auto table = [this](const QString& Head, const QStringList& Entries) {
    QString text = Head;
    for (const QString& entry : Entries) {
      // An entry longer than the room left starts a new line, but a single entry over 254
      // characters still makes a longer line.
      if (text.size() + entry.size() > 254) {
        Line(text);
        text = entry;
      } else {
        text += entry;
      }
    }
    Line(text + QLatin1Char('}'));
  };
  QStringList fonts;
  for (qsizetype i = 0; i < F.FFonts.size(); ++i)
    fonts << QStringLiteral("{\\f%1\\fcharset%2 %3}").arg(i).arg(F.FCharsets[size_t(i)]).arg(F.FFonts[i]);
  table(QStringLiteral("{\\fonttbl"), fonts);
  // The ";" after \colortbl is the table's empty first entry, which is why ColorIndex numbers
  // start at 1.
  table(QStringLiteral("{\\colortbl;"), F.FColors);
}

void TfrxRTFExport::TDocumentWriter::Info() {
  const QString title = F.Report ? F.Report->ReportOptions.Name : QString();
  const QDateTime now = QDateTime::currentDateTime();
  // In the date format the quoted parts are literal, so the control words pass through and only
  // the date and time fields are replaced. The title and creator are escaped and encoded like cell
  // text.
  Line(QStringLiteral("{\\info{\\title ") + EncodeChars(EscapeRTF(title)) + QStringLiteral("}{\\author ") +
       EncodeChars(EscapeRTF(F.Creator)) + QStringLiteral("}{\\creatim") +
       now.toString(QStringLiteral("'\\yr'yyyy'\\mo'MM'\\dy'dd'\\hr'hh'\\min'mm")) + QStringLiteral("}}"));
}

void TfrxRTFExport::TDocumentWriter::Section(int Page) {
  // Page sizes go from pixels at 15.02 twips each (a 794-pixel width gives 11926), and margins go
  // from millimetres at 56.48 twips each.
  Line(QStringLiteral("\\pgwsxn%1\\pghsxn%2\\marglsxn%3\\margrsxn%4\\margtsxn%5\\margbsxn%6")
           .arg(frxRound(M.GetPageWidth(Page) * kPageTwips))
           .arg(frxRound(M.GetPageHeight(Page) * kPageTwips))
           .arg(frxRound(M.GetPageLMargin(Page) * kMarginTwips))
           .arg(frxRound(M.GetPageRMargin(Page) * kMarginTwips))
           .arg(frxRound(M.GetPageTMargin(Page) * kMarginTwips))
           .arg(frxRound(M.GetPageBMargin(Page) * kMarginTwips)));
  if (M.GetPageOrientation(Page) == TPrinterOrientation::poLandscape) Line(QStringLiteral("\\lndscpsxn"));
}

void TfrxRTFExport::TDocumentWriter::Rows(TPass Pass) {
  // A one-page report uses the last-page row factor from its first row on.
  if (M.GetPagesCount() == 1) FFactor = kLastPageRowTwips;
  // Row j's height is the gap between Y positions j and j+1, so the last position only closes the
  // final row.
  for (int j = 0; j + 1 < M.Height(); ++j)
    if (!Row(Pass, j)) break;
}

bool TfrxRTFExport::TDocumentWriter::Row(TPass Pass, int j) {
  // Events are processed every 64 rows, so a cancel in the progress display can be seen.
  if (FUI && j % 64 == 0) FUI->ProcessMessages();
  // The rows so far make the document; the user asked for no more.
  if (FProgress && FProgress->Terminated()) return false;
  // In the body, the first row at or below the current page's break ends the section and writes no
  // cells. The next page gets its own section sizes, and the last page gets the lower row factor.
  if (Pass == TPass::Body && F.ExportPageBreaks && FPage < M.GetPagesCount() &&
      M.GetYPosById(j) >= M.GetPageBreak(FPage)) {
    // This row is the gap between two pages' contents.
    Line(QStringLiteral("\\pard\\sect"));
    ++FPage;
    if (FPage < M.GetPagesCount()) Section(FPage);
    if (FPage == M.GetPagesCount() - 1) FFactor = kLastPageRowTwips;
    return true;
  }
  // The row height in twips: a 20-pixel gap gives 300, or 290 on the last page.
  const int h = frxRound((M.GetYPosById(j + 1) - M.GetYPosById(j)) * FFactor);
  // A positive \trrh is a minimum height the row can grow past, and a negative one fixes the
  // height.
  QString definition =
      (F.AutoSize ? QStringLiteral("\\trrh") : QStringLiteral("\\trrh-")) + Num(h) + QStringLiteral("\\trgaph15");
  // The table's left edge in pixels is the first column plus the left margin turned from
  // millimetres into pixels: 10 mm gives 564.8 / 15.05 = 37.5, rounded to 38.
  const double left = frxRound(M.GetXPosById(0)) + frxRound(M.GetPageLMargin(FPage) * kMarginTwips / kCellTwips);
  QString content;
  for (int x = 1; x + 1 < M.Width(); ++x) {
    const int owner = M.GetCell(x, j);
    TfrxIEMObject* obj = M.GetObjectById(owner);
    // Matrix cells with no object, or with an object that has no style, give no table cell.
    if (!obj || !obj->Style) continue;
    // Header objects take part only in the header pass, and footer objects only in the footer
    // pass. The body takes every other object, or every object at all in hfText mode.
    const bool takesPart = Pass == TPass::Header   ? obj->Header
                           : Pass == TPass::Footer ? obj->Footer
                                                   : (!obj->Header && !obj->Footer) || F.HeaderFooterMode == hfText;
    if (!takesPart) continue;
    int ox = 0, oy = 0, dx = 1, dy = 1;
    M.GetObjectPos(owner, ox, oy, dx, dy);
    const TfrxIEMStyle& s = *obj->Style;
    // Each cell's right edge is in twips from the table's left edge, taken from the object's right
    // side.
    const auto cellx = [&] {
      return QStringLiteral("\\cellx") + Num(frxRound((obj->Left + obj->Width - left) * kCellTwips));
    };
    // An object's first matrix cell in its first row writes the full cell and stores the row in
    // Counter. The Counter test then skips the object's further cells in that row. Each later row
    // the object spans gives one merged continuation cell, so an object 3 columns wide and 2 rows
    // high gives a \clvmgf cell in row j and a \clvmrg cell in row j+1.
    if (obj->Counter == -1) {
      if (dy > 1) definition += QStringLiteral("\\clvmgf");
      if (!IsWhiteOrNone(s.Color)) definition += QStringLiteral("\\clcbpat") + Num(ColorIndexOf(s.Color));
      definition += s.VAlign == TfrxVAlign::vaTop      ? QStringLiteral("\\clvertalt")
                    : s.VAlign == TfrxVAlign::vaBottom ? QStringLiteral("\\clvertalb")
                                                       : QStringLiteral("\\clvertalc");
      definition += Borders(s) + QStringLiteral("\\cltxlrtb") + cellx();
      content += obj->IsText ? TextCell(*obj, h) : PictureCell(*obj);
      obj->Counter = j + 1;
    } else if (obj->Counter != j + 1 && dy > 1) {
      definition += QStringLiteral("\\clvmrg") + Borders(s) + QStringLiteral("\\cltxlrtb") + cellx();
      // The empty continuation cell's font size follows the row: h/15 half-points, at most 20, so
      // a 300-twip row gives 10 pt.
      content += QStringLiteral("{\\fs") + Num(std::min(h / 15, 20)) + QStringLiteral("\\cell}");
      obj->Counter = j + 1;
    }
  }
  // A row with no cells for this pass writes nothing.
  if (content.isEmpty()) return true;
  // The row definition goes before the cells, and again inside the group that holds \row, which
  // closes the table row.
  Line(QStringLiteral("\\trowd") + definition + QStringLiteral("\\pard\\intbl"));
  Put(content);
  if (!content.endsWith(QLatin1String("\r\n"))) Put(QStringLiteral("\r\n"));
  Line(QStringLiteral("\\pard\\intbl{\\trowd") + definition + QStringLiteral("\\row}"));
  return true;
}

QString TfrxRTFExport::TDocumentWriter::Borders(const TfrxIEMStyle& S) {
  // An object with no frame sides gets no border control words.
  if (S.FrameTyp == 0) return {};
  // The frame width in pixels is multiplied by 20, so a 1-pixel frame gives \brdrw20. Every style
  // other than solid and double comes out as small dashes.
  const QString w = QStringLiteral("\\brdrs\\brdrw") + Num(frxRound(S.FrameWidth * kBorderTwips));
  const QString c = QStringLiteral("\\brdrcf") + Num(ColorIndexOf(S.FrameColor));
  const QString st = S.FrameStyle == TfrxFrameStyle::fsSolid    ? QString()
                     : S.FrameStyle == TfrxFrameStyle::fsDouble ? QStringLiteral("\\brdrdb")
                                                                : QStringLiteral("\\brdrdashsm");
  QString out;
  // Writes one border group per frame side set in FrameTyp, each with the same width, colour and
  // style.
  for (const auto& [side, word] : {std::pair{ftTop, "\\clbrdrt"}, std::pair{ftLeft, "\\clbrdrl"},
                                   std::pair{ftBottom, "\\clbrdrb"}, std::pair{ftRight, "\\clbrdrr"}})
    if (S.FrameTyp & side) out += QLatin1String(word) + w + c + st;
  return out;
}

QString TfrxRTFExport::TDocumentWriter::TextCell(const TfrxIEMObject& Obj, int RowHeight) {
  const TfrxIEMStyle& s = *Obj.Style;
  const QString text = Obj.Memo.join(QStringLiteral("\r\n"));
  // Font size is in half-points, 2 per point, so 10 pt gives \fs20. An empty cell takes the
  // row-scaled size of a continuation cell instead.
  QString f = QStringLiteral("\\f") + Num(F.FontIndex(s.Font.Name, s.Charset)) + QStringLiteral("\\fs") +
              Num(text.isEmpty() ? std::min(RowHeight / 15, 20) : s.Font.Size() * 2);
  if (s.Font.Style & fsItalic) f += QStringLiteral("\\i");
  if (s.Font.Style & fsBold) f += QStringLiteral("\\b");
  if (s.Font.Style & fsUnderline) f += QStringLiteral("\\ul");
  f += QStringLiteral("\\cf") + Num(ColorIndexOf(s.Font.Color));

  // Rich text is already RTF. Marked-up text gets control words per character. Plain text loses
  // one final line break, then is escaped and encoded.
  const QString t = Obj.IsRichText ? text
                    : Obj.HTMLTags ? MarkupText(Obj, false)
                                   : EncodeChars(EscapeRTF(StripFinalBreak(text)));
  QString g;
  // Paragraph spacing is written only for non-rich text that has visible characters.
  if (!Obj.IsRichText && !t.trimmed().isEmpty()) {
    // Character spacing is in twips: 2 pixels give \expndtw30 and \expnd6.
    const int k = frxRound(s.CharSpacing * 15);
    // The space before a paragraph is the amount by which GapY plus LineSpacing exceeds 1 pixel,
    // turned into twips, or 0 when it does not exceed 1.
    const double m = s.GapY + s.LineSpacing - 1;
    // Exact line spacing (a negative \sl) is the font height in pixels plus LineSpacing, in twips,
    // less 2%. For 10 pt with LineSpacing 2 that is (13.33 + 2) * 15 * 0.98 = 225.
    g = QStringLiteral("\\sb") + Num(m > 0 ? frxRound(m * FFactor) : 0) + QStringLiteral("\\li") +
        Num(frxRound(s.GapX / 2 * kCellTwips)) + QStringLiteral("\\fi") + Num(frxRound(s.ParagraphGap * kCellTwips)) +
        QStringLiteral("\\expnd") + Num(k / 5) + QStringLiteral("\\expndtw") + Num(k) + QStringLiteral("\\sl-") +
        Num(frxRound((s.Font.Size() * 96.0 / 72 + s.LineSpacing) * FFactor * 0.98)) + QStringLiteral("\\slmult0");
    if (s.WordBreak) g += QStringLiteral("\\hyphauto1\\hyphcaps1");
  }
  const QString align = s.HAlign == TfrxHAlign::haRight    ? QStringLiteral("\\qr")
                        : s.HAlign == TfrxHAlign::haCenter ? QStringLiteral("\\qc")
                        : s.HAlign == TfrxHAlign::haBlock  ? QStringLiteral("\\qj")
                                                           : QStringLiteral("\\ql");
  QString content = align + QLatin1Char('{') + f + g + QLatin1Char(' ') + t + QStringLiteral("\\cell}");
  // A paragraph end just before the cell end would add an empty paragraph.
  static const QString parCell = QStringLiteral("\\par\r\n\\cell");
  while (content.contains(parCell)) content.replace(parCell, QStringLiteral("\\cell"));
  return content;
}

// One routine serves both PrePass, which only registers colours, and TextCell, which writes the
// text. FTags is reset before the first line, so every call starts from the style's defaults.
QString TfrxRTFExport::TDocumentWriter::MarkupText(const TfrxIEMObject& Obj, bool Collect) {
  const TfrxIEMStyle& s = *Obj.Style;
  const QString escaped = EscapeRTF(StripFinalBreak(Obj.Memo.join(QStringLiteral("\r\n"))));
  FTags.Clear();
  FTags.AllowTags = true;
  FTags.SetDefaults(s.Font.Color, s.Font.Size(), s.Font.Style);
  QString out;
  int bold = 0, italic = 0, underline = 0;
  TColor color = s.Color;
  // Each style word is written once as it turns on and once with 0 as it turns off, so bold over
  // three characters gives one \b and one \b0.
  const auto toggle = [&](bool On, int& Counter, const char* Word) {
    if (On && Counter == 0) {
      out += QLatin1Char('\\') + QLatin1String(Word) + QLatin1Char(' ');
      Counter = 1;
    } else if (!On && Counter > 0) {
      out += QLatin1Char('\\') + QLatin1String(Word) + QStringLiteral("0 ");
      --Counter;
    }
  };
  const QStringList lines = escaped.split(QStringLiteral("\r\n"));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n > 0) out += QStringLiteral("\r\n");
    QString line = lines[n];
    FTags.ExpandHTMLTags(line);
    const TfrxHTMLTags tags = FTags.Pending();
    // Characters and tags are paired by position, up to the shorter of the two lists.
    const qsizetype count = std::min<qsizetype>(qsizetype(tags.size()), line.size());
    for (qsizetype i = 0; i < count; ++i) {
      const TfrxHTMLTag& tag = tags[size_t(i)];
      if (Collect) {
        ColorIndexOf(tag.Color);
        continue;
      }
      toggle(tag.Style & fsBold, bold, "b");
      toggle(tag.Style & fsItalic, italic, "i");
      toggle(tag.Style & fsUnderline, underline, "ul");
      // A colour word is written only where the colour differs from the last one written, starting
      // from the style's Color.
      if (tag.Color != color) {
        out += QStringLiteral("\\cf") + Num(ColorIndexOf(tag.Color)) + QLatin1Char(' ');
        color = tag.Color;
      }
      out += EncodeChars(line.mid(i, 1));
    }
  }
  // \plain resets whatever character formatting the toggles and colour words left in effect.
  return Collect ? QString() : out + QStringLiteral("\\plain");
}

QString TfrxRTFExport::TDocumentWriter::PictureCell(const TfrxIEMObject& Obj) {
  // Returns no text when pictures are off or the image has no pixels.
  if (!F.ExportPictures || Obj.Image.isNull() || Obj.Image.width() < 1 || Obj.Image.height() < 1) return {};
  const int w = frxRound(Obj.Width), h = frxRound(Obj.Height);
  // The picture size comes from the object's rounded size, so 100 pixels give 2530 units.
  const QString size = QStringLiteral("\\picw") + Num(frxRound(w * kPictureUnits)) + QStringLiteral("\\pich") +
                       Num(frxRound(h * kPictureUnits));
  if (F.ExportEMF)
    return QStringLiteral("{\\sb0\\li0\\sl0\\slmult0 {\\pict") + size +
           QStringLiteral("\\picscalex98\\picscaley98\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\emfblip\r\n") +
           HexLines(frxImageAsEmf(Obj.Image)) + QStringLiteral("}\\cell}\r\n");

  // The bitmap as a device-independent bitmap stretched by a Windows
  // metafile of seven records.
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  // The image is saved as a 24-bit BMP. A failed save, or a result shorter than the 14-byte file
  // header, stops the export with an exception.
  if (!Obj.Image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP") || bmp.size() < 14)
    throw Exception(QStringLiteral("The picture of %1 could not be written").arg(Obj.Name));
  const auto byteAt = [&](int i) { return quint32(quint8(bmp[i])); };
  // Bytes 2 to 5 of a BMP file hold its size, low byte first. Halved, that size gives the number
  // of 16-bit words from which the metafile's size fields are made.
  const quint32 fileSize = byteAt(2) | byteAt(3) << 8 | byteAt(4) << 16 | byteAt(5) << 24;
  const quint32 record = fileSize / 2 + 7;
  const quint32 bw = quint32(Obj.Image.width()), bh = quint32(Obj.Image.height());
  QString out =
      QStringLiteral("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8") + size + QStringLiteral("\\picbmp\\picbpp4\r\n");
  out += QStringLiteral("010009000003") + Hex32(fileSize / 2 + 43) + QStringLiteral("0000") + Hex32(record) +
         QStringLiteral("0000050000000b0200000000050000000c02") + Hex16(bh) + Hex16(bw) +
         QStringLiteral("05000000090200000000050000000102ffffff000400000007010300") + Hex32(record) +
         QStringLiteral("430f2000cc000000") + Hex16(bh) + Hex16(bw) + QStringLiteral("00000000") + Hex16(bh) +
         Hex16(bw) + QStringLiteral("00000000\r\n");
  // The BMP data follows without its 14-byte file header.
  out += HexLines(bmp.mid(14));
  out += QStringLiteral("030000000000}\\cell}\r\n");
  return out;
}

QString TfrxRTFExport::TDocumentWriter::HexLines(const QByteArray& Data) {
  QString out;
  // The reserve allows two hex characters per byte plus a CRLF for every 64 bytes.
  out.reserve(Data.size() * 2 + Data.size() / kHexBytesPerLine * 2 + 2);
  // Each line holds 64 bytes as 128 uppercase hex characters, and the last line may be shorter.
  for (qsizetype at = 0; at < Data.size(); at += kHexBytesPerLine)
    out += QString::fromLatin1(Data.mid(at, kHexBytesPerLine).toHex().toUpper()) + QStringLiteral("\r\n");
  return out;
}

int TfrxRTFExport::TDocumentWriter::ColorIndexOf(TColor Color) {
  // Different TColor values with the same RGB still share one table entry, because ColorIndex
  // finds entries by their text.
  const auto found = FColorNumbers.find(Color);
  if (found != FColorNumbers.end()) return found->second;
  const int number = F.ColorIndex(ColorEntry(Color));
  FColorNumbers.emplace(Color, number);
  return number;
}

void TfrxRTFExport::TDocumentWriter::Put(const QString& Text) {
  // Nearly everything written is ASCII, which the code page keeps.
  const QChar* const end = Text.constEnd();
  for (const QChar* c = Text.constBegin(); c != end;) {
    // ASCII characters go straight into the buffer, while each run of other characters is encoded
    // by the code page as one string.
    if (c->unicode() < 0x80) {
      FBuffer += char(c->unicode());
      ++c;
      continue;
    }
    const QChar* run = c;
    while (c != end && c->unicode() >= 0x80) ++c;
    FBuffer += EncodeCodePage(QString(run, c - run));
  }
  // Flushes once the buffer reaches 64 KiB.
  if (FBuffer.size() >= 1 << 16) Flush();
}

void TfrxRTFExport::TDocumentWriter::Flush() {
  F.WriteOutput(FBuffer.data(), qint64(FBuffer.size()));
  FBuffer.clear();
}

// --- the text operations ---

QString TfrxRTFExport::StripFinalBreak(const QString& Text) {
  // Removes only one final CRLF: "a\r\n\r\n" keeps one, and "\r\n" alone becomes empty.
  if (Text.size() > 1 && Text.endsWith(QLatin1String("\r\n"))) return Text.left(Text.size() - 2);
  return Text;
}

QString TfrxRTFExport::EscapeRTF(const QString& Text) {
  QString out;
  out.reserve(Text.size() + 8);
  const qsizetype n = Text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = Text[i];
    switch (c.unicode()) {
      case '\\':
        out += QStringLiteral("\\\\");
        break;
      case '{':
        out += QStringLiteral("\\{");
        break;
      case '}':
        out += QStringLiteral("\\}");
        break;
      case '\r':
        // A CRLF gets \line before it unless it is the text's last two characters, so "a\r\nb"
        // gets \line and "a\r\n" does not. The CR and LF themselves are kept after it.
        if (i + 1 < n && Text[i + 1] == QLatin1Char('\n') && i < n - 2) out += QStringLiteral("\\line");
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString TfrxRTFExport::EncodeChars(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (const QChar c : Text) {
    if (c.unicode() < 128)
      out += c;
    else
      out += QStringLiteral("\\u") + QString::number(c.unicode()) + QStringLiteral("\\'3f");
  }
  return out;
}

QString TfrxRTFExport::ColorEntry(TColor Color) {
  // The low byte of the converted value is taken as red, so a converted value of 0x0000FF gives
  // \red255\green0\blue0.
  const TColor rgb = ColorToRGB(Color);
  return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
}

int TfrxRTFExport::ColorIndex(const QString& Entry) {
  // Entries are matched without regard to case. A new entry gets its 1-based place in FColors,
  // since place 0 is the table's empty default.
  const QString key = Entry.toLower();
  const auto found = FColorNumbers.constFind(key);
  if (found != FColorNumbers.constEnd()) return found.value();
  FColors << Entry;
  const int number = int(FColors.size());
  FColorNumbers.insert(key, number);
  return number;
}

int TfrxRTFExport::FontIndex(const QString& Name, int Charset) {
  // Fonts are matched by lower-case name only, so a name seen again with another charset keeps the
  // first charset and number. Font numbers start at 0.
  const QString key = Name.toLower();
  const auto found = FFontNumbers.constFind(key);
  if (found != FFontNumbers.constEnd()) return found.value();
  FFonts << Name;
  FCharsets.push_back(Charset);
  const int number = int(FFonts.size()) - 1;
  FFontNumbers.insert(key, number);
  return number;
}

QString TfrxRTFExport::MergedRichText(const QString& Rtf) {
  try {
    const std::string bytes = EncodeCodePage(Rtf);
    TGmlRtf doc(QByteArray(bytes.data(), qsizetype(bytes.size())));
    // The body starts at the first \pard, and a document with no \pard becomes the message in a
    // group.
    TGmlNode* first = doc.Root()->Find("pard");
    if (!first) return QLatin1Char('{') + QLatin1String(kNoPardMessage) + QLatin1Char('}');
    TGmlNode* parent = first->Parent();
    const int from = first->SelfSubIndex();
    // A paragraph reset inside a table cell would end the cell's
    // paragraph formatting: the document's own paragraphs follow the cell.
    for (TGmlNode* pard : doc.Root()->FindAll("pard")) pard->Remove(true);
    // The body is taken from the first \pard's parent, starting at the index that \pard had.
    TGmlRtfGroup body(&doc, parent->Select(from));

    // Each font and colour number of the body is renumbered once: a number
    // given already may equal a later entry's own.
    std::unordered_set<TGmlNode*> renumbered;
    // The renumbered set is needed: mapping document font 0 to table font 1 and then font 1 to
    // table font 0 would otherwise turn the first words back to 0.
    const auto renumber = [&](const QByteArray& Word, int Own, int Number) {
      for (TGmlNode* node : body.FindAll(Word)) {
        auto* word = dynamic_cast<TGmlRtfControl*>(node);
        if (!word || !word->HasValue() || word->GetValue() != Own || renumbered.count(node)) continue;
        word->SetValue(Number);
        renumbered.insert(node);
      }
    };
    // A font whose name fails to decode falls back to table font 0, and a colour that fails falls
    // back to entry 1.
    for (int i = 0; i < doc.FontsCount(); ++i) {
      const TGmlRtfFont* font = doc.Font(i);
      int number = 0;
      try {
        number = FontIndex(DecodeCodePage(font->GetName().toStdString()), font->GetCharset());
      } catch (const Exception&) {
        number = 0;
      }
      renumber("f", font->GetIndex(), number);
    }
    // Colour words are a separate set from font words, so the record of the font pass is cleared.
    renumbered.clear();
    for (int i = 0; i < doc.ColorsCount(); ++i) {
      const TGmlRtfColor* color = doc.Color(i);
      int number = 1;
      try {
        number = ColorIndex(QString::fromLatin1(color->Serialize()) + QLatin1Char(';'));
      } catch (const Exception&) {
        number = 1;
      }
      // Document colours count from 1, matching the empty first entry of an RTF colour table.
      renumber("cf", i + 1, number);
    }
    QByteArray out;
    body.Serialize(out);
    return DecodeCodePage(std::string_view(out.constData(), size_t(out.size())));
  } catch (const Exception& E) {
    return QLatin1Char('{') + E.Message() + QLatin1Char('}');
  }
}

// --- the filter ---

TfrxRTFExport::TfrxRTFExport() {
  DefaultExt = QStringLiteral(".rtf");
  FilterDesc = QStringLiteral("Archivo RTF (*.rtf)|*.rtf");
}

TfrxRTFExport::~TfrxRTFExport() = default;

const TClassInfo& TfrxRTFExport::StaticClassInfo() {
  using P = TProperty<TfrxRTFExport>;
  using R = TfrxRTFExport;
  // These are the filter's properties and their defaults: EMF pictures, page breaks, pictures and
  // Wysiwyg are on, and header and footer text goes into the body (hfText).
  static const TClassInfo info{"TfrxRTFExport",
                               &TfrxCustomExportFilter::StaticClassInfo(),
                               nullptr,
                               {
                                   P::Field("ExportEMF", &R::ExportEMF).Default(1),
                                   P::Field("ExportPageBreaks", &R::ExportPageBreaks).Default(1),
                                   P::Field("ExportPictures", &R::ExportPictures).Default(1),
                                   P::Field("OpenAfterExport", &R::OpenAfterExport).Default(0),
                                   P::Field("Wysiwyg", &R::Wysiwyg).Default(1),
                                   P::Field("Creator", &R::Creator),
                                   P::Field("SuppressPageHeadersFooters", &R::SuppressPageHeadersFooters).Default(0),
                                   P::Field("HeaderFooterMode", &R::HeaderFooterMode).Default(hfText),
                                   P::Field("AutoSize", &R::AutoSize).Default(0),
                               }};
  return info;
}

QString TfrxRTFExport::GetDescription() const { return QStringLiteral("Archivo RTF"); }

// The lookup maps are cleared together with the lists they number, so no number points past its
// list.
void TfrxRTFExport::ClearTables() {
  FFonts.clear();
  FCharsets.clear();
  FFontNumbers.clear();
  FColors.clear();
  FColorNumbers.clear();
}

bool TfrxRTFExport::Start() {
  // When the output cannot be opened, nothing else is set up.
  if (!OpenOutput()) return false;
  FPageCount = 0;
  TfrxIEMatrixSettings settings;
  settings.ShowProgress = ShowProgress;
  settings.Inaccuracy = frxInaccuracy(Wysiwyg);
  settings.RotatedAsImage = true;
  settings.RichText = true;
  settings.PlainRich = false;
  settings.AreaFill = true;
  settings.CropAreaFill = true;
  // Sections are sized in pixels.
  CreateMatrix(settings, TfrxPageSizeUnit::psPixels);
  // Drops the tables of an earlier export before this one registers its fonts and colours.
  ClearTables();
  return true;
}

void TfrxRTFExport::ExportObject(TfrxComponent& Obj) {
  // A page header or footer band is handed to the matrix as such, in addition to any view it
  // yields.
  if (dynamic_cast<TfrxPageHeader*>(&Obj)) FMatrix->SetPageHeader(&Obj);
  if (dynamic_cast<TfrxPageFooter*>(&Obj)) FMatrix->SetPageFooter(&Obj);
  TfrxView* view = ExportedView(Obj);
  // Memos are always added, while other views are added only when pictures are exported.
  if (view && (dynamic_cast<TfrxCustomMemoView*>(view) || ExportPictures)) FMatrix->AddObject(*view);
}

void TfrxRTFExport::FinishPage(TfrxComponent& Page, int Index) {
  // Finish hands FPageCount to WriteDocument.
  ++FPageCount;
  AddPageToMatrix(Page, Index);
}

void TfrxRTFExport::Finish() {
  // The matrix is moved out, so FMatrix is empty after Finish whatever happens, and the scope
  // guard clears the tables on every exit, an exception included.
  const std::unique_ptr<TfrxIEMatrix> matrix = std::move(FMatrix);
  TScopeExit release([this] { ClearTables(); });
  // Without a matrix there is nothing to write, so the output is only closed.
  if (!matrix) {
    CloseOutput();
    return;
  }
  const bool written = WriteDocument(FPageCount, [&] {
    matrix->Prepare();
    TDocumentWriter(*this, *matrix).Write();
  });
  // The written file is opened only when WriteDocument reports success, and then as
  // OpenAfterExport says.
  if (written) OpenWrittenFile(OpenAfterExport);
}
