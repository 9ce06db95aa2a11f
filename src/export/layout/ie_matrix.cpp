/*
 * Turns the positioned objects of report pages into a table grid. AddObject reduces each view to
 * an item (text, straight line, picture, or rectangle and shadow pieces), gives it a shared style
 * and records its edges, and AddPage stacks each later page below the content so far. Prepare
 * merges the edges into column and row boundaries, places each item by bisection, and fills a cell
 * grid with the index of the last item covering each cell. It then cuts partly covered items into
 * fragments, and can drop shared borders and empty rows. When Streaming() is true, items are
 * spooled to a temporary file and the grid is built in bands, rebuilt on demand for the queries.
 */
#include "export/layout/ie_matrix.h"

#include <QDataStream>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "export/core/export_ui.h"
#include "export/layout/picture_box.h"
#include "objects/gradient_view.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/rich_view.h"
#include "objects/shape_view.h"
#include "objects/view.h"
#include "platform/exception.h"
#include "platform/scope_exit.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// AddPosition looks this far back for an equal boundary; the sort and
// merge of Prepare removes the duplicates further back.
constexpr size_t kRecentPositions = 100;

// The most cells a grid may have (1 GB of cell owners): objects placed to
// make every boundary distinct would otherwise ask for far more.
constexpr double kMaxGridCells = 256.0 * 1024 * 1024;

// Only the newest 100 entries are compared: with 150 entries, an equal value at index 10 is
// appended again and left for MergePositions.
void AddPosition(std::vector<double>& List, double Value) {
  // From the newest back: the edges of one row are usually just added.
  const size_t from = List.size() > kRecentPositions ? List.size() - kRecentPositions : 0;
  for (size_t i = List.size(); i > from; --i)
    if (List[i - 1] == Value) return;
  List.push_back(Value);
}

// Sorts the boundaries and merges those closer than Inaccuracy (the larger
// of two survives).
void MergePositions(std::vector<double>& List, double Inaccuracy) {
  // Example with Inaccuracy 0.5: 10, 10.3, 20 becomes 10.3, 20. A chain 10, 10.3, 10.6 keeps only
  // 10.6, because each entry is compared with its next neighbour only.
  std::sort(List.begin(), List.end());
  std::vector<double> merged;
  merged.reserve(List.size());
  for (size_t i = 0; i < List.size(); ++i)
    if (i + 1 == List.size() || List[i + 1] - List[i] >= Inaccuracy) merged.push_back(List[i]);
  List.swap(merged);
}

// How many boundaries SplitGaps would add, counted without adding them.
double SplitCount(const std::vector<double>& List, double MaxCell) {
  // Each gap wider than MaxCell counts trunc(gap / MaxCell), so a gap of 25 with MaxCell 10 counts
  // 2. A point that AddPosition would skip as a duplicate is counted anyway, so the count is never
  // below what SplitGaps adds.
  if (MaxCell <= 0) return 0;
  double count = 0;
  for (size_t i = 0; i + 1 < List.size(); ++i)
    if (const double gap = List[i + 1] - List[i]; gap > MaxCell) count += std::trunc(gap / MaxCell);
  return count;
}

// Splits the gaps of sorted boundaries that are wider than MaxCell.
void SplitGaps(std::vector<double>& List, double MaxCell) {
  if (MaxCell <= 0) return;
  // The size is taken before the loop, so appended points are not scanned again. For boundaries 0
  // and 25 with MaxCell 10 it appends 10 and 20, and the one sort afterwards puts them in place.
  const size_t count = List.size();
  bool added = false;
  for (size_t i = 0; i + 1 < count; ++i) {
    const double gap = List[i + 1] - List[i];
    if (gap <= MaxCell) continue;
    const int pieces = int(std::trunc(gap / MaxCell));
    for (int k = 1; k <= pieces; ++k) {
      AddPosition(List, List[i] + k * MaxCell);
      added = true;
    }
  }
  if (added) std::sort(List.begin(), List.end());
}

// Refuses a grid of more than kMaxGridCells cells.
void CheckGridSize(double Columns, double Rows) {
  // The product is taken in doubles so huge counts cannot overflow, and each count is capped at
  // 1e18 before it is converted to qint64 for the message.
  if (Columns * Rows > kMaxGridCells)
    throw Exception(QStringLiteral("The layout is too large for a table: %1 columns by %2 rows")
                        .arg(qint64(std::min(Columns, 1e18)))
                        .arg(qint64(std::min(Rows, 1e18))));
}

// Index of the first boundary >= Value (bisection), and the span of
// boundaries passed to reach End; (0, 1) when Value lies beyond the last.
void Locate(const std::vector<double>& List, double Value, double End, int& Index, int& Span) {
  // Example with boundaries 0, 10, 20, 30: Value 10 and End 25 give Index 1 and Span 2. End 40
  // also gives Span 2, because a search past the end falls back to the last boundary. A span is at
  // least 1.
  const auto first = std::lower_bound(List.begin(), List.end(), Value);
  if (first == List.end()) {
    Index = 0;
    Span = 1;
    return;
  }
  Index = int(first - List.begin());
  auto last = std::lower_bound(first, List.end(), End);
  if (last == List.end()) --last;
  Span = std::max(1, int(last - first));
}

QStringList LinesOf(const QString& Text) {
  QString text = Text;
  // A single trailing CR LF is dropped first, so "a", CR LF, "b", CR LF gives two lines, and text
  // of only CR LF gives no lines rather than one empty line.
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  if (text.isEmpty()) return {};
  return text.split(QStringLiteral("\r\n"));
}

// Any pattern other than solid and clear counts as hatched; AddView draws such text as a picture
// when BrushAsBitmap is set.
bool IsHatch(TBrushStyle Style) { return Style != TBrushStyle::bsSolid && Style != TBrushStyle::bsClear; }

}  // namespace

// --- TfrxIEMStyle ---

void TfrxIEMStyle::Assign(const TfrxIEMStyle& Source) {
  Font.Assign(Source.Font);
  DisplayFormat.Assign(Source.DisplayFormat);
  LineSpacing = Source.LineSpacing;
  VAlign = Source.VAlign;
  HAlign = Source.HAlign;
  FrameTyp = Source.FrameTyp;
  FrameWidth = Source.FrameWidth;
  FrameColor = Source.FrameColor;
  FrameStyle = Source.FrameStyle;
  Color = Source.Color;
  Rotation = Source.Rotation;
  BrushStyle = Source.BrushStyle;
  ParagraphGap = Source.ParagraphGap;
  GapX = Source.GapX;
  GapY = Source.GapY;
  CharSpacing = Source.CharSpacing;
  WordBreak = Source.WordBreak;
  Charset = Source.Charset;
  WordWrap = Source.WordWrap;
}

bool TfrxIEMStyle::SameAs(const TfrxIEMStyle& O) const {
  // The font counts only by size, colour, name and style. Two styles that differ in any other font
  // setting are taken as one, and the first one found is reused.
  return Font.Size() == O.Font.Size() && HAlign == O.HAlign && VAlign == O.VAlign && Font.Color == O.Font.Color &&
         Font.Name == O.Font.Name && Font.Style == O.Font.Style && FrameTyp == O.FrameTyp &&
         FrameWidth == O.FrameWidth && FrameColor == O.FrameColor && FrameStyle == O.FrameStyle && Color == O.Color &&
         DisplayFormat.Kind == O.DisplayFormat.Kind &&
         DisplayFormat.DecimalSeparator == O.DisplayFormat.DecimalSeparator &&
         DisplayFormat.FormatStr == O.DisplayFormat.FormatStr && LineSpacing == O.LineSpacing && GapX == O.GapX &&
         GapY == O.GapY && ParagraphGap == O.ParagraphGap && CharSpacing == O.CharSpacing && Charset == O.Charset &&
         WordBreak == O.WordBreak && Rotation == O.Rotation && WordWrap == O.WordWrap && BrushStyle == O.BrushStyle;
}

namespace {

// A hash over the fields SameAs compares, so that finding a style does not
// walk every style.
size_t StyleHash(const TfrxIEMStyle& S) {
  // Every hashed field is one that SameAs compares, so equal styles always share a hash; different
  // styles may collide and are told apart by SameAs.
  size_t h = qHash(S.Font.Name);
  const auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(size_t(S.Font.Size()));
  mix(size_t(S.Font.Color));
  mix(size_t(S.Font.Style));
  mix(size_t(S.FrameTyp));
  mix(size_t(S.Color));
  mix(size_t(S.FrameColor));
  mix(qHash(S.DisplayFormat.FormatStr));
  mix(size_t(S.HAlign) * 7 + size_t(S.VAlign));
  mix(size_t(S.Rotation));
  return h;
}

}  // namespace

// --- streaming state ---

// Where a style was first asked for, in the order the whole matrix asks:
// objects' own styles as they are added, then the fills of the grid in
// object order, then fragments' frames and shared borders in cell order.
struct TStyleKey {
  int Phase = 0;
  qint64 Order = 0;
  // Phase comes first, then position within the phase, so a fill asked for by object 500 sorts
  // before any fragment frame.
  bool operator<(const TStyleKey& O) const { return Phase != O.Phase ? Phase < O.Phase : Order < O.Order; }
};
// These are the phases in which building the bands can add styles. The objects' own styles are
// numbered before recording starts and keep their indexes.
constexpr int kFillPhase = 2, kFragmentPhase = 3, kBorderPhase = 4;

// The objects of one page as spooled: where they start, and the extent of
// their edges.
struct TSpoolSegment {
  // Offset is the file position of the segment's first object, and First is that object's index
  // among all spooled objects. MinTop and MaxTop bound the tops, and MaxEnd bounds the bottoms.
  qint64 Offset = 0;
  int First = 0, Count = 0;
  double MinTop = 0, MaxTop = 0, MaxEnd = 0;
  // An edge that is no finite number: the grid's order of boundaries
  // cannot be trusted to keep pages apart.
  bool Damaged = false;
};

// Consecutive pages whose objects share no grid row with other bands.
struct TSpoolBand {
  // Offset, First and Count cover all the segments merged into the band, which lie one after
  // another in the spool.
  qint64 Offset = 0;
  int First = 0, Count = 0;
  // Grid rows [Row0, Row1); the objects lie in [Row0, ObjectsEnd).
  int Row0 = 0, Row1 = 0, ObjectsEnd = 0;
  // FirstFragment is the band's first fragment among the fragments of all bands, and Fragments is
  // how many this band cut.
  int FirstFragment = 0, Fragments = 0;
  // The styles of the row above Row0, for shared borders (-1: none).
  std::vector<int> Above;
};

// Holds a band as BuildBand left it: its objects with their fragments after them, and the cells of
// its rows. Used holds the clock value of the band's last access.
struct TfrxIEMatrix::TLoadedBand {
  size_t Band = 0;
  int Row0 = 0, Rows = 0;
  std::vector<TfrxIEMObjectList> Objects;
  std::vector<int> Cells;
  quint64 Used = 0;
};

struct TfrxIEMatrix::TStream {
  QTemporaryFile File;
  QDataStream Data;
  // Objects counts every spooled item; Fragments counts all the fragments cut by every band in the
  // first build.
  int Objects = 0;
  int Fragments = 0;
  std::vector<TSpoolSegment> Segments;
  // AddPage and Prepare clear this, so the next spooled item opens a new segment.
  bool SegmentOpen = false;
  std::vector<TSpoolBand> Bands;
  std::vector<double> GridY;
  // The built grid row of each row read; empty when no row went.
  std::vector<int> RowOfLine;
  // Style keys are recorded while the bands are first built.
  bool Recording = false;
  // This is the key given to a style first asked for now; the grid steps set it before each style
  // request.
  TStyleKey Key;
  // Styles from this index on were added by the first build, and Keys[i] belongs to style
  // FirstNewStyle + i.
  int FirstNewStyle = 0;
  std::vector<TStyleKey> Keys;
  // A few bands held for reading, the least recently used replaced.
  std::vector<std::unique_ptr<TLoadedBand>> Held;
  // Counts accesses; the held band with the smallest Used value is replaced first.
  quint64 Clock = 0;
};

namespace {

constexpr size_t kHeldBands = 3;

// Writes the format, width and height, then, for a non-null image only, the colour table, the
// resolution and every scan line at its full stride, padding included. ReadImage reads them in the
// same order.
void WriteImage(QDataStream& Out, const QImage& Image) {
  Out << qint32(Image.format()) << qint32(Image.width()) << qint32(Image.height());
  if (Image.isNull()) return;
  Out << Image.colorTable() << qint32(Image.dotsPerMeterX()) << qint32(Image.dotsPerMeterY());
  Out << qint64(Image.bytesPerLine());
  for (int y = 0; y < Image.height(); ++y)
    Out.writeRawData(reinterpret_cast<const char*>(Image.constScanLine(y)), int(Image.bytesPerLine()));
}

QImage ReadImage(QDataStream& In) {
  qint32 format = 0, width = 0, height = 0;
  In >> format >> width >> height;
  // A null image was written without pixels, so its invalid format or zero size stops the read
  // here.
  if (format == QImage::Format_Invalid || width <= 0 || height <= 0) return {};
  QList<QRgb> colors;
  qint32 dpmX = 0, dpmY = 0;
  qint64 bytesPerLine = 0;
  In >> colors >> dpmX >> dpmY >> bytesPerLine;
  QImage image(width, height, QImage::Format(format));
  // A stride other than the one written would shift every later row and item, so the spool is
  // refused as damaged.
  if (image.isNull() || image.bytesPerLine() != bytesPerLine)
    throw Exception(QStringLiteral("The table spool is damaged"));
  image.setColorTable(colors);
  image.setDotsPerMeterX(dpmX);
  image.setDotsPerMeterY(dpmY);
  for (int y = 0; y < height; ++y) In.readRawData(reinterpret_cast<char*>(image.scanLine(y)), int(bytesPerLine));
  return image;
}

// Reads the fields in exactly the order SpoolItem writes them, with the same flag bits from 1 to
// 32.
std::unique_ptr<TfrxIEMObject> ReadItem(QDataStream& In) {
  auto item = std::make_unique<TfrxIEMObject>();
  quint8 flags = 0;
  In >> item->Name >> item->Memo >> item->URL >> item->StyleIndex >> flags >> item->Left >> item->Top >> item->Width >>
      item->Height;
  item->IsText = flags & 1;
  item->IsRichText = flags & 2;
  item->RTL = flags & 4;
  item->Header = flags & 8;
  item->Footer = flags & 16;
  item->HTMLTags = flags & 32;
  item->Image = ReadImage(In);
  if (In.status() != QDataStream::Ok) throw Exception(QStringLiteral("The table spool could not be read"));
  return item;
}

int LowerIndex(const std::vector<double>& List, double Value) {
  return int(std::lower_bound(List.begin(), List.end(), Value) - List.begin());
}

}  // namespace

// --- TfrxIEMatrix ---

TfrxIEMatrix::TfrxIEMatrix() = default;
TfrxIEMatrix::TfrxIEMatrix(const TfrxIEMatrixSettings& Settings) : TfrxIEMatrixSettings(Settings) {}
TfrxIEMatrix::~TfrxIEMatrix() = default;

void TfrxIEMatrix::Clear() {
  FStream.reset();
  FRowBase = FRows = 0;
  FMarkupText = false;
  FIDObjects.clear();
  FIDStyles.clear();
  FStyleIndex.clear();
  FXPos.clear();
  FYPos.clear();
  FPages.clear();
  FMatrix.clear();
  FWidth = FHeight = 0;
  FMaxWidth = FMaxHeight = 0;
  FMinLeft = FMinTop = 99999;
  FLeft = FTop = 0;
  FDeltaY = 0;
}

// Candidates come from the hash bucket and are compared field by field. While the bands are first
// built, a new style records the current key. Reusing one of the new styles lowers its key to the
// earliest asker, so the keys end up in the order the whole matrix would ask. For example, a style
// first added for a border in band 0 and later wanted as a fill in band 1 sorts with the fills.
int TfrxIEMatrix::FindOrAddStyle(const TfrxIEMStyle& Style) {
  const size_t hash = StyleHash(Style);
  const auto [first, last] = FStyleIndex.equal_range(hash);
  TStream* recording = FStream && FStream->Recording ? FStream.get() : nullptr;
  for (auto it = first; it != last; ++it)
    if (FIDStyles[size_t(it->second)]->SameAs(Style)) {
      if (recording && it->second >= recording->FirstNewStyle) {
        TStyleKey& key = recording->Keys[size_t(it->second - recording->FirstNewStyle)];
        key = std::min(key, recording->Key);
      }
      return it->second;
    }
  FIDStyles.push_back(std::make_unique<TfrxIEMStyle>());
  FIDStyles.back()->Assign(Style);
  const int index = int(FIDStyles.size()) - 1;
  FStyleIndex.emplace(hash, index);
  if (recording) recording->Keys.push_back(recording->Key);
  return index;
}

template <class Change>
int TfrxIEMatrix::StyleVariant(int StyleIndex, Change Apply) {
  TfrxIEMStyle copy;
  copy.Assign(*FIDStyles[size_t(StyleIndex)]);
  Apply(copy);
  return FindOrAddStyle(copy);
}

// Results are cached per font name, so each face is checked once. A name such as "Wingdings 2"
// also matches, by its start.
int TfrxIEMatrix::GetFontCharset(const TFont& Font) {
  const auto cached = FFontCharsets.constFind(Font.Name);
  if (cached != FFontCharsets.constEnd()) return cached.value();
  // The faces whose glyphs are pictures carry the symbol set; every other
  // face is read as the western set.
  static const QStringList symbolFaces{QStringLiteral("Symbol"), QStringLiteral("Wingdings"),
                                       QStringLiteral("Webdings"), QStringLiteral("Marlett")};
  const bool symbol = std::any_of(symbolFaces.begin(), symbolFaces.end(),
                                  [&](const QString& face) { return Font.Name.startsWith(face, Qt::CaseInsensitive); });
  const int charset = symbol ? 2 : 0;
  FFontCharsets.insert(Font.Name, charset);
  return charset;
}

// Builds the style from one of three recipes: a text object's font, fill, format, layout and
// frame; a straight line's fill and a single frame side; or any other view's font, fill and frame.
// The candidate is reset to a default style first, so nothing from the previous object carries
// over.
int TfrxIEMatrix::StyleForObject(TfrxView& Obj, TfrxCustomMemoView* Memo, bool StraightLine) {
  // One candidate reused for every object: most objects share a style.
  TfrxIEMStyle& s = FCandidate;
  s.Assign(TfrxIEMStyle());
  const TfrxFrame& frame = Obj.Frame();
  if (TfrxCustomMemoView* memo = Memo) {
    const bool highlight = memo->Highlight().Active;
    s.Font.Assign(highlight ? memo->Highlight().Font : memo->Font());
    s.Color = highlight ? memo->Highlight().Color : memo->Color();
    if (DotMatrix) s.Font.SetSize(9);
    s.DisplayFormat.Assign(memo->DisplayFormat());
    s.HAlign = memo->HAlign;
    s.VAlign = memo->VAlign;
    s.LineSpacing = memo->LineSpacing;
    s.GapX = memo->GapX;
    s.GapY = memo->GapY;
    s.ParagraphGap = memo->ParagraphGap;
    s.CharSpacing = memo->CharSpacing;
    s.WordBreak = memo->WordBreak;
    s.WordWrap = memo->WordWrap;
    s.Rotation = memo->Rotation();
    s.BrushStyle = memo->BrushStyle;
    s.FrameTyp = frame.Typ;
    s.FrameWidth = frame.Width();
    s.FrameColor = frame.Color();
    s.FrameStyle = frame.Style();
    // Only Charset 1 is looked up by face name; any other value is kept as it is.
    s.Charset = s.Font.Charset == 1 ? GetFontCharset(s.Font) : s.Font.Charset;
  } else if (StraightLine) {
    s.Color = Obj.Color();
    // A zero-width line is vertical and becomes a left side; any other straight line becomes a top
    // side.
    s.FrameTyp = Obj.Width() == 0 ? ftLeft : ftTop;
    s.FrameWidth = frame.Width();
    s.FrameColor = frame.Color();
    s.FrameStyle = frame.Style();
    s.Font.Name = QStringLiteral("Arial");
    s.Font.SetSize(1);
  } else {
    s.Font.Assign(Obj.Font());
    if (DotMatrix) s.Font.SetSize(9);
    s.Color = Obj.Color();
    s.FrameWidth = frame.Width();
    s.FrameColor = frame.Color();
    s.FrameStyle = frame.Style();
    // A line that gets here is not straight and is drawn as a picture, so its frame gives the cell
    // no sides.
    s.FrameTyp = dynamic_cast<TfrxCustomLineView*>(&Obj) ? 0 : frame.Typ;
  }
  return FindOrAddStyle(s);
}

void TfrxIEMatrix::AddObject(TfrxComponent& Obj) {
  auto* view = dynamic_cast<TfrxView*>(&Obj);
  if (!view) return;
  if (view->Name() == kPageBackgroundName && !Background && !(!Printable && !view->Printable)) return;

  auto* memo = dynamic_cast<TfrxCustomMemoView*>(view);
  // Example: a 100 by 50 memo at (0, 0) with shadow width 4 is added as 96 by 46. The strips then
  // go at (96, 4), 4 by 46, and at (4, 46), 96 by 4. The memo's size and shadow flag are restored
  // afterwards.
  if (memo && memo->Frame().DropShadow) {
    // The object without its shadow, then the shadow as two strips.
    TfrxFrame& frame = memo->Frame();
    const double sw = frame.ShadowWidth, w = memo->Width(), h = memo->Height();
    memo->SetWidth(w - sw);
    memo->SetHeight(h - sw);
    frame.DropShadow = false;
    AddView(*memo);
    memo->SetWidth(w);
    memo->SetHeight(h);
    frame.DropShadow = true;
    const double left = memo->AbsLeft(), top = TopOf(*memo);
    AddTemporaryMemo(QStringLiteral("Shadow"), left + w - sw, top + sw, sw, h - sw, frame.ShadowColor, nullptr);
    AddTemporaryMemo(QStringLiteral("Shadow"), left + sw, top + h - sw, w - sw, sw, frame.ShadowColor, nullptr);
    return;
  }
  AddView(*view);
}

// Builds a memo that lives only for this call and adds it like a report object, with font size 1;
// a given frame is set on all four sides.
void TfrxIEMatrix::AddTemporaryMemo(const QString& Name, double Left, double Top, double Width, double Height,
                                    TColor Fill, const TfrxFrame* Frame) {
  TfrxMemoView memo;
  memo.SetName(Name);
  memo.SetBounds(Left, Top, Width, Height);
  memo.Font().SetSize(1);
  memo.SetColor(Fill);
  if (Frame) {
    memo.Frame().Assign(*Frame);
    memo.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  }
  AddView(memo);
}

// Adds one edge of a rectangle: a zero width or height makes AddView treat it as a straight line
// carrying the shape's frame.
void TfrxIEMatrix::AddTemporaryLine(const TfrxView& Shape, double Left, double Top, double Width, double Height) {
  TfrxLineView line;
  line.SetName(QStringLiteral("Line"));
  line.SetBounds(Left, Top, Width, Height);
  line.Frame().Assign(Shape.Frame());
  AddView(line);
}

// The plain text is read with the view's flag set, and the scope guard restores the flag even if
// reading throws. The memo is added with the rich view as Source, so the header and footer marks
// follow the rich view's band.
void TfrxIEMatrix::AddPlainRich(TfrxView& Rich) {
  // The view gives its plain text while its flag is set.
  const bool wasPlain = Rich.PlainText;
  Rich.PlainText = true;
  QString text;
  {
    TScopeExit restore([&] { Rich.PlainText = wasPlain; });
    text = Rich.GetComponentText();
  }
  TfrxMemoView memo;
  memo.SetName(Rich.Name());
  memo.SetBounds(Rich.AbsLeft(), TopOf(Rich), Rich.Width(), Rich.Height());
  memo.SetText(text);
  AddView(memo, &Rich);
}

void TfrxIEMatrix::AddView(TfrxView& Obj, const TfrxComponent* Source) {
  // Text objects are nearly all there is: the other kinds are asked for
  // only when it is not one.
  auto* memo = dynamic_cast<TfrxCustomMemoView*>(&Obj);
  auto* line = memo ? nullptr : dynamic_cast<TfrxCustomLineView*>(&Obj);
  const bool straightLine = line && !line->Diagonal && (line->Width() == 0 || line->Height() == 0);
  // A rectangle is its frame: four lines without a fill, one filled cell
  // with one.
  const auto* shape = memo || line ? nullptr : dynamic_cast<const TfrxShapeView*>(&Obj);
  // Rectangles and gradients become their frame. Without a fill they become four lines: for one at
  // (10, 20) sized 30 by 40, the lines run along y 20 and 60 and along x 10 and 40. With a fill
  // they become one framed memo.
  if ((shape && shape->Shape == TfrxShapeKind::skRectangle) ||
      (!memo && !line && !shape && dynamic_cast<const TfrxGradientView*>(&Obj))) {
    const double l = Obj.AbsLeft(), t = TopOf(Obj), w = Obj.Width(), h = Obj.Height();
    if (Obj.Color() == clNone) {
      AddTemporaryLine(Obj, l, t, w, 0);
      AddTemporaryLine(Obj, l, t, 0, h);
      AddTemporaryLine(Obj, l, t + h, w, 0);
      AddTemporaryLine(Obj, l + w, t, 0, h);
    } else {
      AddTemporaryMemo(QStringLiteral("Rect"), l, t, w, h, Obj.Color(), &Obj.Frame());
    }
    return;
  }
  // Only the rich-text view itself, not a kind derived from it.
  const bool rich = RichText && !memo && !line && &Obj.ClassInfo() == &TfrxRichView::StaticClassInfo();
  if (rich && PlainRich) {
    AddPlainRich(Obj);
    return;
  }

  auto item = std::make_unique<TfrxIEMObject>();
  item->Name = Obj.Name();
  item->StyleIndex = StyleForObject(Obj, memo, straightLine);
  item->Style = item->StyleIndex >= 0 ? FIDStyles[size_t(item->StyleIndex)].get() : nullptr;
  item->URL = Obj.URL;
  // An anchor link "#name" becomes "@" followed by the anchor's page number from the preview
  // pages.
  if (Report && item->URL.startsWith(QLatin1Char('#')))
    item->URL = QLatin1Char('@') + QString::number(Report->PreviewPages().GetAnchorPage(item->URL.mid(1)));
  // Negative positions are held at 0, and FDeltaY moves the item below the pages added before it.
  item->Left = std::max(0.0, Obj.AbsLeft());
  item->Top = std::max(0.0, TopOf(Obj)) + FDeltaY;
  item->Width = Obj.Width();
  item->Height = Obj.Height();

  // Hatched text with BrushAsBitmap, or rotated text with RotatedAsImage, skips the text branch
  // and is drawn as a picture.
  const bool pictureText =
      memo && ((BrushAsBitmap && IsHatch(memo->BrushStyle)) || (RotatedAsImage && memo->Rotation() != 0));
  if (memo && !pictureText) {
    const bool wrap = (DeleteHTMLTags && memo->AllowHTMLTags) || WrapText;
    // With wrapping, the text wrapped by the memo is split at its CR LF pairs; otherwise the lines
    // are taken as stored.
    item->Memo = wrap ? LinesOf(memo->WrapText(true)) : memo->Memo().Lines();
    item->HTMLTags = memo->AllowHTMLTags && !DeleteHTMLTags;
    item->IsText = true;
    item->RTL = memo->RTLReading;
  } else if (rich) {
    // The document's bytes whole, as one line: readers of RTF need them
    // exactly as they are.
    item->Memo = QStringList{Obj.GetComponentText()};
    item->IsText = true;
    item->IsRichText = true;
  } else if (straightLine) {
    item->IsText = true;
    // Negative sizes are turned around, so width -5 at Left 20 becomes width 5 at Left 15. A zero
    // thickness becomes 1, so the two edges differ.
    if (item->Width < 0) {
      item->Left += item->Width;
      item->Width = -item->Width;
    }
    if (item->Height < 0) {
      item->Top += item->Height;
      item->Height = -item->Height;
    }
    if (item->Width == 0) item->Width = 1;
    if (item->Height == 0) item->Height = 1;
  } else if (Obj.Name() == kPageBackgroundName && !(Images && BackgroundImage)) {
    // The page's fill and frame as a cell without text: once admitted, the
    // page background takes part in the grid whether or not it is drawn.
    item->IsText = true;
  } else {
    // Without Images a non-text object is dropped before AddItem, so its edges add no boundaries.
    if (!Images) return;
    AddPicture(Obj, *item);
  }
  AddItem(std::move(item), Source ? *Source : Obj);
}

// Renders the object into the item's image. The item moves left and up by the box's Dx and Dy, and
// the same shift moves the drawing origin. Sizes that are no number become 0, and other sizes are
// clamped.
void TfrxIEMatrix::AddPicture(TfrxView& Obj, TfrxIEMObject& Item) {
  // The frame is the cell's border, not part of the picture; a line draws
  // with its width.
  TfrxFrame& frame = Obj.Frame();
  const bool keepWidth = frame.Typ == 0 || frame.Width() == 0 || dynamic_cast<TfrxCustomLineView*>(&Obj);
  TfrxFrameWidthGuard noFrame(frame, keepWidth ? frame.Width() : 0);
  const double absLeft = Obj.AbsLeft(), absTop = Obj.AbsTop();
  TfrxPictureBox box = frxPictureBox(Obj, absLeft, absTop, Obj.Width(), Obj.Height());
  Item.Left -= box.Dx;
  Item.Top -= box.Dy;
  // No number at all (a damaged file) leaves an empty picture; a size
  // beyond any picture is held where frxRenderView refuses it by name.
  for (double* size : {&box.Width, &box.Height})
    *size = std::isnan(*size) ? 0 : std::clamp(*size, -kMaxPicturePixels, kMaxPicturePixels);
  for (double* shift : {&box.Dx, &box.Dy})
    if (std::isnan(*shift)) *shift = 0;
  Item.Width = box.Width;
  Item.Height = box.Height;
  // A size that rounds to 0 becomes 1; negative sizes are then turned around as they are for
  // lines.
  if (qRound(Item.Width) == 0) Item.Width = 1;
  if (qRound(Item.Height) == 0) Item.Height = 1;
  if (Item.Width < 0) {
    Item.Left += Item.Width;
    Item.Width = -Item.Width;
  }
  if (Item.Height < 0) {
    Item.Top += Item.Height;
    Item.Height = -Item.Height;
  }
  // The picture is one pixel larger than the rounded size, so a width of 10.4 gives 11.
  const int width = qRound(Item.Width) + 1, height = qRound(Item.Height) + 1;
  Item.Image = frxRenderView(Obj, width, height, -(absLeft - box.Dx), -(absTop - box.Dy));
  Item.IsText = false;
}

// With PageTop set, the top is PageTop plus the Top of each component from just under the page
// down to the object: PageTop 1000, band Top 50 and memo Top 5 give 1055. Without PageTop, or for
// an object on no page, the absolute top is used.
double TfrxIEMatrix::TopOf(const TfrxComponent& Obj) const {
  const TfrxComponent* page = PageTop ? Obj.GetPage() : nullptr;
  if (!page) return Obj.AbsTop();
  // Summed from the page down, in the order the absolute position is.
  std::vector<const TfrxComponent*> chain;
  for (const TfrxComponent* c = &Obj; c && c != page; c = c->Parent()) chain.push_back(c);
  double top = *PageTop;
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) top += (*c)->Top();
  return top;
}

void TfrxIEMatrix::AddItem(std::unique_ptr<TfrxIEMObject> Item, const TfrxComponent& Source) {
  // The header and footer marks compare the source's parent with the page header and page footer
  // bands.
  const TfrxComponent* band = Source.Parent();
  Item->Header = band && band == FPageHeader;
  Item->Footer = band && band == FPageFooter;
  const double right = Item->Left + Item->Width, bottom = Item->Top + Item->Height;
  FMaxHeight = std::max(FMaxHeight, bottom);
  FMaxWidth = std::max(FMaxWidth, right);
  FMinLeft = std::min(FMinLeft, Item->Left);
  FMinTop = std::min(FMinTop, Item->Top);
  if (FLeft == 0 || Item->Left < FLeft) FLeft = Item->Left;
  if (FTop == 0 || Item->Top < FTop) FTop = Item->Top;
  AddPosition(FXPos, Item->Left);
  AddPosition(FXPos, right);
  AddPosition(FYPos, Item->Top);
  AddPosition(FYPos, bottom);
  FMarkupText = FMarkupText || Item->HTMLTags;
  // When streaming, the item goes to the spool and is destroyed on return, so only its edges and
  // the extents stay in memory.
  if (Streaming()) {
    SpoolItem(*Item);
    return;
  }
  TfrxIEMObjectList entry;
  entry.Obj = std::move(Item);
  FIDObjects.push_back(std::move(entry));
}

// The temporary file is opened with the first spooled item. Each page's items form a segment,
// opened by its first item, whose top starts MinTop and MaxTop and whose bottom starts MaxEnd.
void TfrxIEMatrix::SpoolItem(const TfrxIEMObject& Item) {
  if (!FStream) {
    FStream = std::make_unique<TStream>();
    if (!FStream->File.open())
      throw Exception(QStringLiteral("No temporary file for the table: ") + FStream->File.errorString());
    FStream->Data.setDevice(&FStream->File);
  }
  TStream& st = *FStream;
  const double top = Item.Top, end = Item.Top + Item.Height;
  if (!st.SegmentOpen) {
    st.Segments.push_back({st.File.pos(), st.Objects, 0, top, top, end});
    st.SegmentOpen = true;
  }
  TSpoolSegment& seg = st.Segments.back();
  // A top or bottom that is infinite or not a number marks the segment damaged, and MakeBands then
  // builds a single band.
  seg.Damaged = seg.Damaged || !std::isfinite(top) || !std::isfinite(end);
  seg.MinTop = std::min(seg.MinTop, top);
  seg.MaxTop = std::max(seg.MaxTop, top);
  seg.MaxEnd = std::max(seg.MaxEnd, end);
  ++seg.Count;
  ++st.Objects;
  const quint8 flags = (Item.IsText ? 1 : 0) | (Item.IsRichText ? 2 : 0) | (Item.RTL ? 4 : 0) | (Item.Header ? 8 : 0) |
                       (Item.Footer ? 16 : 0) | (Item.HTMLTags ? 32 : 0);
  st.Data << Item.Name << Item.Memo << Item.URL << Item.StyleIndex << flags << Item.Left << Item.Top << Item.Width
          << Item.Height;
  WriteImage(st.Data, Item.Image);
  if (st.Data.status() != QDataStream::Ok)
    throw Exception(QStringLiteral("The table spool could not be written: ") + st.File.errorString());
}

// Records a page. Objects added after this call are shifted down by the lowest edge so far, which
// also becomes the page's break (Value). Example: after content ending at 800, an object at top 10
// lands at 810.
void TfrxIEMatrix::AddPage(TPrinterOrientation Orientation, double PageWidth, double PageHeight, double LeftMargin,
                           double TopMargin, double RightMargin, double BottomMargin, bool MirrorMargins, int Index) {
  if (FStream) FStream->SegmentOpen = false;
  FDeltaY = FMaxHeight;
  TfrxIEMPage page;
  page.Value = FMaxHeight;
  page.Orientation = Orientation;
  page.Width = PageWidth;
  page.Height = PageHeight;
  page.LeftMargin = LeftMargin;
  page.TopMargin = TopMargin;
  page.RightMargin = RightMargin;
  page.BottomMargin = BottomMargin;
  // Odd Index values (1, 3, ...) swap the left and right margins.
  if (MirrorMargins && Index % 2 == 1) {
    std::swap(page.LeftMargin, page.RightMargin);
    page.MirrorMargin = true;
  }
  FPages.push_back(page);
}

// When shown, the progress display is closed before empty rows are removed. A streamed matrix is
// prepared by PrepareStreamed instead.
void TfrxIEMatrix::Prepare() {
  TfrxExportUserInterface* ui = ShowProgress ? frxExportUserInterface() : nullptr;
  std::unique_ptr<TfrxProgressDisplay> progress = ui ? ui->StartProgress() : nullptr;
  if (progress) {
    progress->SetMessage(QStringLiteral("Espere por favor"));
    ui->ProcessMessages();
  }
  if (FStream) {
    PrepareStreamed();
    progress.reset();
    return;
  }
  // The white fill goes first in the list, so every later object overwrites its cells in
  // BuildGrid. It starts at 0, or at the smallest edges when cropped, and the boundaries at 0 are
  // added.
  if (AreaFill) {
    TfrxIEMStyle white;
    white.Color = clWhite;
    auto fill = std::make_unique<TfrxIEMObject>();
    fill->StyleIndex = FindOrAddStyle(white);
    fill->Style = FIDStyles[size_t(fill->StyleIndex)].get();
    fill->Left = CropAreaFill ? FMinLeft : 0;
    fill->Top = CropAreaFill ? FMinTop : 0;
    fill->Width = FMaxWidth;
    fill->Height = FMaxHeight;
    TfrxIEMObjectList entry;
    entry.Obj = std::move(fill);
    FIDObjects.insert(FIDObjects.begin(), std::move(entry));
    AddPosition(FXPos, 0);
    AddPosition(FYPos, 0);
  }
  PlaceObjects();
  FWidth = int(FXPos.size());
  FHeight = int(FYPos.size());
  FRowBase = 0;
  FRows = FHeight;
  CheckGridSize(FWidth, FHeight);
  FMatrix.assign(size_t(FWidth) * size_t(FHeight), -1);
  BuildGrid();
  SplitCoveredObjects();
  if (FramesOptimization) DropSharedBorders();
  progress.reset();
  if (!EmptyLines) DeleteEmptyRows();
}

// Example: boundaries 0, 10, 30, 35 with row 1 empty. Row 1's height of 20 is removed, row 2 moves
// to 10 and the last row to 15, giving 0, 10, 15. Rows only move up, so copying cells in order
// overwrites nothing still needed.
void TfrxIEMatrix::DeleteEmptyRows() {
  // In one pass, as DeleteMatrixLine row by row would leave them: each kept
  // row moves up by the heights of the empty rows above it; the last row
  // stays.
  int kept = 0;
  double removed = 0;
  for (int y = 0; y < FHeight; ++y) {
    bool empty = y + 1 < FHeight;
    for (int x = 0; x < FWidth && empty; ++x) empty = Cell(x, y) < 0;
    if (empty) {
      removed += FYPos[size_t(y) + 1] - FYPos[size_t(y)];
      continue;
    }
    FYPos[size_t(kept)] = FYPos[size_t(y)] - removed;
    if (kept != y && FWidth > 0) std::copy_n(&Cell(0, y), FWidth, &Cell(0, kept));
    ++kept;
  }
  FYPos.resize(size_t(kept));
  FMatrix.resize(size_t(kept) * size_t(FWidth));
  FHeight = kept;
}

// Gaps are cut only after merging, so new boundaries are never merged away.
void TfrxIEMatrix::MergeBoundaries() {
  MergePositions(FXPos, Inaccuracy);
  MergePositions(FYPos, Inaccuracy);
  // Counted before the gaps are cut: one object of a huge height would
  // otherwise be cut into rows until memory ran out.
  CheckGridSize(double(FXPos.size()) + SplitCount(FXPos, MaxCellWidth),
                double(FYPos.size()) + SplitCount(FYPos, MaxCellHeight));
  SplitGaps(FXPos, MaxCellWidth);
  SplitGaps(FYPos, MaxCellHeight);
}

// Objects are located after merging, so an edge that lost its boundary lands on the next one. With
// 10 and 10.3 merged to 10.3, a left edge at 10 takes the column of 10.3.
void TfrxIEMatrix::PlaceObjects() {
  MergeBoundaries();
  for (TfrxIEMObjectList& entry : FIDObjects) {
    const TfrxIEMObject& obj = *entry.Obj;
    Locate(FXPos, obj.Left, obj.Left + obj.Width, entry.x, entry.dx);
    Locate(FYPos, obj.Top, obj.Top + obj.Height, entry.y, entry.dy);
  }
}

// Objects are written in list order, so a later object overwrites the cells of earlier ones it
// covers. The fill check looks only at the owner of the object's top-left cell, before the object
// writes its own cells. The variant is keyed by the object's index among all spooled objects.
void TfrxIEMatrix::BuildGrid() {
  for (size_t i = 0; i < FIDObjects.size(); ++i) {
    TfrxIEMObjectList& entry = FIDObjects[i];
    TfrxIEMObject& obj = *entry.Obj;
    // A transparent cell over a filled one shows that fill, unless its
    // text would vanish in it.
    if (obj.Style && obj.Style->Color == clNone && FWidth > 0 && FRows > 0) {
      const int under = Cell(entry.x, entry.y);
      const TfrxIEMStyle* below = under >= 0 ? FIDObjects[size_t(under)].Obj->Style : nullptr;
      if (below && below->Color != obj.Style->Color && below->Color != obj.Style->Font.Color) {
        const TColor fill = below->Color;
        if (FStream) FStream->Key = {kFillPhase, FBandFirstObject + qint64(i)};
        obj.StyleIndex = StyleVariant(obj.StyleIndex, [&](TfrxIEMStyle& s) { s.Color = fill; });
        obj.Style = FIDStyles[size_t(obj.StyleIndex)].get();
      }
    }
    // Spans are clipped to the grid's width and to the rows held, which are a band's rows when
    // streaming.
    const int right = std::min(FWidth, entry.x + entry.dx), bottom = std::min(FRowBase + FRows, entry.y + entry.dy);
    for (int y = entry.y; y < bottom; ++y) std::fill_n(&Cell(entry.x, y), std::max(0, right - entry.x), int(i));
  }
}

// Scans rows for cells owned by an object not yet marked whole. Each run found is as wide as
// possible, then extends down while its full width stays the owner's. A run matching the object's
// own place marks it whole; any other run becomes a fragment. Example: a 3 by 2 object at (0, 0)
// that lost cell (1, 0) becomes fragments (0, 0) 1 by 2, (2, 0) 1 by 2 and (1, 1) 1 by 1.
void TfrxIEMatrix::SplitCoveredObjects() {
  const int end = FRowBase + FRows;
  for (int y = FRowBase; y < end; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const int owner = Cell(x, y);
      if (owner < 0 || FIDObjects[size_t(owner)].Exist) continue;
      int dx = 0;
      while (x + dx < FWidth && Cell(x + dx, y) == owner) ++dx;
      int dy = 1;
      while (y + dy < end && Cell(x, y + dy) == owner) {
        int run = 0;
        while (run < dx && Cell(x + run, y + dy) == owner) ++run;
        if (run < dx) break;
        ++dy;
      }
      TfrxIEMObjectList& entry = FIDObjects[size_t(owner)];
      if (entry.x == x && entry.y == y && entry.dx == dx && entry.dy == dy)
        entry.Exist = true;
      else
        CutFragment(owner, x, y, dx, dy);
    }
}

// The fragment sits on grid boundaries, capped at the last one. The first fragment in scan order
// whose top and left both lie in the first two thirds of the object takes its text, picture and
// link, and later fragments get none. Example: with height 30, a fragment 15 down leaves 15 > 10
// and qualifies; one 25 down does not.
void TfrxIEMatrix::CutFragment(int Index, int x, int y, int dx, int dy) {
  TfrxIEMObject& uncut = *FIDObjects[size_t(Index)].Obj;
  auto part = std::make_unique<TfrxIEMObject>();
  part->Name = uncut.Name;
  part->StyleIndex = uncut.StyleIndex;
  part->Style = uncut.Style;
  part->Left = FXPos[size_t(x)];
  const std::vector<double>& rows = GridY();
  part->Top = rows[size_t(y)];
  part->Width = FXPos[size_t(std::min(x + dx, FWidth - 1))] - part->Left;
  part->Height = rows[size_t(std::min(y + dy, int(rows.size()) - 1))] - part->Top;
  part->Parent = &uncut;
  part->IsText = uncut.IsText;
  part->IsRichText = uncut.IsRichText;
  part->HTMLTags = uncut.HTMLTags;
  part->RTL = uncut.RTL;
  part->Header = uncut.Header;
  part->Footer = uncut.Footer;
  // A fragment in the first two thirds of the object takes its content.
  if (uncut.Top + uncut.Height - part->Top > uncut.Height / 3 &&
      uncut.Left + uncut.Width - part->Left > uncut.Width / 3) {
    part->Image = std::move(uncut.Image);
    uncut.Image = QImage();
    part->URL = std::move(uncut.URL);
    uncut.URL.clear();
    part->Memo = std::move(uncut.Memo);
    uncut.Memo.clear();
    uncut.IsText = true;
  }
  // The fragment keeps the frame sides that lie on the object's outline.
  if (part->Style && part->Style->FrameTyp != 0) {
    int sides = part->Style->FrameTyp;
    if (part->Left != uncut.Left) sides &= ~ftLeft;
    if (part->Top != uncut.Top) sides &= ~ftTop;
    if (part->Left + part->Width != uncut.Left + uncut.Width) sides &= ~ftRight;
    if (part->Top + part->Height != uncut.Top + uncut.Height) sides &= ~ftBottom;
    if (sides != part->Style->FrameTyp) {
      if (FStream) FStream->Key = {kFragmentPhase, qint64(y) * FWidth + x};
      part->StyleIndex = StyleVariant(part->StyleIndex, [&](TfrxIEMStyle& s) { s.FrameTyp = sides; });
      part->Style = FIDStyles[size_t(part->StyleIndex)].get();
    }
  }
  const int fragment = int(FIDObjects.size());
  TfrxIEMObjectList entry;
  entry.Obj = std::move(part);
  entry.x = x;
  entry.y = y;
  entry.dx = dx;
  entry.dy = dy;
  // Marking the fragment whole makes SplitCoveredObjects pass over its cells.
  entry.Exist = true;
  FIDObjects.push_back(std::move(entry));
  for (int row = y; row < y + dy; ++row)
    for (int col = x; col < x + dx; ++col)
      if (Cell(col, row) == Index) Cell(col, row) = fragment;
}

// Where neighbouring cells draw the same border with equal width and colour, only one border is
// kept. A top side goes when the cell above has a matching bottom side, and a left side goes when
// the cell to the left has a matching right side. Cells of the same object never count as
// neighbours.
void TfrxIEMatrix::DropSharedBorders() {
  // The row above the first held row belongs to the band before: its
  // styles were kept when that band was built.
  const std::vector<int>* above = FStream && FRowBase > 0 ? &FStream->Bands[FBand].Above : nullptr;
  for (int y = FRowBase; y < FRowBase + FRows; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const int owner = Cell(x, y);
      if (owner < 0) continue;
      TfrxIEMObject& obj = *FIDObjects[size_t(owner)].Obj;
      if (!obj.Style) continue;
      int sides = obj.Style->FrameTyp;
      const auto sharesStyle = [&](const TfrxIEMStyle* s, int Side) {
        return s && (s->FrameTyp & Side) && s->FrameWidth == obj.Style->FrameWidth &&
               s->FrameColor == obj.Style->FrameColor;
      };
      const auto shares = [&](int Other, int Side) {
        if (Other < 0 || Other == owner) return false;
        return sharesStyle(FIDObjects[size_t(Other)].Obj->Style, Side);
      };
      if ((sides & ftTop) && y > 0) {
        // At a band's first row the cell above is not held, so the styles recorded in Above for
        // that row are compared instead; an empty Above means none. At grid row 0 nothing is
        // above.
        const bool shared = y > FRowBase
                                ? shares(Cell(x, y - 1), ftBottom)
                                : above && !above->empty() && sharesStyle(GetStyleById((*above)[size_t(x)]), ftBottom);
        if (shared) sides &= ~ftTop;
      }
      if ((sides & ftLeft) && x > 0 && shares(Cell(x - 1, y), ftRight)) sides &= ~ftLeft;
      if (sides != obj.Style->FrameTyp) {
        if (FStream) FStream->Key = {kBorderPhase, qint64(y) * FWidth + x};
        obj.StyleIndex = StyleVariant(obj.StyleIndex, [&](TfrxIEMStyle& s) { s.FrameTyp = sides; });
        obj.Style = FIDStyles[size_t(obj.StyleIndex)].get();
      }
    }
}

// Rows below move up by the deleted row's height, and deleting the last row moves nothing. Rows
// out of range are ignored.
void TfrxIEMatrix::DeleteMatrixLine(int y) {
  if (y < 0 || y >= FHeight) return;
  const double height = y + 1 < FHeight ? FYPos[size_t(y) + 1] - FYPos[size_t(y)] : 0;
  for (size_t i = size_t(y) + 1; i < FYPos.size(); ++i) FYPos[i] -= height;
  FYPos.erase(FYPos.begin() + y);
  FMatrix.erase(FMatrix.begin() + std::ptrdiff_t(size_t(y) * size_t(FWidth)),
                FMatrix.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(FWidth)));
  --FHeight;
}

// --- streaming ---
//
// The walk spools each object and keeps only its edges. Prepare merges the
// boundaries of all pages as the whole matrix does, then cuts the pages
// into bands that share no grid row, and builds each band once to learn
// the styles the grid adds (numbered as the whole matrix would number
// them), the empty rows and the fragments. Reading a row builds its band
// again from the spool; a few bands are held.

const std::vector<double>& TfrxIEMatrix::GridY() const { return FStream ? FStream->GridY : FYPos; }

// The stream is detached while the file is flushed and rewound, then attached again for reading.
// GridY keeps every row, because objects are placed against all rows while FYPos may lose its
// empty ones later.
void TfrxIEMatrix::PrepareStreamed() {
  TStream& st = *FStream;
  st.SegmentOpen = false;
  st.Data.setDevice(nullptr);
  if (!st.File.flush() || !st.File.seek(0)) throw Exception(QStringLiteral("The table spool could not be read"));
  st.Data.setDevice(&st.File);
  MergeBoundaries();
  FWidth = int(FXPos.size());
  FHeight = int(FYPos.size());
  CheckGridSize(FWidth, FHeight);
  st.GridY = FYPos;
  MakeBands();

  // First build: styles, fragments, empty rows, the rows above each band.
  std::vector<char> empty(size_t(FHeight), 1);
  st.Recording = true;
  st.FirstNewStyle = GetStylesCount();
  st.Fragments = 0;
  for (size_t b = 0; b < st.Bands.size(); ++b) {
    BuildBand(b);
    TSpoolBand& band = st.Bands[b];
    band.FirstFragment = st.Fragments;
    // A band's fragments follow its objects in the list, so their count is the list size less the
    // band's object count.
    band.Fragments = int(FIDObjects.size()) - band.Count;
    st.Fragments += band.Fragments;
    for (int y = band.Row0; y < band.Row1; ++y)
      for (int x = 0; x < FWidth; ++x)
        if (Cell(x, y) >= 0) {
          empty[size_t(y)] = 0;
          break;
        }
    // The owner styles of the band's last row, including any variants this build gave them, are
    // kept for the next band's shared-border check.
    if (FramesOptimization && b + 1 < st.Bands.size() && band.Row1 > band.Row0) {
      std::vector<int>& above = st.Bands[b + 1].Above;
      above.assign(size_t(FWidth), -1);
      for (int x = 0; x < FWidth; ++x)
        if (const int owner = Cell(x, band.Row1 - 1); owner >= 0)
          above[size_t(x)] = FIDObjects[size_t(owner)].Obj->StyleIndex;
    }
  }
  st.Recording = false;
  // The working lists are emptied. Queries later rebuild bands from the spool, and FindOrAddStyle
  // then finds the renumbered styles instead of adding new ones.
  FIDObjects.clear();
  FMatrix.clear();
  RenumberStreamedStyles();

  // RowOfLine maps each kept row to its built grid row: with rows 0 to 3 and row 1 empty, it holds
  // 0, 2, 3.
  if (!EmptyLines) {
    // As DeleteEmptyRows: each kept row moves up by the empty rows above it.
    double removed = 0;
    std::vector<double> kept;
    for (int y = 0; y < FHeight; ++y) {
      if (empty[size_t(y)] && y + 1 < FHeight) {
        removed += FYPos[size_t(y) + 1] - FYPos[size_t(y)];
        continue;
      }
      kept.push_back(FYPos[size_t(y)] - removed);
      st.RowOfLine.push_back(y);
    }
    FYPos.swap(kept);
    FHeight = int(FYPos.size());
  }
}

// Gives each non-empty segment the rows its objects reach. Each band joins the bands before it
// while it starts above their objects' end, so no grid row is built by two bands. Example with
// boundaries 0, 10, 20, 30, 40: MinTop 10, MaxTop 20 and MaxEnd 35 give rows 1 to 4.
void TfrxIEMatrix::MakeBands() {
  TStream& st = *FStream;
  const std::vector<double>& rows = st.GridY;
  const int height = int(rows.size());
  std::vector<TSpoolBand>& bands = st.Bands;
  bool oneBand = height == 0;
  for (const TSpoolSegment& seg : st.Segments) {
    if (seg.Count == 0) continue;
    // Locate would put a top past the last boundary at row 0, outside its band, so the whole spool
    // becomes one band.
    if (seg.Damaged || (height > 0 && seg.MaxTop > rows.back())) oneBand = true;
    if (oneBand) break;
    // An object's rows are [lower(top), max(lower(top) + 1, lower(end))),
    // the end held to the last row.
    const int r0 = LowerIndex(rows, seg.MinTop);
    const int r1 = std::max(LowerIndex(rows, seg.MaxTop) + 1, std::min(LowerIndex(rows, seg.MaxEnd), height - 1));
    TSpoolBand band;
    band.Offset = seg.Offset;
    band.First = seg.First;
    band.Count = seg.Count;
    band.Row0 = r0;
    band.ObjectsEnd = r1;
    // A page reaching up into the bands before joins them.
    while (!bands.empty() && band.Row0 < bands.back().ObjectsEnd) {
      const TSpoolBand& before = bands.back();
      band.Offset = before.Offset;
      band.First = before.First;
      band.Count += before.Count;
      band.Row0 = std::min(band.Row0, before.Row0);
      band.ObjectsEnd = std::max(band.ObjectsEnd, before.ObjectsEnd);
      bands.pop_back();
    }
    bands.push_back(std::move(band));
  }
  // The single band starts at offset 0 with object 0 and holds every spooled object.
  if (oneBand || bands.empty()) {
    bands.assign(1, TSpoolBand{});
    bands[0].Count = st.Objects;
  }
  // Rows between bands go to the band above; the first band starts the grid.
  for (size_t b = 0; b < bands.size(); ++b) {
    bands[b].Row0 = b == 0 ? 0 : bands[b].Row0;
    bands[b].Row1 = b + 1 < bands.size() ? bands[b + 1].Row0 : height;
  }
}

// Reads the band's objects from its offset, locates them against the full row list, and builds
// only the band's rows. An object outside those rows means the spool and the bands disagree, and
// the build stops with an exception.
void TfrxIEMatrix::BuildBand(size_t b) {
  TStream& st = *FStream;
  const TSpoolBand& band = st.Bands[b];
  FBand = b;
  FBandFirstObject = band.First;
  FIDObjects.clear();
  FIDObjects.reserve(size_t(band.Count));
  if (!st.File.seek(band.Offset)) throw Exception(QStringLiteral("The table spool could not be read"));
  st.Data.resetStatus();
  for (int i = 0; i < band.Count; ++i) {
    TfrxIEMObjectList entry;
    entry.Obj = ReadItem(st.Data);
    entry.Obj->Style = GetStyleById(entry.Obj->StyleIndex);
    const TfrxIEMObject& obj = *entry.Obj;
    Locate(FXPos, obj.Left, obj.Left + obj.Width, entry.x, entry.dx);
    Locate(st.GridY, obj.Top, obj.Top + obj.Height, entry.y, entry.dy);
    FIDObjects.push_back(std::move(entry));
  }
  FRowBase = band.Row0;
  FRows = band.Row1 - band.Row0;
  for (const TfrxIEMObjectList& entry : FIDObjects)
    if (entry.y < FRowBase || entry.y >= FRowBase + FRows)
      throw Exception(QStringLiteral("An object lies outside its band of the table"));
  FMatrix.assign(size_t(FWidth) * size_t(FRows), -1);
  BuildGrid();
  SplitCoveredObjects();
  if (FramesOptimization) DropSharedBorders();
}

// Orders the styles added by the first build by their keys, keeps the adding order among equal
// keys, and moves the styles to match. Example: new styles 0, 1, 2 with keys (4, 7), (2, 30), (2,
// 5) become first + 2, first + 1 and first. The hash index is rebuilt and the Above lists are
// renumbered.
void TfrxIEMatrix::RenumberStreamedStyles() {
  TStream& st = *FStream;
  const int first = st.FirstNewStyle;
  const size_t added = st.Keys.size();
  if (added == 0) return;
  std::vector<int> order(added);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return st.Keys[size_t(a)] < st.Keys[size_t(b)]; });
  std::vector<int> renumbered(added);
  std::vector<std::unique_ptr<TfrxIEMStyle>> styles(added);
  for (size_t n = 0; n < added; ++n) {
    renumbered[size_t(order[n])] = first + int(n);
    styles[n] = std::move(FIDStyles[size_t(first + order[n])]);
  }
  for (size_t n = 0; n < added; ++n) FIDStyles[size_t(first) + n] = std::move(styles[n]);
  FStyleIndex.clear();
  for (size_t i = 0; i < FIDStyles.size(); ++i) FStyleIndex.emplace(StyleHash(*FIDStyles[i]), int(i));
  for (TSpoolBand& band : st.Bands)
    for (int& style : band.Above)
      if (style >= first) style = renumbered[size_t(style - first)];
  st.Keys.clear();
}

// Returns a held band, or builds it in the working lists and holds it, replacing the least
// recently used of three. A returned pointer, and the objects it holds, stay valid only until a
// later call replaces that slot.
const TfrxIEMatrix::TLoadedBand* TfrxIEMatrix::HeldBand(size_t b) const {
  TStream& st = *FStream;
  for (const auto& held : st.Held)
    if (held->Band == b) {
      held->Used = ++st.Clock;
      return held.get();
    }
  // Built in the matrix's working lists, then moved out to be held.
  auto* self = const_cast<TfrxIEMatrix*>(this);
  self->BuildBand(b);
  auto loaded = std::make_unique<TLoadedBand>();
  loaded->Band = b;
  loaded->Row0 = FRowBase;
  loaded->Rows = FRows;
  loaded->Objects = std::move(self->FIDObjects);
  loaded->Cells = std::move(self->FMatrix);
  loaded->Used = ++st.Clock;
  self->FIDObjects.clear();
  self->FMatrix.clear();
  if (st.Held.size() < kHeldBands) {
    st.Held.push_back(std::move(loaded));
    return st.Held.back().get();
  }
  auto oldest =
      std::min_element(st.Held.begin(), st.Held.end(), [](const auto& x, const auto& y) { return x->Used < y->Used; });
  *oldest = std::move(loaded);
  return oldest->get();
}

// Held bands are checked first. Otherwise the band is the last one starting at or before the row,
// and a row at or past that band's end has none.
const TfrxIEMatrix::TLoadedBand* TfrxIEMatrix::BandOfRow(int y) const {
  const std::vector<TSpoolBand>& bands = FStream->Bands;
  for (const auto& held : FStream->Held)
    if (y >= held->Row0 && y < held->Row0 + held->Rows) {
      held->Used = ++FStream->Clock;
      return held.get();
    }
  const auto after =
      std::upper_bound(bands.begin(), bands.end(), y, [](int row, const TSpoolBand& b) { return row < b.Row0; });
  if (after == bands.begin()) return nullptr;
  const auto band = std::prev(after);
  if (y >= band->Row1) return nullptr;
  return HeldBand(size_t(band - bands.begin()));
}

// --- queries ---

int TfrxIEMatrix::GetCell(int x, int y) const {
  // Returns -1 outside the grid. When streaming, the row is first mapped past the removed empty
  // rows, then the band-local index becomes an id; fragment ids come after all spooled objects.
  // Example: 100 objects and a band with First 40, Count 10 and FirstFragment 3 turn local 4 into
  // 44 and local 12 into 105.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return -1;
  if (!FStream) return FMatrix[size_t(y) * size_t(FWidth) + size_t(x)];
  const int row = FStream->RowOfLine.empty() ? y : FStream->RowOfLine[size_t(y)];
  const TLoadedBand* band = BandOfRow(row);
  if (!band) return -1;
  const int local = band->Cells[size_t(row - band->Row0) * size_t(FWidth) + size_t(x)];
  if (local < 0) return -1;
  const TSpoolBand& info = FStream->Bands[band->Band];
  return local < info.Count ? info.First + local : FStream->Objects + info.FirstFragment + (local - info.Count);
}

int TfrxIEMatrix::GetObjectsCount() const {
  return FStream ? FStream->Objects + FStream->Fragments : int(FIDObjects.size());
}

// Ids below Objects are spooled objects, found by First, and the rest are fragments, found by
// FirstFragment. A band without fragments shares its FirstFragment with the next band, so the
// search may land on it and steps back. Within a band's list, a fragment comes after the band's
// objects.
const TfrxIEMObjectList* TfrxIEMatrix::EntryById(int ObjIndex) const {
  if (ObjIndex < 0 || ObjIndex >= GetObjectsCount()) return nullptr;
  if (!FStream) return &FIDObjects[size_t(ObjIndex)];
  const std::vector<TSpoolBand>& bands = FStream->Bands;
  const bool fragment = ObjIndex >= FStream->Objects;
  const int key = fragment ? ObjIndex - FStream->Objects : ObjIndex;
  // The last band starting at or before the id.
  const auto after = std::upper_bound(bands.begin(), bands.end(), key, [&](int k, const TSpoolBand& b) {
    return k < (fragment ? b.FirstFragment : b.First);
  });
  if (after == bands.begin()) return nullptr;
  auto band = std::prev(after);
  // Bands without fragments share their start with the next one.
  while (fragment && band != bands.begin() && band->Fragments == 0) --band;
  const int local = fragment ? band->Count + key - band->FirstFragment : key - band->First;
  if (fragment ? key - band->FirstFragment >= band->Fragments : local >= band->Count) return nullptr;
  const TLoadedBand* held = HeldBand(size_t(band - bands.begin()));
  return &held->Objects[size_t(local)];
}

TfrxIEMObject* TfrxIEMatrix::GetObject(int x, int y) const { return GetObjectById(GetCell(x, y)); }

TfrxIEMStyle* TfrxIEMatrix::GetStyle(int x, int y) const {
  const TfrxIEMObject* obj = GetObject(x, y);
  return obj ? obj->Style : nullptr;
}

TfrxIEMObject* TfrxIEMatrix::GetObjectById(int ObjIndex) const {
  const TfrxIEMObjectList* entry = EntryById(ObjIndex);
  return entry ? entry->Obj.get() : nullptr;
}

// An unknown id leaves the outputs unchanged.
void TfrxIEMatrix::GetObjectPos(int ObjIndex, int& x, int& y, int& dx, int& dy) const {
  const TfrxIEMObjectList* found = EntryById(ObjIndex);
  if (!found) return;
  const TfrxIEMObjectList& entry = *found;
  x = entry.x;
  y = entry.y;
  dx = entry.dx;
  dy = entry.dy;
}

TfrxIEMStyle* TfrxIEMatrix::GetStyleById(int StyleIndex) const {
  if (StyleIndex < 0 || StyleIndex >= GetStylesCount()) return nullptr;
  return FIDStyles[size_t(StyleIndex)].get();
}

double TfrxIEMatrix::GetXPosById(int PosIndex) const {
  return PosIndex >= 0 && size_t(PosIndex) < FXPos.size() ? FXPos[size_t(PosIndex)] : 0;
}

double TfrxIEMatrix::GetYPosById(int PosIndex) const {
  return PosIndex >= 0 && size_t(PosIndex) < FYPos.size() ? FYPos[size_t(PosIndex)] : 0;
}

const TfrxIEMPage* TfrxIEMatrix::GetPageInfo(int Index) const {
  return Index >= 0 && size_t(Index) < FPages.size() ? &FPages[size_t(Index)] : nullptr;
}

namespace {

// A field of a page record, or its type's zero for no record.
template <class T>
T FieldOf(const TfrxIEMPage* Page, T TfrxIEMPage::*Field) {
  return Page ? Page->*Field : T{};
}

}  // namespace

// Each page value is 0, false or the enum's zero when the page index is out of range.
double TfrxIEMatrix::GetPageBreak(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::Value); }
double TfrxIEMatrix::GetPageWidth(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::Width); }
double TfrxIEMatrix::GetPageHeight(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::Height); }
double TfrxIEMatrix::GetPageLMargin(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::LeftMargin); }
double TfrxIEMatrix::GetPageTMargin(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::TopMargin); }
double TfrxIEMatrix::GetPageRMargin(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::RightMargin); }
double TfrxIEMatrix::GetPageBMargin(int Page) const { return FieldOf(GetPageInfo(Page), &TfrxIEMPage::BottomMargin); }
bool TfrxIEMatrix::GetPageMirrorMargin(int Page) const {
  return FieldOf(GetPageInfo(Page), &TfrxIEMPage::MirrorMargin);
}
TPrinterOrientation TfrxIEMatrix::GetPageOrientation(int Page) const {
  return FieldOf(GetPageInfo(Page), &TfrxIEMPage::Orientation);
}
