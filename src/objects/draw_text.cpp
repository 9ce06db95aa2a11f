/*
 * Lays out and draws the text of report objects. A caller sets the font, options, gaps and
 * rectangles, then SetText wraps each source line into FLines, with paragraph flags in FFlags and
 * per-character markup in FTags. Widths are measured on a private image at DefPPI, so layout does
 * not depend on the target device. CalcHeight, CalcWidth and GetOutBoundsText answer questions
 * about the wrapped text. DrawText places the block for alignment and rotation, and DrawTextLine
 * writes each line, spreading the difference between device and ideal widths over characters or
 * spaces. One engine is shared through frxDrawText, and Lock and Unlock guard it, since every call
 * reads or rewrites its members.
 */
#include "objects/draw_text.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "objects/hyphenation.h"
#include "platform/font.h"
#include "platform/painter_canvas.h"
#include "storage/report.h"

namespace {

// Halves go to the even neighbour.
int Round(double Value) { return static_cast<int>(std::lrint(Value)); }

// Converts object units at ScrPPI into measuring pixels at DefPPI; dividing by K goes back.
constexpr double K = double(TfrxDrawText::DefPPI) / TfrxDrawText::ScrPPI;

std::recursive_mutex& EngineMutex() {
  // Recursive, so a thread that already holds Lock can take it again.
  static std::recursive_mutex Mutex;
  return Mutex;
}

// Places Count increments of Value over Items[From..To] as evenly as
// halving allows.
void SpreadIncrements(std::vector<int>& Items, int From, int To, int Count, int Value) {
  if (Count <= 0 || To < From) return;
  // The increment goes at the end of the first half, and the rest are split between the halves.
  // For four items and two increments, indices 1 and 2 each get one.
  const int Half = std::max(1, (To - From + 1) / 2);
  Items[From + Half - 1] += Value;
  const int Rest = Count - 1;
  SpreadIncrements(Items, From, From + Half - 1, Rest / 2, Value);
  SpreadIncrements(Items, From + Half, To, Rest - Rest / 2, Value);
}

// Adds Amount, of either sign, to Items[From..To]: evenly, the remainder spread.
void Distribute(std::vector<int>& Items, int From, int To, int Amount) {
  const int Count = To - From + 1;
  if (Count <= 0 || Amount == 0) return;
  const int Sign = Amount < 0 ? -1 : 1;
  int Rest = std::abs(Amount);
  // The whole quotient goes to every item, and only the remainder is spread. For -7 over three
  // items, each gets -2 and the remaining -1 goes to the first, giving -3, -2, -2.
  if (Rest >= Count) {
    for (int I = From; I <= To; ++I) Items[I] += Rest / Count * Sign;
    Rest %= Count;
  }
  SpreadIncrements(Items, From, To, Rest, Sign);
}

bool SameLook(const TfrxHTMLTag& A, const TfrxHTMLTag& B) {
  // Used to split a line into drawing runs. Small is not compared, while MeasureLine splits on
  // Style alone.
  return A.Style == B.Style && A.Color == B.Color && A.Size == B.Size && A.AddY == B.AddY;
}

// The markup entry of character I; characters past the entries (which the
// wrapping never produces) continue the last one.
const TfrxHTMLTag& TagAt(TfrxHTMLTags Tags, int I) {
  // Text without entries is drawn in the default look.
  static const TfrxHTMLTag None;
  if (Tags.empty()) return None;
  return Tags[std::min<std::size_t>(I, Tags.size() - 1)];
}

bool IsWordEnd(QChar C) {
  return C == QLatin1Char(' ') || C == QLatin1Char('.') || C == QLatin1Char(',') || C == QLatin1Char('-') ||
         C == QLatin1Char(';');
}

// Chooses where the words of one line break before a hyphen. A word runs
// from its first position to the character before the next of " .,-;".
// Its end and last vowel are found once, however many lines it is broken
// over, so a long word costs linear time.
class TWordBreaker {
 public:
  explicit TWordBreaker(const QString& Line) : FLine(Line) {}

  // The length of the part of the word at WordStart (1-based) to put before
  // a hyphen when character Overflow does not fit; 0 when the word has no
  // break there.
  int Hyphenation(int WordStart, int Overflow) {
    // A new search happens on the first call and whenever WordStart lies outside the word cached
    // last time.
    if (FFrom == 0 || WordStart < FFrom || WordStart > FEnd) {
      FFrom = WordStart;
      FEnd = WordStart;
      while (FEnd <= FLine.size() && !IsWordEnd(FLine[FEnd - 1])) ++FEnd;
      // The last vowel is searched once for the whole word, from FFrom.
      FLastVowel = LastVowelOf(Word(FFrom));
    }
    // The cached vowel position is re-expressed from WordStart, and it clamps to 0 when the vowel
    // lies before WordStart. For example, FFrom 10, FLastVowel 6 and WordStart 13 give 3.
    const int LastVowel = std::max(0, FLastVowel - (WordStart - FFrom));
    // Overflow - WordStart counts the word's characters that fit before the overflowing one.
    return LastHyphenPoint(Word(WordStart), Overflow - WordStart, LastVowel);
  }

 private:
  // Start is 1-based, so the view begins at Start - 1 and runs up to FEnd.
  QStringView Word(int Start) const { return QStringView(FLine).mid(Start - 1, FEnd - Start); }

  // A reference, so the line must outlive the breaker, as WrapLine's local line does.
  const QString& FLine;
  int FFrom = 0;       // where the word was searched from, 0 before the first search
  int FEnd = 0;        // the position after the word
  int FLastVowel = 0;  // of the word from FFrom
};

}  // namespace

// The 1×1 image only carries a resolution of DefPPI for measuring; dots per inch become dots per
// metre by dividing by 0.0254.
TfrxDrawText::TfrxDrawText() : FMeasureImage(1, 1, QImage::Format_RGB32) {
  const int DotsPerMeter = Round(DefPPI / 0.0254);
  FMeasureImage.setDotsPerMeterX(DotsPerMeter);
  FMeasureImage.setDotsPerMeterY(DotsPerMeter);
  FMeasurePainter = std::make_unique<QPainter>(&FMeasureImage);
  FMeasureCanvas = std::make_unique<TPainterCanvas>(*FMeasurePainter);
}

// The canvas refers to the painter and the painter to the image, so they are released in that
// order, before the image member.
TfrxDrawText::~TfrxDrawText() {
  FMeasureCanvas.reset();
  FMeasurePainter.reset();
}

void TfrxDrawText::Lock() { EngineMutex().lock(); }
void TfrxDrawText::Unlock() { EngineMutex().unlock(); }

void TfrxDrawText::SetFont(const TFont& Font) {
  // An empty font name falls back to Arial.
  FFont.Name = Font.Name.isEmpty() ? QStringLiteral("Arial") : Font.Name;
  FFont.Style = Font.Style;
  FFont.Charset = Font.Charset;
  FFont.Color = ColorToRGB(Font.Color);
  // Measuring is done unrotated; the rotation is applied only when drawing.
  FFont.Escapement = 0;
  FFontSize = Font.Size();
  // The measuring height at DefPPI, stored negated as DrawText also does.
  FFont.Height = -MeasuringHeight();
  FMeasureCanvas->SetFont(FFont);
}

void TfrxDrawText::SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak, bool Clipped, bool Wysiwyg,
                              int Rotation) {
  FWordWrap = WordWrap;
  FHTMLTags = HTMLTags;
  FRTLReading = RTLReading;
  FWordBreak = WordBreak;
  FClipped = Clipped;
  FWysiwyg = Wysiwyg;
  // Normalises to 0..359: -90 becomes 270 and 450 becomes 90.
  FRotation = ((Rotation % 360) + 360) % 360;
  const double Angle = FRotation * std::numbers::pi / 180;
  FCos = std::cos(Angle);
  FSin = std::sin(Angle);
}

void TfrxDrawText::SetGaps(double ParagraphGap, double CharSpacing, double LineSpacing) {
  FParagraphGap = ParagraphGap;
  FCharSpacing = CharSpacing;
  FLineSpacing = LineSpacing;
}

void TfrxDrawText::SetDimensions(double ScaleX, double ScaleY, double PrintScale, const TRect& OriginalRect,
                                 const TRect& ScaledRect) {
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FPrintScale = PrintScale;
  FOriginalRect = OriginalRect;
  FScaledRect = ScaledRect;
}

// Points to measuring pixels, as size × DefPPI / 72, rounded.
int TfrxDrawText::MeasuringHeight() const { return Round(FFontSize * double(DefPPI) / 72); }

double TfrxDrawText::TextHeight() const { return MeasuringHeight() / K; }
double TfrxDrawText::LineHeight() const { return TextHeight() + FLineSpacing; }

double TfrxDrawText::CalcHeight() const {
  if (FLines.isEmpty()) return 0;
  double Height = LineHeight() * FLines.size();
  // A negative spacing is not taken after the last line: with h 20, spacing -2 and 3 lines, 3×18 +
  // 2 gives 56, which is 20 + 18 + 18.
  if (FLineSpacing < 0) Height -= FLineSpacing;
  return Height;
}

double TfrxDrawText::UnusedSpace() const {
  // The +1 counts both edge rows of the rectangle.
  const double Height = FOriginalRect.Bottom - FOriginalRect.Top + 1;
  const double Line = LineHeight();
  if (Line <= 0) return 0;
  const double Lines = std::trunc(Height / Line);
  if (Lines == 0) return 0;
  const double Rest = Height - Lines * Line;
  return Rest == 0 ? 0.0001 : Rest;
}

// Widths of the characters of Text (running sums when Cumulative) in
// FWidths; each run of one style is measured in one call. Sub- and
// superscript characters take two thirds of their width. Returns the total.
int TfrxDrawText::MeasureLine(Canvas& On, const QString& Text, TfrxHTMLTags Tags, int Spacing, bool Cumulative) {
  const int N = static_cast<int>(Text.size());
  // FWidths only grows; entries past N are left over from earlier lines.
  if (FWidths.size() < std::size_t(N)) FWidths.resize(N);
  TCanvasFont Font = On.Font();
  const int SavedStyle = Font.Style;
  int Total = 0;
  for (int Start = 0; Start < N;) {
    const TfrxHTMLTag& Look = TagAt(Tags, Start);
    int End = Start + 1;
    while (End < N && TagAt(Tags, End).Style == Look.Style) ++End;
    if (Font.Style != Look.Style) {
      Font.Style = Look.Style;
      On.SetFont(Font);
    }
    // The extents are running widths within the run, so the difference of neighbours gives each
    // character's width.
    const TTextExtents Extents = On.TextExtents(Text.mid(Start, End - Start));
    for (int I = Start; I < End; ++I) {
      const int Offset = I - Start;
      int Width = Extents.Extents[Offset] - (Offset ? Extents.Extents[Offset - 1] : 0) + Spacing;
      // Dividing by 1.5 gives two thirds: a width of 9 becomes 6.
      if (TagAt(Tags, I).Small) Width = Round(Width / 1.5);
      Total += Width;
      // In cumulative mode the total runs across the whole line, not per run.
      FWidths[I] = Cumulative ? Total : Width;
    }
    Start = End;
  }
  // Restores the style the caller's canvas had.
  if (Font.Style != SavedStyle) {
    Font.Style = SavedStyle;
    On.SetFont(Font);
  }
  return Total;
}

void TfrxDrawText::SetText(const QStringList& Lines) {
  FLines.clear();
  FFlags.clear();
  FPlainText.clear();
  FTags.Clear();
  FTags.AllowTags = FHTMLTags;
  FTags.SetDefaults(FFont.Color, FFontSize, FFont.Style);
  // For rotations from 90 to 179 and from 270 to 359, lines run along the rectangle's height.
  const bool Sideways = (FRotation >= 90 && FRotation <= 179) || (FRotation >= 270 && FRotation <= 359);
  const int Width = Sideways ? FOriginalRect.Bottom - FOriginalRect.Top : FOriginalRect.Right - FOriginalRect.Left;
  for (const QString& Source : Lines) {
    // An empty line becomes a space, so it still yields one output line and a markup entry.
    const QString Line = Source.isEmpty() ? QStringLiteral(" ") : Source;
    // FPlainText keeps the source lines, so GetOutBoundsText can cut it at a character position.
    FPlainText += Line + QStringLiteral("\r\n");
    const qsizetype First = FLines.size();
    // Passes the full width, the character spacing and the first line's width less the paragraph
    // gap, all in measuring pixels.
    WrapLine(Line, Round(K * Width), Round(K * FCharSpacing), Round(K * (Width - FParagraphGap)));
    // WrapLine always appends at least one line, so First indexes the paragraph's first output
    // line.
    FFlags[First] |= ParagraphStart;
    FFlags.back() |= ParagraphEnd;
  }
}

// Appends output lines for one source line. Its markup entries are handed
// to the output lines as they are taken, each once.
void TfrxDrawText::WrapLine(QString Line, int Full, int Spacing, int First) {
  // Strips the markup from Line, leaving one pending entry per remaining character.
  FTags.ExpandHTMLTags(Line);
  const TfrxHTMLTags Tags = FTags.Pending();
  const int N = static_cast<int>(Line.size());
  const auto Take = [&](QString Out, int From, int To, bool Hyphen) {
    FLines.append(std::move(Out));
    FFlags.push_back(0);
    FTags.CommitLine(From, To, Hyphen);
  };
  // A single character, or text without wrapping, becomes one line.
  if (N <= 1 || !FWordWrap) return Take(Line, 0, N, false);
  const int Total = MeasureLine(*FMeasureCanvas, Line, Tags, Spacing, true);
  // The whole line fits within the first line's width.
  if (Total < First) return Take(Line, 0, N, false);
  // Nothing measures again until the line is broken up: FWidths keeps the
  // running widths. Positions are 1-based, as the break rules count them.
  const auto CumAt = [&](int I) { return I == 0 ? 0 : FWidths[I - 1]; };
  TWordBreaker Breaker(Line);
  int Start = 1;
  int Base = 0;
  // LastSpace equal to Start means no break space has been seen on this output line yet.
  int LastSpace = Start;
  // The first output line uses the indented width; later ones use Full.
  int Limit = First;
  int I = 1;
  while (I <= N) {
    // Spaces inside DontWRAP markup are not break points.
    if (Line[I - 1] == QLatin1Char(' ') && !(FHTMLTags && Tags[I - 1].DontWRAP)) LastSpace = I;
    // CumAt(I) - Base is the width from Start through character I.
    if (CumAt(I) - Base <= Limit) {
      ++I;
      continue;
    }
    // Character I does not fit: take a line.
    QString Out;
    int Taken = 0;  // markup entries that go with the line
    int Hyphen = 0;
    int Break = 0;
    if (LastSpace != Start) {
      const int D = LastSpace - Start;
      // Tries to hyphenate the word after the space, which holds the overflowing character.
      Hyphen = FWordBreak ? Breaker.Hyphenation(LastSpace + 1, I) : 0;
      if (Hyphen > 0) {
        // The line keeps the space and Hyphen characters of the next word, plus "-". For Start 1,
        // LastSpace 6 and Hyphen 3, it takes characters 1..9 and the next line starts at 10.
        Out = Line.mid(Start - 1, D + 1 + Hyphen) + QLatin1Char('-');
        Taken = D + 1 + Hyphen;
        LastSpace += Hyphen;
        Break = LastSpace;
      } else {
        Out = Line.mid(Start - 1, D);
        // The space is left out of the text but counted in Taken, so its markup entry is used up.
        Taken = D + 1;
        Break = LastSpace;
      }
    } else if (I == Start) {
      // A first character that is too wide on its own is still taken alone, so the loop always
      // advances.
      Out = Line.mid(I - 1, 1);
      Taken = 1;
      Break = I;
    } else {
      Hyphen = FWordBreak ? Breaker.Hyphenation(Start, I) : 0;
      if (Hyphen > 0) {
        Out = Line.mid(Start - 1, Hyphen) + QLatin1Char('-');
        Taken = Hyphen;
        Break = Start + Hyphen - 1;
      } else {
        // Hard cut before the overflowing character: for Start 1 and I 8, characters 1..7 are
        // taken.
        Out = Line.mid(Start - 1, I - Start);
        Taken = I - Start;
        Break = I - 1;
      }
    }
    // The next line's first character continues the run of this line's last.
    if (Hyphen == 0 && Break < N && Tags[Break].Default) FTags.PendingAt(Break).AssignLook(Tags[Break - 1]);
    // CommitLine takes 0-based bounds, from Start - 1 up to the end of the taken entries.
    Take(std::move(Out), Start - 1, Start - 1 + Taken, Hyphen > 0);
    Start = Break + 1;
    // The next line is measured from zero at its own start.
    Base = CumAt(Break);
    LastSpace = Start;
    Limit = Full;
    I = Break + 1;
  }
  // The rest of the line, which fits, is the last output line.
  if (Start <= N) Take(Line.mid(Start - 1), Start - 1, N, false);
}

void TfrxDrawText::SetParaBreaks(bool FirstParaBreak, bool LastParaBreak) {
  if (FLines.isEmpty()) return;
  // A paragraph continued from earlier text has no first-line indent.
  if (FirstParaBreak) FFlags.front() &= ~ParagraphStart;
  // Without ParagraphEnd, a justified last line is stretched like the others.
  if (LastParaBreak) FFlags.back() &= ~ParagraphEnd;
}

QString TfrxDrawText::WrappedText() const { return FLines.join(QStringLiteral("\r\n")); }

double TfrxDrawText::CalcWidth() {
  double Widest = 0;
  for (int I = 0; I < FLines.size(); ++I) {
    const QString& Line = FLines[I];
    // Measured without spacing; the spacing and the paragraph gap are added per line below.
    double Width = MeasureLine(*FMeasureCanvas, Line, I < FTags.Count() ? FTags[I] : TfrxHTMLTags(), 0, false);
    Width += Round(K * Line.size() * FCharSpacing);
    if (FFlags[I] & ParagraphStart) Width += Round(K * FParagraphGap);
    Widest = std::max(Widest, Width);
  }
  return Widest / K;
}

QString TfrxDrawText::GetOutBoundsText(bool& ParaBreak) {
  ParaBreak = false;
  if (FLines.isEmpty()) return {};
  const double Line = LineHeight();
  if (Line <= 0) return {};
  // The number of whole lines that fit in the rectangle's height.
  const double Fits = std::trunc((FOriginalRect.Bottom - FOriginalRect.Top + 1) / Line);
  const int N = static_cast<int>(std::clamp<double>(Fits, 0, FLines.size()));
  // When every committed line fits, nothing is cut off.
  if (N >= FTags.Count()) return {};
  const bool EndsWithHyphen = N > 0 && FLines[N - 1].endsWith(QLatin1Char('-'));
  // ParaBreak reports that the cut falls inside a paragraph.
  if (N > 0 && !(FFlags[N - 1] & ParagraphEnd)) ParaBreak = true;
  FLines.erase(FLines.begin() + N, FLines.end());
  FFlags.resize(N);
  // The first cut-off character's entry holds its 1-based Position in FPlainText.
  const TfrxHTMLTag Look = TagAt(FTags[N], 0);
  const int From = std::clamp(Look.Position - 1, 0, int(FPlainText.size()));
  QString Result = FPlainText.mid(From);
  // A continued paragraph does not begin with the space it was broken at.
  if (ParaBreak && Result.startsWith(QLatin1Char(' '))) Result.remove(0, 1);
  FPlainText.truncate(From);
  // The kept plain text ends with the hyphen its last line showed.
  if (FWordBreak && EndsWithHyphen) FPlainText += QLatin1Char('-');
  FTags.Truncate(N);
  if (FHTMLTags) {
    // The cut-off text reopens its first character's style, so it ends up in the form
    // <font><u><i><b>text.
    if (Look.Style & fsBold) Result.prepend(QStringLiteral("<b>"));
    if (Look.Style & fsItalic) Result.prepend(QStringLiteral("<i>"));
    if (Look.Style & fsUnderline) Result.prepend(QStringLiteral("<u>"));
    const TColor Rgb = ColorToRGB(Look.Color) & 0xFFFFFF;
    // The low byte is written first: Rgb 0x0000FF gives FF0000.
    const QString Hex = QStringLiteral("%1%2%3")
                            .arg(Rgb & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((Rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((Rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    Result.prepend(QStringLiteral("<font color=\"#%1\">").arg(Hex));
  }
  return Result;
}

QString TfrxDrawText::DeleteTags(const QString& Text) {
  QString Result = Text;
  FTags.ExpandHTMLTags(Result);
  // Hands every pending entry on in one CommitLine call, as one line without a hyphen.
  FTags.CommitLine(0, static_cast<int>(FTags.Pending().size()), false);
  return Result;
}

// --- drawing ---

int TfrxDrawText::TargetHeight(const Canvas& Target, int Size) const {
  // Printer: points to device pixels at the printer's vertical resolution, times the print scale.
  // Screen: points at 96 ppi, times FScaleY.
  if (Target.IsPrinter()) return Round(Target.PixelsPerInch().height() * Size * FPrintScale / 72);
  return Round(Size * FScaleY * 96 / 72);
}

// The ideal height of the block of lines on the device.
int TfrxDrawText::BlockHeight(const Canvas& Target) const {
  const double N = FLines.size();
  if (Target.IsPrinter()) {
    const int DpiY = std::max(1, Target.PixelsPerInch().height());
    const double E = double(DefPPI) / DpiY / FPrintScale;
    // E is measuring pixels per device pixel, so the ideal measuring block is converted back to
    // the device.
    return Round((FLineSpacing * FScaleY * E * N + MeasuringHeight() * N) / E);
  }
  return Round((FLineSpacing * K * N + MeasuringHeight() * N) / K * FScaleY);
}

void TfrxDrawText::SetTargetStyle(Canvas& Target, const TfrxHTMLTag& Tag) {
  TCanvasFont Font = Target.Font();
  Font.Style = Tag.Style;
  Font.Color = ColorToRGB(Tag.Color);
  Font.Height = -TargetHeight(Target, Tag.Size);
  Target.SetFont(Font);
}

void TfrxDrawText::DrawText(Canvas& Target, TfrxHAlign HAlign, TfrxVAlign VAlign) {
  if (FLines.isEmpty()) return;
  TCanvasFont Font = FFont;
  Font.Height = -TargetHeight(Target, FFontSize);
  // Escapement is in tenths of a degree.
  Font.Escapement = FRotation * 10;
  Target.SetFont(Font);
  const TCanvasBrush SavedBrush = Target.Brush();
  // A clear brush, so text leaves its background unpainted; the caller's brush is restored at the
  // end.
  Target.SetBrush({clWhite, TBrushStyle::bsClear});

  // Line steps: the device's own line height, corrected toward the ideal
  // block height.
  const int N = static_cast<int>(FLines.size());
  const int H = TargetHeight(Target, FFontSize);
  const int Spacing = Round(FLineSpacing * FScaleY);
  const int Block = BlockHeight(Target);
  // N - 1 steps, each the device line height plus spacing.
  std::vector<int> Gaps(std::max(0, N - 1), H + Spacing);
  // Spreads the difference from the ideal block over the steps: four lines of 20 make 80, and a
  // block of 83 adds 1 to each of the three steps.
  if (FWysiwyg && N > 1) Distribute(Gaps, 0, N - 2, Block - N * (H + Spacing));

  // Where the block starts, how wide its lines are and how much room it has.
  const double AbsSin = std::abs(FSin);
  const double AbsCos = std::abs(FCos);
  const int L = FScaledRect.Left, T = FScaledRect.Top, R = FScaledRect.Right, B = FScaledRect.Bottom;
  // The line length that fits the box for an oblique rotation; 0 at 90 and 270 degrees, where the
  // cosine is 0.
  const int Oblique = AbsCos > 0 ? Round((R - L - AbsSin * Block) / AbsCos) : 0;
  int X = L, Y = T, Width = R - L, Room = B - T;
  double CosV = 1, SinV = 0;
  const int Theta = FRotation;
  // At 0 degrees, the box's top-left corner and full size apply.
  if (Theta == 0) {
  } else if (Theta < 90) {
    Y = T + Round(AbsSin * Oblique);
    Width = Oblique;
    Room = Block + (B - Y) - Round(AbsCos * Block);
  } else if (Theta == 90) {
    Y = B;
    Width = B - T;
    Room = R - L;
    CosV = 0;
    SinV = 1;
  } else if (Theta < 180) {
    X = L + Round(AbsCos * Oblique);
    Y = B;
    Width = Oblique;
    Room = Block + (B - T) - Round(AbsCos * Block + AbsSin * Oblique);
    CosV = -1;
  } else if (Theta == 180) {
    X = R;
    Y = B;
    CosV = -1;
  } else if (Theta < 270) {
    X = R;
    Y = B - Round(AbsSin * Oblique);
    Width = Oblique;
    Room = Block + (Y - T) - Round(AbsCos * Block);
    CosV = -1;
  } else if (Theta == 270) {
    X = R;
    Width = B - T;
    Room = R - L;
    CosV = 0;
    SinV = -1;
  } else {
    X = L + Round(AbsSin * Block);
    Width = Oblique;
    Room = Block + (B - T) - Round(AbsSin * Oblique + AbsCos * Block);
  }
  // Free space is moved along the direction perpendicular to the lines: all of it for bottom
  // alignment, half of it for centre.
  const int Free = Room - Block;
  if (VAlign == TfrxVAlign::vaBottom) {
    X += Round(Free * SinV);
    Y += Round(CosV * Free);
  } else if (VAlign == TfrxVAlign::vaCenter) {
    X += Round(Free * SinV / 2);
    Y += Round(CosV * Free / 2);
  }

  for (int I = 0; I < N; ++I) {
    const bool Left = HAlign == TfrxHAlign::haLeft || HAlign == TfrxHAlign::haBlock;
    // Only left-aligned and justified lines are indented at paragraph starts.
    const int Indent = (FFlags[I] & ParagraphStart) && Left ? Round(FParagraphGap * FScaleX) : 0;
    TfrxHAlign Align = HAlign;
    // The last line of a justified paragraph is not stretched; it goes to the reading direction's
    // start side.
    if (HAlign == TfrxHAlign::haBlock && (FFlags[I] & ParagraphEnd))
      Align = FRTLReading ? TfrxHAlign::haRight : TfrxHAlign::haLeft;
    DrawTextLine(Target, I, Align, Width - Indent, X + Indent, Y);
    if (I + 1 < N) {
      // The next line moves by the step along the rotated direction.
      Y += Round(Gaps[I] * FCos);
      X += Round(Gaps[I] * FSin);
    }
  }
  Target.SetBrush(SavedBrush);
}

void TfrxDrawText::DrawTextLine(Canvas& Target, int Index, TfrxHAlign Align, int Width, int X, int Y) {
  const QString& Text = FLines[Index];
  const int N = static_cast<int>(Text.size());
  if (N == 0) return;
  const TfrxHTMLTags Tags = Index < FTags.Count() ? FTags[Index] : TfrxHTMLTags();
  const TfrxHTMLTag& First = TagAt(Tags, 0);

  // The advances the device gives the line, measured at the text's own size
  // (smaller characters scale down).
  TCanvasFont Base = Target.Font();
  // Measured at the base size, so the previous line's last markup size does not affect the
  // advances.
  Base.Height = -TargetHeight(Target, FFontSize);
  Target.SetFont(Base);
  const int DeviceSpacing = Round(FCharSpacing * FScaleX);
  const int Device = MeasureLine(Target, Text, Tags, DeviceSpacing, false);
  if (FAdvances.size() < std::size_t(N)) FAdvances.resize(N);
  // Copied before the Wysiwyg measurement below overwrites FWidths.
  std::copy(FWidths.begin(), FWidths.begin() + N, FAdvances.begin());
  if (!Tags.empty()) SetTargetStyle(Target, First);

  // A justified line fills the width between its spaces; any other takes
  // the width it has at 600 dpi in the Wysiwyg mode (measured only then),
  // else the device's own.
  std::vector<int> Spaces;
  if (Align == TfrxHAlign::haBlock)
    for (int I = 0; I < N; ++I)
      if (Text[I] == QLatin1Char(' ') || Text[I] == QChar(0xA0)) Spaces.push_back(I);
  // The spacing after the last character is not part of the text's width.
  int Wanted = Device - DeviceSpacing;
  if (FWysiwyg && Spaces.empty()) {
    const int IdealSpacing = Round(FCharSpacing * K);
    const int Ideal = MeasureLine(*FMeasureCanvas, Text, Tags, IdealSpacing, false) - IdealSpacing;
    if (Target.IsPrinter())
      Wanted = Round(Ideal * FPrintScale / (double(DefPPI) / std::max(1, Target.PixelsPerInch().width())));
    else
      Wanted = Round(Ideal / K * FScaleX);
  }
  // Unjustified lines are adjusted to Wanted, justified ones to fill Width, with the trailing
  // spacing allowed for in both.
  const int Surplus = Spaces.empty() ? Wanted + DeviceSpacing - Device : std::abs(Width) + DeviceSpacing - Device;

  if (Align == TfrxHAlign::haRight) {
    // U is the room left of the text; the +1 and -1 cancel at zero rotation.
    const int U = Width - Wanted + 1;
    X += Round(U * FCos) - 1;
    Y -= Round(U * FSin);
    if (FRotation == 0 && (Target.Font().Style & (fsBold | fsItalic))) X -= 1;
  } else if (Align == TfrxHAlign::haCenter) {
    const int U = Width - Wanted;
    X += Round(U / 2.0 * FCos);
    Y -= Round(U / 2.0 * FSin);
  }
  if (!Spaces.empty()) {
    const int Sign = Surplus < 0 ? -1 : 1;
    const int E = std::abs(Surplus);
    const int Count = static_cast<int>(Spaces.size());
    // The first E % Count spaces get one extra: a surplus of 7 over three spaces gives 3, 2 and 2.
    for (int J = 0; J < Count; ++J) FAdvances[Spaces[J]] += (E / Count + (J < E % Count ? 1 : 0)) * Sign;
  } else {
    Distribute(FAdvances, 0, N - 1, Surplus);
  }

  TTextOutOptions Options;
  if (FClipped) Options.ClipRect = FScaledRect;
  Options.RightToLeft = FRTLReading;
  // AddY shifts a run up or down in proportion to its size.
  int Offset = Round(First.AddY * First.Size * FScaleY);
  for (int Start = 0; Start < N;) {
    int End = Start + 1;
    while (End < N && SameLook(TagAt(Tags, End), TagAt(Tags, Start))) ++End;
    // The advances are passed only in Wysiwyg mode; otherwise the device spaces the characters
    // itself.
    if (FWysiwyg)
      Options.Advances.assign(FAdvances.begin() + Start, FAdvances.begin() + End);
    else
      Options.Advances.clear();
    Target.TextOut(X + Round(Offset * FSin), Y + Round(Offset * FCos), Text.mid(Start, End - Start), Options);
    int Sum = 0;
    for (int I = Start; I < End; ++I) Sum += FAdvances[I];
    // Unrotated text moves by the exact sum; rotated text moves by its component along the line.
    if (FRotation == 0) {
      X += Sum;
    } else {
      X += Round(Sum * FCos);
      Y -= Round(Sum * FSin);
    }
    if (End < N) {
      const TfrxHTMLTag& Next = TagAt(Tags, End);
      SetTargetStyle(Target, Next);
      // The next run's style and offset are set before it is drawn.
      Offset = Round(Next.AddY * Next.Size * FScaleY);
    }
    Start = End;
  }
}

TfrxDrawText& frxDrawText() {
  // One engine per process, created on first use.
  static TfrxDrawText Engine;
  return Engine;
}

// A null report uses the shared engine.
TfrxDrawText& frxDrawTextOf(TfrxReport* Report) { return Report ? Report->Attached<TfrxDrawText>() : frxDrawText(); }
