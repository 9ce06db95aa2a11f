/*
 * Lays out, measures and draws a memo's text through the report's text engine. Each public entry
 * point holds a TfrxDrawTextLock while PrepareDrawText loads the engine with the font (the
 * highlight's when active), options, gaps, lines and the object and device rectangles; the caller
 * then measures, wraps, splits or draws with it. Draw first rewrites placeholders, then fills,
 * frames, rules and draws the text, and puts the fill colour back afterwards. InitPart and
 * DrawPart split the text over pages, with FPartText carrying what did not fit.
 */
#include <algorithm>
#include <cmath>

#include "objects/align_children.h"
#include "objects/frame.h"
#include "objects/memo_view.h"
#include "storage/report.h"

namespace {

// The text area of AutoWidth measuring: wide enough never to wrap.
constexpr TRect kUnboundedArea{0, 0, 10000, 10000};

// Replaces the first occurrence of Placeholder (any case) in Text.
bool ReplaceFirst(QString& Text, QLatin1StringView Placeholder, const QString& Value) {
  const qsizetype At = Text.indexOf(Placeholder, 0, Qt::CaseInsensitive);
  if (At < 0) return false;
  Text.replace(At, Placeholder.size(), Value);
  return true;
}

// Restores a view's fill colour when it goes out of scope.
class TColorRestorer {
 public:
  explicit TColorRestorer(TfrxView& View) : FView(View), FColor(View.Color()) {}
  ~TColorRestorer() { FView.SetColor(FColor); }
  TColorRestorer(const TColorRestorer&) = delete;
  TColorRestorer& operator=(const TColorRestorer&) = delete;

 private:
  TfrxView& FView;
  TColor FColor;
};

}  // namespace

// Horizontal space the text loses beside its measured width: both gaps, the inner part of each
// drawn side line and the shadow once. With GapX 2, no side lines and a shadow of 4 it is 8.
double TfrxCustomMemoView::HorizontalInset() const {
  const TfrxFrame& frame = Frame();
  double inset = 2 * GapX;
  if (frame.Typ & ftLeft) inset += (frame.Width() - 1) / 2;
  if (frame.Typ & ftRight) inset += frame.Width() / 2;
  if (frame.DropShadow) inset += frame.ShadowWidth;
  return inset;
}

double TfrxCustomMemoView::VerticalInset() const {
  const TfrxFrame& frame = Frame();
  double inset = 2 * GapY;
  if (frame.Typ & ftTop) inset += (frame.Width() - 1) / 2;
  if (frame.Typ & ftBottom) inset += frame.Width() / 2;
  if (frame.DropShadow) inset += frame.ShadowWidth;
  return inset;
}

// The view rectangle at this scale, less the frame's inner half and the gaps.
TRect TfrxCustomMemoView::TextRectAt(double ScaleX, double ScaleY, double OffsetX, double OffsetY) const {
  const TfrxFrame& frame = Frame();
  const int x = frxRound(AbsLeft() * ScaleX + OffsetX);
  const int y = frxRound(AbsTop() * ScaleY + OffsetY);
  int x1 = frxRound((AbsLeft() + Width()) * ScaleX + OffsetX);
  int y1 = frxRound((AbsTop() + Height()) * ScaleY + OffsetY);
  // The shadow strip along the right and bottom comes off before the frame lines and gaps are
  // taken.
  if (frame.DropShadow) {
    x1 -= frxRound(frame.ShadowWidth * ScaleX);
    y1 -= frxRound(frame.ShadowWidth * ScaleY);
  }
  const double fw = frame.Width();
  const int gx = frxRound(ScaleX * GapX);
  const int gy = frxRound(ScaleY * GapY);
  const int a = (frame.Typ & ftLeft) ? frxRound((ScaleX * fw - 1) / 2) : 0;
  const int b = (frame.Typ & ftTop) ? frxRound((ScaleY * fw - 1) / 2) : 0;
  const int c = (frame.Typ & ftRight) ? frxRound(ScaleX * fw / 2) : 0;
  const int d = (frame.Typ & ftBottom) ? frxRound(ScaleY * fw / 2) : 0;
  // At ScaleX 1, OffsetX 0, AbsLeft 10, Width 100, GapX 2 and no frame or shadow, x is 10 and x1
  // is 110, so the rectangle runs from 12 to 109 (110 - 2 + 1).
  return {x + a + gx, y + b + gy, x1 - c - gx + 1, y1 - d - gy + 1};
}

void TfrxCustomMemoView::PrepareDraw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  TfrxStretcheable::PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  TextRect = TextRectAt(ScaleX, ScaleY, OffsetX, OffsetY);
}

// The width follows the text; a right-aligned memo keeps its right edge, a
// centred one its centre.
void TfrxCustomMemoView::ApplyAutoWidth(TfrxDrawText& Engine) {
  // Measured at scale 1 in kUnboundedArea, so no line wraps while the width is taken.
  Engine.SetDimensions(1, 1, 1, kUnboundedArea, kUnboundedArea);
  Engine.SetText(FMemo.Lines());
  const double oldWidth = Width();
  const double newWidth = Engine.CalcWidth() + HorizontalInset();
  SetWidth(newWidth);
  // With an old width of 100 and a new one of 60, a right-aligned memo moves its left edge by 40,
  // a centred one by 20, and a left-aligned one stays.
  if (HAlign == TfrxHAlign::haRight)
    SetLeft(Left() + oldWidth - newWidth);
  else if (HAlign == TfrxHAlign::haCenter)
    SetLeft(Left() + (oldWidth - newWidth) / 2);
  // The width has changed, so the parent's Align settings are applied again.
  if (TfrxComponent* parent = Parent()) frxAlignChildViews(*parent);
}

TfrxDrawText& TfrxCustomMemoView::PrepareDrawText(double ScaleX, double ScaleY, double OffsetX, double OffsetY,
                                                  const std::optional<TRect>& Area) {
  // The engine comes from the report, not from this memo, so every setting is loaded anew here,
  // and callers hold a TfrxDrawTextLock while they use the returned reference.
  TfrxDrawText& engine = frxDrawTextOf(dynamic_cast<TfrxReport*>(GetReport()));
  engine.UseDefaultCharset = UseDefaultCharset;
  engine.SetFont(FHighlight.Active ? FHighlight.Font : Font());
  engine.SetOptions(WordWrap, AllowHTMLTags, RTLReading, WordBreak, Clipped, Wysiwyg, FRotation);
  engine.SetGaps(ParagraphGap, CharSpacing, LineSpacing);
  // AutoWidth changes Width before the rectangles below are taken, so they use the new width; in
  // the designer the width stays as set.
  if (AutoWidth && !IsDesigning) ApplyAutoWidth(engine);
  // Device rectangle at the drawing scale, object rectangle at scale 1 with no offset; a given
  // Area replaces both.
  const TRect device = Area ? *Area : TextRectAt(ScaleX, ScaleY, OffsetX, OffsetY);
  const TRect object = Area ? *Area : TextRectAt(1, 1, 0, 0);
  engine.SetDimensions(ScaleX, ScaleY, PrintScale, object, device);
  engine.SetText(FMemo.Lines());
  engine.SetParaBreaks(FFirstParaBreak, FLastParaBreak);
  return engine;
}

void TfrxCustomMemoView::ReplacePlaceholders() {
  // Runs only at run time with expressions allowed. SetText makes the replacement lasting, so a
  // later Draw finds no placeholder left.
  if (IsDesigning || !AllowExpressions) return;
  // Both placeholders start with a bracket, and most texts have none: the
  // lines are not joined for them.
  const QStringList& lines = FMemo.Lines();
  if (std::none_of(lines.begin(), lines.end(), [](const QString& line) { return line.contains(QLatin1Char('[')); }))
    return;
  QString text = Text();
  // Each placeholder is replaced once, at its first occurrence, in any letter case: with
  // TotalPages 12, "[totalpages#]" becomes "12".
  bool changed = ReplaceFirst(text, QLatin1StringView("[TOTALPAGES#]"), QString::number(TotalPages));
  // Copy names come from report variables, which only a report run has.
  changed |= ReplaceFirst(text, QLatin1StringView("[COPYNAME#]"), QString());
  if (changed) SetText(text);
}

void TfrxCustomMemoView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  ReplacePlaceholders();
  // Taken before the highlight colour is set, so the destructor restores the memo's own colour
  // after drawing.
  const TColorRestorer colorBack(*this);
  const TfrxDrawTextLock lock;
  // Runs before PrepareDraw, so any AutoWidth change of Width is in place when PrepareDraw takes
  // the view's rectangle.
  TfrxDrawText& engine = PrepareDrawText(ScaleX, ScaleY, OffsetX, OffsetY);
  if (FHighlight.Active) SetColor(FHighlight.Color);
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  DrawFrame();
  // Ruled lines come before the text, so the text lies over them, and only on unrotated memos.
  if (Underlines && FRotation == 0) DrawUnderlines(engine);
  engine.DrawText(ACanvas, HAlign, VAlign);
}

// Ruled lines one line height apart, from the first line's foot down to
// the bottom of the object.
void TfrxCustomMemoView::DrawUnderlines(const TfrxDrawText& Engine) {
  // Uses the canvas, scale and coordinates stored by PrepareDraw, so it runs only after it.
  Canvas& canvas = *FCanvas;
  const TCanvasPen saved = canvas.Pen();
  TCanvasPen pen;
  pen.Color = ColorToRGB(Frame().Color());
  pen.Width = FFrameWidth;
  canvas.SetPen(pen);
  const double step = Engine.LineHeight() * FScaleY;
  // A line height of 0 would never advance t, so nothing is ruled then.
  if (step > 0) {
    // With FY 0, GapY 2, LineSpacing 2, FScaleY 1 and a line height of 15, lines fall at 16, 31,
    // 46 and on while below FY1.
    for (double t = FY + (GapY - LineSpacing + 1) * FScaleY + step; t < FY1; t += step) {
      const int y = frxRound(t);
      canvas.MoveTo(FX, y);
      canvas.LineTo(FX1, y);
    }
  }
  canvas.SetPen(saved);
}

double TfrxCustomMemoView::CalcHeight() {
  const TfrxDrawTextLock lock;
  // With AutoWidth the height is measured in kUnboundedArea, unwrapped like the width; otherwise
  // in the memo's own rectangle.
  const std::optional<TRect> area = AutoWidth ? std::optional<TRect>(kUnboundedArea) : std::nullopt;
  TfrxDrawText& engine = PrepareDrawText(1, 1, 0, 0, area);
  return frxRound(engine.CalcHeight() + VerticalInset());
}

double TfrxCustomMemoView::CalcWidth() {
  const TfrxDrawTextLock lock;
  TfrxDrawText& engine = PrepareDrawText(1, 1, 0, 0, kUnboundedArea);
  return frxRound(engine.CalcWidth() + HorizontalInset());
}

QString TfrxCustomMemoView::WrapText(bool WrapWords) {
  const TfrxDrawTextLock lock;
  TfrxDrawText& engine = PrepareDrawText(1, 1, 0, 0);
  // With WrapWords the lines as the engine breaks them; otherwise the whole text with its tags
  // removed.
  return WrapWords ? engine.WrappedText() : engine.DeleteTags(Text());
}

void TfrxCustomMemoView::InitPart() {
  FPartText = Text();
  FFirstParaBreak = false;
  FLastParaBreak = false;
}

double TfrxCustomMemoView::DrawPart() {
  const TfrxDrawTextLock lock;
  // The memo takes the remaining part, so the engine lays out only that part.
  SetText(FPartText);
  TfrxDrawText& engine = PrepareDrawText(1, 1, 0, 0);
  bool paraBreak = false;
  // What does not fit becomes the next part; what fits stays as this memo's text.
  FPartText = engine.GetOutBoundsText(paraBreak);
  SetText(engine.GetInBoundsText());
  FLastParaBreak = paraBreak;
  const double unused = engine.UnusedSpace();
  // When the engine reports no unused space, the full Height is returned instead of 0.
  return unused == 0 ? Height() : unused;
}
