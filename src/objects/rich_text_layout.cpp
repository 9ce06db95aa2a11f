/*
 * Reads RTF bytes into a QTextDocument laid out at a fixed reference resolution, then draws that
 * layout onto a Canvas. TBuilder walks the parsed RTF tree with an explicit stack. Each group
 * saves the character and paragraph state on entry and gets it back on exit. Control words change
 * the state, and text is inserted with the state's formats. Pictures are stored in FPictures and
 * inserted as images named by their index there. Draw walks blocks, fragments and lines, drawing
 * each line's part with per-character advances taken from the layout and scaled from reference
 * pixels to the device.
 */
#include "objects/rich_text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <set>

#include "platform/emf_player.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "storage/code_page.h"
#include "storage/gml_rtf.h"

namespace {

// Used by Pixels: 720 twips at 96 dpi gives 48 pixels.
constexpr int kTwipsPerInch = 1440;
// The image name prefix of the document's pictures, followed by their index.
const QString kPicturePrefix = QStringLiteral("rtf-picture:");
// The character property holding a run's baseline shift (reference pixels,
// up is negative): sub- and superscripts are placed by the drawing.
constexpr int kBaselineShift = QTextFormat::UserProperty + 1;

// Destinations whose contents are not part of the document's text.
const std::set<QByteArray> kSkippedGroups = {"fonttbl",      "colortbl",
                                             "stylesheet",   "info",
                                             "header",       "headerl",
                                             "headerr",      "headerf",
                                             "footer",       "footerl",
                                             "footerr",      "footerf",
                                             "listtable",    "listoverridetable",
                                             "revtbl",       "rsidtbl",
                                             "generator",    "xmlnstbl",
                                             "themedata",    "colorschememapping",
                                             "latentstyles", "datastore",
                                             "fldinst",      "object",
                                             "nonshppict",   "footnote",
                                             "annotation",   "pgdsctbl",
                                             "private",      "filetbl"};

// Characters of control words that stand for one.
const std::map<QByteArray, char16_t> kCharacterWords = {
    {"tab", u'\t'},           {"line", u'\u2028'},    {"emdash", u'\u2014'},  {"endash", u'\u2013'},
    {"bullet", u'\u2022'},    {"lquote", u'\u2018'},  {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
    {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},
    {"cell", u'\t'}};

// HalfPoints 24 is 12 points. Font stays -1 until \deff or \f sets it. The whole struct is copied
// into each group frame.
struct TCharState {
  int Font = -1;
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  int Color = 0;        // into the colour table, 0 the automatic colour
  int Vertical = 0;     // 1 superscript, -1 subscript
  int UnicodeSkip = 1;  // characters that stand in for a \u character
};

// All distances are in twips and are converted to reference pixels only in BlockFormat.
struct TParaState {
  Qt::Alignment Align = Qt::AlignLeft;
  int Left = 0, Right = 0, First = 0, Before = 0, After = 0, Line = 0;  // twips
};

// Saved when a group opens and restored when it closes, so formatting inside braces does not leak
// out.
struct TState {
  TCharState Char;
  TParaState Para;
};

// A control word without a parameter takes Default, so \b gives 1 and \b0 gives 0.
int Value(const TGmlRtfControl& Word, int Default) { return Word.HasValue() ? Word.GetValue() : Default; }

}  // namespace

// Turns the document tree into the text document, walking it without
// recursion with the character and paragraph state of each group.
class TfrxRichTextLayout::TBuilder {
 public:
  // Fonts are keyed by each entry's own font number rather than its table position, and their
  // names are decoded through the code page.
  TBuilder(TfrxRichTextLayout& Layout, const TGmlRtf& Rtf) : L(Layout), FCursor(&Layout.FDocument) {
    for (int i = 0; i < Rtf.FontsCount(); ++i) {
      try {
        FFonts[Rtf.Font(i)->GetIndex()] = DecodeCodePage(Rtf.Font(i)->GetName().toStdString());
      } catch (const Exception&) {
        // A font entry without its number names no font.
      }
    }
    // Position 0 is the automatic colour, black. Parsed table entries follow from position 1 in
    // order, so \cfN picks the N-th parsed entry.
    FColors.push_back(Qt::black);
    for (int i = 0; i < Rtf.ColorsCount(); ++i) {
      const TGmlRtfColor& c = *Rtf.Color(i);
      try {
        // Components are masked to 0–255. An entry that throws still adds black, so later entries
        // keep their positions.
        FColors.push_back(QColor(c.R->GetValue() & 255, c.G->GetValue() & 255, c.B->GetValue() & 255));
      } catch (const Exception&) {
        FColors.push_back(Qt::black);
      }
    }
  }

  // Each frame holds a node list, the next index to visit and the state to restore. The root
  // frame's saved state is the initial one.
  void Build(const TGmlNode& Root) {
    struct TFrame {
      const std::vector<TGmlNode*>* List;
      size_t Next;
      TState Saved;
    };
    std::vector<TFrame> stack{{&Root.Nodes(), 0, FState}};
    while (!stack.empty()) {
      TFrame& top = stack.back();
      // A finished group restores the state saved when it opened.
      if (top.Next >= top.List->size()) {
        FState = top.Saved;
        stack.pop_back();
        continue;
      }
      const TGmlNode* node = (*top.List)[top.Next++];
      if (dynamic_cast<const TGmlRtfGroup*>(node)) {
        // A skipped group pushes no frame, so none of its control words touch the state.
        if (!Skipped(*node)) stack.push_back({&node->Nodes(), 0, FState});
      } else if (const auto* word = dynamic_cast<const TGmlRtfControl*>(node)) {
        ControlWord(*word);
      } else if (const auto* number = dynamic_cast<const TGmlRtfNumber*>(node)) {
        if (!Skip()) Insert(DecodeCodePage(std::string(1, char(number->Value()))));
      } else if (const auto* symbol = dynamic_cast<const TGmlRtfSymbol*>(node)) {
        Symbol(symbol->Symbol());
      } else {
        Text(node->GetBody());
      }
    }
    // The paragraph mark that ends the last paragraph opens no new one.
    if (FCursor.block().length() == 1 && FCursor.block().previous().isValid()) {
      FCursor.deletePreviousChar();
      return;
    }
    FCursor.setBlockFormat(BlockFormat());
  }

 private:
  // A group that is not text: an ignorable destination, a table of the
  // document, or a picture (inserted here).
  bool Skipped(const TGmlNode& Group) {
    const TGmlNode* first = Group.Node(0);
    // Groups starting with \* are dropped entirely, except that \pict subgroups inside them are
    // still inserted.
    if (const auto* symbol = dynamic_cast<const TGmlRtfSymbol*>(first); symbol && symbol->Symbol() == '*') {
      // A picture may come in an ignorable group, its old form beside it.
      for (const TGmlNode* sub : Group.Nodes())
        if (dynamic_cast<const TGmlRtfGroup*>(sub) && sub->Node(0)->GetHeader() == "pict") Picture(*sub);
      return true;
    }
    // A group that does not start with a control word is plain bracketed text.
    if (!dynamic_cast<const TGmlRtfControl*>(first)) return false;
    const QByteArray name = first->GetHeader();
    if (name == "pict") {
      Picture(Group);
      return true;
    }
    return kSkippedGroups.count(name) > 0;
  }

  // Characters that stand in for the last \u character are dropped.
  bool Skip() {
    if (FPendingSkip <= 0) return false;
    --FPendingSkip;
    return true;
  }

  void Text(const QByteArray& Bytes) {
    QByteArray kept;
    kept.reserve(Bytes.size());
    for (const char c : Bytes) {
      if (c == '\r' || c == '\n') continue;
      if (Skip()) continue;
      kept += c;
    }
    if (!kept.isEmpty()) Insert(DecodeCodePage(kept.toStdString()));
  }

  // Any symbol cancels a pending skip. Escaped CR or LF ends a paragraph, and unknown symbols
  // insert nothing.
  void Symbol(char C) {
    FPendingSkip = 0;
    switch (C) {
      case '\\':
      case '{':
      case '}':
        Insert(QString(QLatin1Char(C)));
        break;
      case '~':
        // Non-breaking space. 0x2011 is a non-breaking hyphen, and 0xAD a soft hyphen.
        Insert(QString(QChar(0xA0)));
        break;
      case '_':
        Insert(QString(QChar(0x2011)));
        break;
      case '-':
        Insert(QString(QChar(0xAD)));
        break;
      case '\r':
      case '\n':
        Paragraph();
        break;
      default:
        break;
    }
  }

  void ControlWord(const TGmlRtfControl& Word) {
    const QByteArray name = Word.GetHeader();
    if (name == "u") {
      int code = Value(Word, 0);
      // Negative parameters wrap into 16 bits, so -4064 becomes 61472.
      if (code < 0) code += 65536;
      Insert(QString(QChar(char16_t(code & 0xFFFF))));
      FPendingSkip = FState.Char.UnicodeSkip;
      return;
    }
    // Any other control word ends a pending skip.
    FPendingSkip = 0;
    TCharState& c = FState.Char;
    TParaState& p = FState.Para;
    if (const auto found = kCharacterWords.find(name); found != kCharacterWords.end()) {
      Insert(QString(QChar(found->second)));
    } else if (name == "par") {
      Paragraph();
    } else if (name == "row") {
      // The cells' separators end at the row: no tab after the last cell.
      if (FCursor.position() > FCursor.block().position() &&
          L.FDocument.characterAt(FCursor.position() - 1) == QLatin1Char('\t'))
        FCursor.deletePreviousChar();
      Paragraph();
    } else if (name == "pard") {
      // \pard resets the paragraph state but leaves the character state.
      p = {};
    } else if (name == "plain") {
      // \plain keeps the default font and the Unicode skip count.
      c = {.Font = FDefaultFont, .UnicodeSkip = c.UnicodeSkip};
    } else if (name == "deff") {
      FDefaultFont = Value(Word, 0);
      // Text that has no font yet takes the new default.
      if (c.Font < 0) c.Font = FDefaultFont;
    } else if (name == "f") {
      c.Font = Value(Word, 0);
    } else if (name == "fs") {
      // Font sizes are clamped to between half a point and 1638 points.
      c.HalfPoints = std::clamp(Value(Word, 24), 1, 3276);
    } else if (name == "b") {
      c.Bold = Value(Word, 1) != 0;
    } else if (name == "i") {
      c.Italic = Value(Word, 1) != 0;
    } else if (name == "ul") {
      c.Underline = Value(Word, 1) != 0;
    } else if (name == "ulnone") {
      c.Underline = false;
    } else if (name == "strike") {
      c.Strike = Value(Word, 1) != 0;
    } else if (name == "cf") {
      c.Color = Value(Word, 0);
    } else if (name == "super") {
      c.Vertical = 1;
    } else if (name == "sub") {
      c.Vertical = -1;
    } else if (name == "nosupersub") {
      c.Vertical = 0;
    } else if (name == "uc") {
      c.UnicodeSkip = std::max(0, Value(Word, 1));
    } else if (name == "ql") {
      p.Align = Qt::AlignLeft;
    } else if (name == "qc") {
      p.Align = Qt::AlignHCenter;
    } else if (name == "qr") {
      p.Align = Qt::AlignRight;
    } else if (name == "qj") {
      p.Align = Qt::AlignJustify;
    } else if (name == "li") {
      p.Left = Value(Word, 0);
    } else if (name == "ri") {
      p.Right = Value(Word, 0);
    } else if (name == "fi") {
      p.First = Value(Word, 0);
    } else if (name == "sb") {
      p.Before = Value(Word, 0);
    } else if (name == "sa") {
      p.After = Value(Word, 0);
    } else if (name == "sl") {
      p.Line = Value(Word, 0);
    }
  }

  // The format goes on the block being ended, since the state at \par describes it. The new block
  // starts from that format.
  void Paragraph() {
    FCursor.setBlockFormat(BlockFormat());
    FCursor.insertBlock();
  }

  double Pixels(int Twips) const { return double(Twips) * L.FDpi / kTwipsPerInch; }

  // Negative margins and spacing become 0. The first-line indent may stay negative, which gives a
  // hanging indent.
  QTextBlockFormat BlockFormat() const {
    const TParaState& p = FState.Para;
    QTextBlockFormat f;
    f.setAlignment(p.Align);
    f.setLeftMargin(Pixels(std::max(0, p.Left)));
    f.setRightMargin(Pixels(std::max(0, p.Right)));
    f.setTextIndent(Pixels(p.First));
    f.setTopMargin(Pixels(std::max(0, p.Before)));
    f.setBottomMargin(Pixels(std::max(0, p.After)));
    // A positive line spacing is at least that high, a negative one exactly.
    if (p.Line > 0) f.setLineHeight(Pixels(p.Line), QTextBlockFormat::MinimumHeight);
    if (p.Line < 0) f.setLineHeight(Pixels(-p.Line), QTextBlockFormat::FixedHeight);
    return f;
  }

  // An unknown font number or empty name falls back to Arial.
  QTextCharFormat CharFormat() const {
    const TCharState& c = FState.Char;
    QTextCharFormat f;
    const auto font = FFonts.find(c.Font);
    QFont face(font != FFonts.end() && !font->second.isEmpty() ? font->second : QStringLiteral("Arial"));
    // At 96 dpi, 24 half-points give 12 * 96 / 72 = 16 pixels.
    double pixels = c.HalfPoints / 2.0 * L.FDpi / 72;
    if (c.Vertical != 0) {
      // Superscripts rise a third of the size and subscripts drop a sixth, then shrink to two
      // thirds. For 16 pixels, that is a shift of -5.33 or 2.67 and a size of 11.
      f.setProperty(kBaselineShift, c.Vertical > 0 ? -pixels / 3 : pixels / 6);
      pixels = pixels * 2 / 3;
    }
    face.setPixelSize(std::max(1, int(std::lround(pixels))));
    face.setBold(c.Bold);
    face.setItalic(c.Italic);
    face.setUnderline(c.Underline);
    face.setStrikeOut(c.Strike);
    f.setFont(face);
    // Colour 0 and out-of-range indexes use position 0.
    f.setForeground(c.Color > 0 && c.Color < int(FColors.size()) ? FColors[size_t(c.Color)] : FColors[0]);
    return f;
  }

  // Each insertion takes the formats of the state current at that moment.
  void Insert(const QString& Text) { FCursor.insertText(Text, CharFormat()); }

  // A picture group: its kind, sizes and hexadecimal data.
  void Picture(const TGmlNode& Group) {
    // Goal sizes are in twips and scales in percent. With \picwgoal1440 and \picscalex50 at 96
    // dpi, the width is 96 * 50 / 100 = 48 pixels.
    QByteArray hex;
    int goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    for (const TGmlNode* node : Group.Nodes()) {
      if (const auto* word = dynamic_cast<const TGmlRtfControl*>(node)) {
        const QByteArray name = word->GetHeader();
        const int v = Value(*word, 0);
        if (name == "picwgoal") goalW = v;
        if (name == "pichgoal") goalH = v;
        if (name == "picscalex") scaleX = v;
        if (name == "picscaley") scaleY = v;
      } else if (dynamic_cast<const TGmlRtfText*>(node)) {
        hex += node->GetBody();
      }
    }
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The graphic class is chosen from the data bytes. When none matches, nothing is inserted.
    std::unique_ptr<TGraphic> graphic = TPicture::CreateGraphic(TPicture::GraphicClassOf(bytes));
    if (!graphic) return;
    graphic->LoadFromData(bytes);
    if (graphic->Empty()) return;
    // The goal size in twips when given, else the picture's own (pixels).
    const double width = (goalW > 0 ? Pixels(goalW) : graphic->Width() * L.FDpi / 96.0) * scaleX / 100;
    const double height = (goalH > 0 ? Pixels(goalH) : graphic->Height() * L.FDpi / 96.0) * scaleY / 100;
    // The negated test also rejects NaN sizes.
    if (!(width > 0) || !(height > 0)) return;
    QTextImageFormat image;
    // The name holds the index the graphic is about to take in FPictures. That is why it is pushed
    // only after naming.
    image.setName(kPicturePrefix + QString::number(L.FPictures.size()));
    image.setWidth(width);
    image.setHeight(height);
    L.FPictures.push_back(std::move(graphic));
    FCursor.insertImage(image);
  }

  // L is the layout being filled. FDefaultFont stays -1 until \deff.
  TfrxRichTextLayout& L;
  QTextCursor FCursor;
  TState FState;
  int FDefaultFont = -1;
  int FPendingSkip = 0;
  std::map<int, QString> FFonts;
  std::vector<QColor> FColors;
};

// Margin 0 makes the layout's origin the text area's top-left corner. Input shorter than two bytes
// is left empty.
TfrxRichTextLayout::TfrxRichTextLayout(const QByteArray& Rtf, double Width, int Dpi) : FDpi(Dpi) {
  FDocument.setDocumentMargin(0);
  FDocument.setUndoRedoEnabled(false);
  if (Rtf.size() >= 2) {
    try {
      const TGmlRtf tree(Rtf);
      TBuilder(*this, tree).Build(*tree.Root());
    } catch (const Exception&) {
      // A document that cannot be read shows nothing: the view keeps its
      // fill and frame.
      FDocument.clear();
      FPictures.clear();
    }
  }
  // The object-pixel width is converted to reference pixels. For example, 200 at Dpi 192 gives
  // 400. The width is at least 1.
  FDocument.setTextWidth(std::max(1.0, Width * Dpi / 96));
}

TfrxRichTextLayout::~TfrxRichTextLayout() = default;

// \line separators become line feeds. Picture placeholders are removed, and trailing line feeds
// are cut.
QString TfrxRichTextLayout::PlainText() const {
  QString text = FDocument.toPlainText();
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  text.remove(QChar::ObjectReplacementCharacter);
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

// Reference pixels are converted back to object pixels, so 384 at Dpi 192 gives 192.
double TfrxRichTextLayout::Height() const { return FDocument.size().height() * 96 / FDpi; }

void TfrxRichTextLayout::Draw(Canvas& Target, int Left, int Top, double ScaleX, double ScaleY) const {
  // These factors take reference pixels to device pixels.
  const double sx = ScaleX * 96 / FDpi, sy = ScaleY * 96 / FDpi;
  // Runs are drawn without their own background.
  Target.SetBrush({clWhite, TBrushStyle::bsClear});
  QAbstractTextDocumentLayout* layout = FDocument.documentLayout();
  for (QTextBlock block = FDocument.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* lines = block.layout();
    const QPointF origin = layout->blockBoundingRect(block).topLeft();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      // Start is the fragment's offset within its block, the coordinate system QTextLine uses.
      const int start = fragment.position() - block.position();
      const QString text = fragment.text();
      // A fragment may run over several lines: each line's part is drawn
      // at that line's place.
      for (int i = 0; i < text.size();) {
        const QTextLine line = lines->lineForTextPosition(start + i);
        if (!line.isValid()) break;
        // A part ends at the line's end or the fragment's end. The max(1, …) below guarantees the
        // loop advances.
        const int end = std::min<int>(int(text.size()), line.textStart() + line.textLength() - start);
        const QString part = text.mid(i, std::max(1, end - i));
        const double baseline = origin.y() + line.y() + line.ascent() + format.property(kBaselineShift).toDouble();
        const double x = origin.x() + line.cursorToX(start + i);
        if (format.isImageFormat()) {
          const QTextImageFormat image = format.toImageFormat();
          // The index is read back from the image name. Indexes past FPictures draw nothing.
          const size_t index = image.name().mid(kPicturePrefix.size()).toULongLong();
          if (index < FPictures.size()) {
            const TGraphic& graphic = *FPictures[index];
            // The picture's bottom sits on the baseline, and its height is the image height.
            const TRect rect{Left + int(std::lround(x * sx)), Top + int(std::lround((baseline - image.height()) * sy)),
                             Left + int(std::lround((x + image.width()) * sx)), Top + int(std::lround(baseline * sy))};
            // A graphic without a raster image is played as metafile data into the rectangle.
            if (graphic.Image().isNull())
              TEmfPlayer(Target, rect).Play(graphic.Data());
            else
              Target.StretchDraw(rect, graphic.Image(), true);
          }
          i += int(part.size());
          continue;
        }
        const QFont face = format.font();
        TCanvasFont font;
        font.Name = face.family();
        // The height is given negated, as the scaled pixel size, and is at least 1.
        font.Height = -std::max(1, int(std::lround(face.pixelSize() * sy)));
        font.Style = (face.bold() ? fsBold : 0) | (face.italic() ? fsItalic : 0) |
                     (face.underline() ? fsUnderline : 0) | (face.strikeOut() ? fsStrikeOut : 0);
        const QColor color = format.foreground().color();
        // The colour is packed with red in the low byte and blue in the third.
        font.Color = TColor(color.red() | color.green() << 8 | color.blue() << 16);
        Target.SetFont(font);
        // The characters keep the places the layout gave them.
        TTextOutOptions options;
        QString shown;
        double previous = x;
        for (int k = 0; k < part.size(); ++k) {
          const QChar ch = part[k];
          const double next = line.cursorToX(start + i + k + 1);
          if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) continue;
          shown += ch == QLatin1Char('\t') || ch == QChar(0xAD) ? QLatin1Char(' ') : ch;
          // Each advance is the difference of two rounded device positions, so rounding errors do
          // not add up along the line. Separators are skipped without an advance.
          options.Advances.push_back(int(std::lround(next * sx)) - int(std::lround(previous * sx)));
          previous = next;
        }
        // Whitespace-only parts are not drawn. Text is placed so that its ascent ends on the
        // baseline.
        if (!shown.trimmed().isEmpty()) {
          const int ascent = Target.TextExtents(shown).Ascent;
          Target.TextOut(Left + int(std::lround(x * sx)), Top + int(std::lround(baseline * sy)) - ascent, shown,
                         options);
        }
        i += int(part.size());
      }
    }
  }
}
