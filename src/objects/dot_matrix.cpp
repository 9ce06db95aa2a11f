/*
 * Implements the dot-matrix page and its memo, line and command objects, all of which snap
 * positions and sizes to a grid of character cells. FontStyle is a bit set kept beside the
 * ordinary font. The page's SetFontStyle pushes it to every object whose ParentFont is set, and
 * each object's SetParentFont pulls it back from the page through TakePageFontStyle. Each class
 * publishes its properties by name through a static TClassInfo. Each Diff appends FontStyle or
 * Command to the base class's text only where Source differs. The paper setters round to whole
 * cells except while a page is being read.
 */
#include "objects/dot_matrix.h"

#include <cmath>

#include "platform/paper_sizes.h"
#include "platform/property_builder.h"
#include "storage/xml_escape.h"

namespace {

// One character cell of the grid, in pixels.
constexpr double CellWidth = fr1CharX;
// Cell sizes are in pixels; fr01cm converts the page's paper and margin units to pixels and back.
constexpr double CellHeight = fr1CharY;

// Round to the nearest whole number, halves to the even neighbour.
double Round(double Value) { return std::nearbyint(Value); }
// Unlike Round, this goes toward zero, so for positive values it never moves past Value.
double Trunc(double Value) { return std::trunc(Value); }

// The names follow the bit order of TfrxDMPFontStyle, bold first and 15 cpi last.
const TEnumInfo& DMPFontStyles() {
  static const TEnumInfo info{{"fsxBold", "fsxItalic", "fsxUnderline", "fsxSuperScript", "fsxSubScript", "fsxCondensed",
                               "fsxWide", "fsx12cpi", "fsx15cpi"}};
  return info;
}

// The bits of a FontStyle set.
constexpr int DMPFontStyleMask = 511;

// The screen font of a FontStyle set, written into Font without the change
// notification.
void SetFixedFont(TFont& Font, int FontStyle) {
  Font.Name = QStringLiteral("Courier New");
  Font.SetSize(12);
  // Only the bold, italic and underline bits reach the screen font; for example, 33 (bold plus
  // condensed) keeps only 1.
  Font.Style = FontStyle & (fsxBold | fsxItalic | fsxUnderline);
}

const TfrxDMPPage* DMPPageOf(const TfrxComponent& Component) {
  // Null when the component has no page, or when its page is not a dot-matrix page.
  return dynamic_cast<const TfrxDMPPage*>(Component.GetPage());
}

// FontStyle of the objects on a dot-matrix page: stored while the object has
// its own font.
template <class T>
TPropInfo FontStyleProperty() {
  // An object that takes its parent's font gets FontStyle from the page, so the value is written
  // only while the object has its own font.
  return TProperty<T>::Accessors("FontStyle", &T::FontStyle, &T::SetFontStyle)
      .AsSet(DMPFontStyles())
      .template StoredWhen<T>([](const T& o) { return !o.ParentFont(); });
}

// On a dot-matrix page, an object that takes its parent's font takes the
// page's FontStyle with it.
void TakePageFontStyle(const TfrxComponent& Object, int& FontStyle) {
  // Objects with their own font keep their own FontStyle.
  if (!Object.ParentFont()) return;
  // On a page of any other kind, FontStyle is left as it is.
  if (const TfrxDMPPage* page = DMPPageOf(Object)) FontStyle = page->FontStyle();
}

template <class T>
void AppendFontStyleDiff(QString& Text, const T& Object, const TfrxComponent* Source) {
  // A Source of another class, or a null Source, adds nothing.
  const auto* source = dynamic_cast<const T*>(Source);
  // The value written is cut to the nine style bits.
  if (source && Object.FontStyle() != source->FontStyle())
    frxAppendDiff(Text, u"FontStyle", QString::number(Object.FontStyle() & DMPFontStyleMask));
}

}  // namespace

// --- TfrxDMPPage ---

TfrxDMPPage::TfrxDMPPage() {
  // FFontStyle is still 0 here, so the page starts in plain Courier New 12.
  SetFixedFont(Font(), FFontStyle);
  // The paper of the report page's constructor, on whole cells.
  RoundPaperToCells();
}

const TClassInfo& TfrxDMPPage::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxDMPPage",
      &TfrxReportPage::StaticClassInfo(),
      [] { return std::make_unique<TfrxDMPPage>(); },
      {TProperty<TfrxDMPPage>::Accessors("FontStyle", &TfrxDMPPage::FontStyle, &TfrxDMPPage::SetFontStyle)
           .AsSet(DMPFontStyles())}};
  return info;
}

// The new set is stored first, because each object's SetParentFont reads it back from this page.
void TfrxDMPPage::SetFontStyle(int Value) {
  FFontStyle = Value;
  SetFixedFont(Font(), Value);
  // Calling SetParentFont(true) again on objects that already take the parent's font makes them
  // pick up the new set.
  for (TfrxComponent* object : AllObjects())
    if (object->ParentFont()) object->SetParentFont(true);
}

void TfrxDMPPage::RoundPaperToCells() {
  // Each paper side goes to pixels, to the nearest whole number of cells (halves to even, so 20.5
  // cells gives 20 and 21.5 gives 22), and back to paper units.
  SetSizeAndDimensions(PaperSize(), Round(PaperWidth() * fr01cm / CellWidth) * CellWidth / fr01cm,
                       Round(PaperHeight() * fr01cm / CellHeight) * CellHeight / fr01cm);
  // Called after every paper change in this class, once the size and dimensions are set.
  UpdateDimensions();
}

// A stored page is read width, height, then paper number. What was stored
// is the page's paper and is taken as it is: rounding it again, or applying
// the paper number's full size, would change the page (A4's 82 cells cut
// down by SetDefaults would come back as 83, a turned page would lose a row).
void TfrxDMPPage::SetPaperSize(int Value) {
  // Only a user-sized paper being read takes this path; a named paper still goes through the base
  // setter and the rounding.
  if (IsLoading && PaperSize() == DMPAPER_USER) {
    // The width and height already read are kept; only the paper number is recorded.
    SetSizeAndDimensions(Value, PaperWidth(), PaperHeight());
    UpdateDimensions();
    return;
  }
  // The base class applies the paper number first, and then the result is rounded to cells.
  TfrxReportPage::SetPaperSize(Value);
  RoundPaperToCells();
}

void TfrxDMPPage::SetPaperWidth(double Value) {
  TfrxReportPage::SetPaperWidth(Value);
  // A width being read is kept as stored.
  if (!IsLoading) RoundPaperToCells();
}

void TfrxDMPPage::SetPaperHeight(double Value) {
  TfrxReportPage::SetPaperHeight(Value);
  if (!IsLoading) RoundPaperToCells();
}

void TfrxDMPPage::SetDefaults() {
  TfrxReportPage::SetDefaults();
  // Margins are one cell wide, expressed in paper units.
  LeftMargin = RightMargin = CellWidth / fr01cm;
  TopMargin = BottomMargin = CellHeight / fr01cm;
  // Trunc rather than Round, so the paper never grows past its real size: 82.6 cells becomes 82,
  // not 83.
  SetSizeAndDimensions(PaperSize(), Trunc(PaperWidth() * fr01cm / CellWidth) * CellWidth / fr01cm,
                       Trunc(PaperHeight() * fr01cm / CellHeight) * CellHeight / fr01cm);
  UpdateDimensions();
}

// --- TfrxDMPMemoView ---

TfrxDMPMemoView::TfrxDMPMemoView() {
  // The memo starts in the fixed font with style 0 before any parent font applies.
  ApplyFixedFont();
  // With no extra character spacing and no inner gaps, the text's position depends only on the
  // cell-snapped bounds.
  CharSpacing = 0;
  LineSpacing = 1;
  GapX = 0;
  GapY = 0;
}

const TClassInfo& TfrxDMPMemoView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  namespace m = frx_memo_props;
  // FontStyle and TruncOutboundText belong to this class; the rest are shared descriptors from the
  // component, view and memo property groups.
  static const TClassInfo info{
      "TfrxDMPMemoView",
      &TfrxCustomMemoView::StaticClassInfo(),
      [] { return std::make_unique<TfrxDMPMemoView>(); },
      {FontStyleProperty<TfrxDMPMemoView>(),
       TProperty<TfrxDMPMemoView>::Field("TruncOutboundText", &TfrxDMPMemoView::TruncOutboundText).Default(0),
       m::AutoWidth(), m::AllowExpressions(), v::DataField(), v::DataSet(), v::DataSetName(), m::DisplayFormat(),
       m::ExpressionDelimiters(), m::FlowTo(), v::Frame(), m::HAlign(), m::HideZeros(), m::Memo(), c::ParentFont(),
       m::RTLReading(), m::SuppressRepeated(), m::WordWrap(), m::VAlign()}};
  return info;
}

QString TfrxDMPMemoView::GetDescription() const { return QStringLiteral("Texto para Matricial"); }

void TfrxDMPMemoView::ApplyFixedFont() { SetFixedFont(Font(), FFontStyle); }

// Storing the value before turning ParentFont off means TakePageFontStyle leaves it in place, and
// ApplyFixedFont then rebuilds the font from it.
void TfrxDMPMemoView::SetFontStyle(int Value) {
  FFontStyle = Value;
  SetParentFont(false);
}

void TfrxDMPMemoView::SetParentFont(bool Value) {
  TfrxCustomMemoView::SetParentFont(Value);
  // The base call comes first, so ParentFont() already reflects Value when the page's set is
  // taken.
  TakePageFontStyle(*this, FFontStyle);
  // Whatever the parent's font, the memo shows the fixed one.
  ApplyFixedFont();
}

void TfrxDMPMemoView::SetLeft(double Value) {
  // Right-aligned memos go to the cell at or left of Value; the others go to the nearest cell.
  // With cells 10 pixels wide, say, 27 gives 20 for baRight and 30 otherwise; 25 gives 20 in both
  // cases, because 2.5 rounds to even.
  TfrxCustomMemoView::SetLeft((Align == TfrxAlign::baRight ? Trunc(Value / CellWidth) : Round(Value / CellWidth)) *
                              CellWidth);
}

// The top snaps to the nearest row, with halves going to the even row.
void TfrxDMPMemoView::SetTop(double Value) { TfrxCustomMemoView::SetTop(Round(Value / CellHeight) * CellHeight); }

void TfrxDMPMemoView::SetWidth(double Value) { TfrxCustomMemoView::SetWidth(Round(Value / CellWidth) * CellWidth); }

// The height is a whole number of rows; a value under half a row gives zero.
void TfrxDMPMemoView::SetHeight(double Value) { TfrxCustomMemoView::SetHeight(Round(Value / CellHeight) * CellHeight); }

QString TfrxDMPMemoView::Diff(const TfrxComponent* Source) const {
  QString s = TfrxCustomMemoView::Diff(Source);
  // FontStyle follows whatever the memo's own Diff reported.
  AppendFontStyleDiff(s, *this, Source);
  return s;
}

// The base height for the text is rounded to the nearest whole number of rows.
double TfrxDMPMemoView::CalcHeight() { return Round(TfrxCustomMemoView::CalcHeight() / CellHeight) * CellHeight; }

double TfrxDMPMemoView::CalcWidth() { return Round(TfrxCustomMemoView::CalcWidth() / CellWidth) * CellWidth; }

// The frame box is computed in device units from the absolute position, the scale and the offset.
// With cells 10 pixels wide, left 100, scale 1 and offset 0, FX is 95.
void TfrxDMPMemoView::DrawFrame() {
  const double left = AbsLeft(), top = AbsTop();
  FX = frxRound((left - CellWidth / 2) * FScaleX + FOffsetX);
  FY = frxRound((top - CellHeight / 2) * FScaleY + FOffsetY);
  FX1 = frxRound((left + Width() + CellWidth / 2) * FScaleX + FOffsetX);
  FY1 = frxRound((top + Height() + CellHeight / 2) * FScaleY + FOffsetY);
  // The sizes are recomputed from the widened corners, so all six fields agree before the base
  // DrawFrame runs.
  FDX = FX1 - FX;
  FDY = FY1 - FY;
  TfrxCustomMemoView::DrawFrame();
}

// --- TfrxDMPLineView ---

const TClassInfo& TfrxDMPLineView::StaticClassInfo() {
  // Only FontStyle and ParentFont are listed for the line.
  static const TClassInfo info{"TfrxDMPLineView",
                               &TfrxCustomLineView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxDMPLineView>(); },
                               {FontStyleProperty<TfrxDMPLineView>(), frx_component_props::ParentFont()}};
  return info;
}

QString TfrxDMPLineView::GetDescription() const { return QStringLiteral("Línea para Matricial"); }

void TfrxDMPLineView::SetFontStyle(int Value) {
  FFontStyle = Value;
  SetParentFont(false);
}

void TfrxDMPLineView::SetParentFont(bool Value) {
  TfrxCustomLineView::SetParentFont(Value);
  // As for the memo, taking the parent's font also takes the page's FontStyle.
  TakePageFontStyle(*this, FFontStyle);
}

// The left edge goes to the middle of a cell. With cells 10 pixels wide, say: 27 gives 20+5=25
// when left-aligned; for baRight, 27 rounds to 30 and gives 25, while 23 gives 15; and -13
// truncates toward zero to -10 and gives -15.
void TfrxDMPLineView::SetLeft(double Value) {
  double x;
  if (Value < 0)
    x = Trunc(Value / CellWidth) * CellWidth - CellWidth / 2;
  else if (Align == TfrxAlign::baRight)
    x = Round(Value / CellWidth) * CellWidth - CellWidth / 2;
  else
    x = Trunc(Value / CellWidth) * CellWidth + CellWidth / 2;
  TfrxCustomLineView::SetLeft(x);
}

void TfrxDMPLineView::SetTop(double Value) {
  // The top goes to the middle of the row containing Value: with rows 10 pixels high, 37 gives 35.
  TfrxCustomLineView::SetTop(Trunc(Value / CellHeight) * CellHeight + CellHeight / 2);
}

void TfrxDMPLineView::SetWidth(double Value) {
  // A line aligned to the width is cut down to whole cells; the others round to the nearest cell.
  TfrxCustomLineView::SetWidth((Align == TfrxAlign::baWidth ? Trunc(Value / CellWidth) : Round(Value / CellWidth)) *
                               CellWidth);
}

QString TfrxDMPLineView::Diff(const TfrxComponent* Source) const {
  QString s = TfrxCustomLineView::Diff(Source);
  AppendFontStyleDiff(s, *this, Source);
  return s;
}

// --- TfrxDMPCommand ---

const TClassInfo& TfrxDMPCommand::StaticClassInfo() {
  // Command is the class's only listed property.
  static const TClassInfo info{"TfrxDMPCommand",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxDMPCommand>(); },
                               {TProperty<TfrxDMPCommand>::Field("Command", &TfrxDMPCommand::Command)}};
  return info;
}

QString TfrxDMPCommand::GetDescription() const { return QStringLiteral("Objeto de comando para Matricial"); }

// The command has no size override; only its position snaps to cells.
void TfrxDMPCommand::SetLeft(double Value) { TfrxView::SetLeft(Round(Value / CellWidth) * CellWidth); }

void TfrxDMPCommand::SetTop(double Value) { TfrxView::SetTop(Round(Value / CellHeight) * CellHeight); }

QString TfrxDMPCommand::Diff(const TfrxComponent* Source) const {
  QString s = TfrxView::Diff(Source);
  const auto* source = dynamic_cast<const TfrxDMPCommand*>(Source);
  // Command is escaped for attribute text before it is appended.
  if (source && Command != source->Command) frxAppendDiff(s, u"Command", EscapeAttributeText(Command));
  return s;
}
