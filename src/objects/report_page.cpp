/*
 * Implements the page classes of the report model. TfrxReportPage keeps the paper in millimetres;
 * its orientation, size, width and height setters end in UpdateDimensions whenever they change
 * something, deriving the component's pixel Width and Height from the paper, and SetColumns
 * derives the column width and positions from the printable width. The page's fill, frame and back
 * picture belong to a picture view it owns outside its children. AlignChildren fits the bands to
 * the printable area or to one column. Dialog pages carry their custom records through unchanged;
 * data pages add no properties of their own.
 */
#include "objects/report_page.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "objects/align_children.h"
#include "objects/bands.h"
#include "objects/picture_view.h"
#include "objects/subreport.h"
#include "platform/paper_sizes.h"
#include "storage/resources.h"
#include "storage/value_text.h"

// Orientation is written by these names; the property's Default(0) is poPortrait.
template <>
const TEnumInfo& EnumInfoOf<TPrinterOrientation>() {
  static const TEnumInfo info{{"poPortrait", "poLandscape"}};
  return info;
}

namespace {

// 1.123456789 becomes 1.12345679.
double RoundTo8Decimals(double Value) { return std::round(Value * 1e8) / 1e8; }

// Paper no printer or screen could take: a kilometre, in millimetres. Its
// pixel size stays far within int.
constexpr double kMaxPaperLength = 1e6;
// More columns than any page could show.
constexpr int kMaxColumns = 1000;

// A paper dimension as kept: rounded to 8 decimals, NaN and negative lengths
// taken as 0 and lengths beyond kMaxPaperLength as that, so that a damaged
// file gives a page that is refused for its size rather than pixel sizes
// that no integer holds.
double PaperLength(double Value) {
  // The negated test also catches NaN, which compares false with everything. Examples: -5 gives 0,
  // 2e6 gives 1e6, 210.123456789 gives 210.12345679.
  if (!(Value > 0)) return 0;
  return RoundTo8Decimals(std::min(Value, kMaxPaperLength));
}

// Bands that span the whole printable width even on a page with columns.
bool SpansAllColumns(const TfrxBand& Band) {
  // Any other band takes the column width in AlignChildren when the page has more than one column.
  return dynamic_cast<const TfrxNullBand*>(&Band) || dynamic_cast<const TfrxReportSummary*>(&Band) ||
         dynamic_cast<const TfrxPageHeader*>(&Band) || dynamic_cast<const TfrxPageFooter*>(&Band) ||
         dynamic_cast<const TfrxReportTitle*>(&Band) || dynamic_cast<const TfrxOverlay*>(&Band);
}

}  // namespace

// --- TfrxPage ---

const TClassInfo& TfrxPage::StaticClassInfo() {
  static const TClassInfo info{"TfrxPage",
                               &TfrxComponent::StaticClassInfo(),
                               nullptr,
                               {frx_component_props::Font(), frx_component_props::Visible()}};
  return info;
}

void TfrxPage::AlignChildren() { frxAlignChildViews(*this); }

// --- TfrxReportPage ---

TfrxReportPage::TfrxReportPage() : FBackground(std::make_unique<TfrxPictureView>()) {
  // The background stretches its picture over the whole printable area.
  FBackground->SetColor(clNone);
  FBackground->KeepAspectRatio = false;
  SetBaseName(QStringLiteral("Page"));
  // Paper 9 in the default portrait orientation; the margins stay 0 until SetDefaults.
  SetPaperSize(9);
}

TfrxReportPage::~TfrxReportPage() = default;

// Color, Frame and BackPicture are the background view's, so they are stored through it; DataSet
// is written as a reference to another component.
const TClassInfo& TfrxReportPage::StaticClassInfo() {
  using R = TfrxReportPage;
  using P = TProperty<R>;
  // Orientation comes before the paper, and the margins before Columns, so
  // that a reader's setters see the values they depend on. PaperSize has no
  // default: reading PaperWidth makes the size custom, and only the stored
  // number turns it back.
  static const TClassInfo info{
      "TfrxReportPage",
      &TfrxPage::StaticClassInfo(),
      [] { return std::make_unique<R>(); },
      {
          P::Accessors("Orientation", &R::Orientation, &R::SetOrientation).Default(0),
          P::Accessors("PaperWidth", &R::PaperWidth, &R::SetPaperWidth),
          P::Accessors("PaperHeight", &R::PaperHeight, &R::SetPaperHeight),
          P::Accessors("PaperSize", &R::PaperSize, &R::SetPaperSize),
          P::Field("LeftMargin", &R::LeftMargin),
          P::Field("RightMargin", &R::RightMargin),
          P::Field("TopMargin", &R::TopMargin),
          P::Field("BottomMargin", &R::BottomMargin),
          P::Field("MirrorMargins", &R::MirrorMargins).Default(0),
          P::Accessors("Columns", &R::Columns, &R::SetColumns).Default(0),
          P::Field("ColumnWidth", &R::ColumnWidth),
          P::Accessors("ColumnPositions", [](const R& r) { return const_cast<TStringList*>(&r.FColumnPositions); }),
          P::Field("Bin", &R::Bin).Default(7),
          P::Field("BinOtherPages", &R::BinOtherPages).Default(7),
          P::Accessors("BackPicture", [](const R& r) { return &r.FBackground->PictureProperty(); }),
          P::Field("BackPictureVisible", &R::BackPictureVisible).Default(1),
          P::Field("BackPicturePrintable", &R::BackPicturePrintable).Default(1),
          P::Accessors("PageCount", &R::PageCount, &R::SetPageCount).Default(1),
          P::Accessors("Color", &R::Color, &R::SetColor).Default(clNone),
          P::Accessors("DataSet", &R::DataSet, &R::SetDataSet).AsReference(),
          P::Field("DataSetName", &R::DataSetName),
          P::Field("Duplex", &R::Duplex).Default(0),
          P::Accessors("Frame", [](const R& r) { return &r.FBackground->Frame(); }),
          P::Field("EndlessHeight", &R::EndlessHeight).Default(0),
          P::Field("EndlessWidth", &R::EndlessWidth).Default(0),
          P::Field("LargeDesignHeight", &R::LargeDesignHeight).Default(0),
          P::Field("OutlineText", &R::OutlineText),
          P::Field("PrintIfEmpty", &R::PrintIfEmpty).Default(1),
          P::Field("PrintOnPreviousPage", &R::PrintOnPreviousPage).Default(0),
          P::Field("ResetPageNumbers", &R::ResetPageNumbers).Default(0),
          P::Field("TitleBeforeHeader", &R::TitleBeforeHeader).Default(1),
          P::Accessors("HGuides", [](const R& r) { return const_cast<TStringList*>(&r.FHGuides); }),
          P::Accessors("VGuides", [](const R& r) { return const_cast<TStringList*>(&r.FVGuides); }),
          P::Field("OnAfterPrint", &R::OnAfterPrint).AsMethod(),
          P::Field("OnBeforePrint", &R::OnBeforePrint).AsMethod(),
          P::Field("OnManualBuild", &R::OnManualBuild).AsMethod(),
      }};
  return info;
}

QString TfrxReportPage::GetDescription() const { return frxResources().Get(QStringLiteral("obRepPage")); }

void TfrxReportPage::SetOrientation(TPrinterOrientation Value) {
  // Setting the current orientation changes nothing, so the margins are never turned twice.
  if (Value == FOrientation) return;
  FOrientation = Value;
  std::swap(FPaperWidth, FPaperHeight);
  // Margins turn with the paper: L 10, R 20, T 30, B 40 in portrait become L 30, R 40, T 20, B 10
  // in landscape, and the other branch turns them back.
  const double left = LeftMargin, right = RightMargin, top = TopMargin, bottom = BottomMargin;
  if (Value == TPrinterOrientation::poLandscape) {
    LeftMargin = top;
    RightMargin = bottom;
    TopMargin = right;
    BottomMargin = left;
  } else {
    LeftMargin = bottom;
    RightMargin = top;
    TopMargin = left;
    BottomMargin = right;
  }
  UpdateDimensions();
}

void TfrxReportPage::SetPaperSize(int Value) {
  FPaperSize = Value;
  // Numbers from DMPAPER_USER up are custom and never looked up; an unknown number leaves the
  // dimensions as they were but is still kept.
  const TfrxPaperSize* size = Value < DMPAPER_USER ? frxFindPaperSize(Value) : nullptr;
  if (size) {
    // The table's dimensions are divided by 10 to give millimetres, then exchanged for landscape.
    FPaperWidth = size->Width / 10.0;
    FPaperHeight = size->Height / 10.0;
    if (FOrientation == TPrinterOrientation::poLandscape) std::swap(FPaperWidth, FPaperHeight);
  }
  UpdateDimensions();
}

void TfrxReportPage::SetPaperWidth(double Value) {
  FPaperWidth = PaperLength(Value);
  // An explicit width or height makes the paper custom even when it matches a standard size.
  FPaperSize = DMPAPER_USER;
  UpdateDimensions();
}

void TfrxReportPage::SetPaperHeight(double Value) {
  FPaperHeight = PaperLength(Value);
  FPaperSize = DMPAPER_USER;
  UpdateDimensions();
}

void TfrxReportPage::SetSizeAndDimensions(int ASize, double AWidth, double AHeight) {
  // Does not call UpdateDimensions; callers such as SetDefaults do that afterwards.
  FPaperSize = ASize;
  FPaperWidth = PaperLength(AWidth);
  FPaperHeight = PaperLength(AHeight);
}

void TfrxReportPage::SetDefaults() {
  LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
  // The default printer's paper: A4 portrait.
  FOrientation = TPrinterOrientation::poPortrait;
  // FOrientation was set directly, not through SetOrientation, so neither the paper nor the
  // margins are turned; the dimensions are given in portrait.
  SetSizeAndDimensions(9, 210, 297);
  UpdateDimensions();
}

void TfrxReportPage::UpdateDimensions() {
  // Millimetres are scaled by fr01cm and rounded to the nearest integer in the current rounding
  // mode.
  SetWidth(std::nearbyint(FPaperWidth * fr01cm));
  SetHeight(std::nearbyint(FPaperHeight * fr01cm));
}

void TfrxReportPage::SetColumns(int Value) {
  // Clamped before use, so the stored count and the positions agree; 0 or a negative count clears
  // the positions and keeps the last ColumnWidth.
  FColumns = std::min(Value, kMaxColumns);
  Value = FColumns;
  FColumnPositions.Lines.clear();
  if (Value <= 0) return;
  // Paper 210 wide with margins of 10 and 10 and 2 columns gives ColumnWidth 95 and positions 0
  // and 95.
  ColumnWidth = PrintableWidth() / Value;
  for (int i = 0; i < Value; ++i) FColumnPositions.Lines << FloatToStr(i * ColumnWidth);
}

void TfrxReportPage::SetPageCount(int Value) {
  if (Value > 0) FPageCount = Value;
}

// Picture, colour and frame all forward to the background view, which the page owns outside its
// child list.
TPicture& TfrxReportPage::BackPicture() { return FBackground->Picture(); }
const TPicture& TfrxReportPage::BackPicture() const { return FBackground->Picture(); }
TColor TfrxReportPage::Color() const { return FBackground->Color(); }
void TfrxReportPage::SetColor(TColor Value) { FBackground->SetColor(Value); }
TfrxFrame& TfrxReportPage::Frame() { return FBackground->Frame(); }
const TfrxFrame& TfrxReportPage::Frame() const { return FBackground->Frame(); }

void TfrxReportPage::SetSubReport(TfrxSubreport* Value) { FSubReport.Set(Value); }

// Searches direct children in order, so the first match wins.
TfrxComponent* TfrxReportPage::FindBand(const TClassInfo& BandClass) const {
  for (int i = 0; i < ObjectCount(); ++i)
    if (Objects(i)->InheritsFrom(BandClass)) return Objects(i);
  return nullptr;
}

void TfrxReportPage::AlignChildren() {
  // Children are aligned against the printable area, so Width and Height take its size first;
  // UpdateDimensions at the end brings them back to the paper size.
  SetWidth(PrintableWidth() * fr01cm);
  SetHeight(PrintableHeight() * fr01cm);
  TfrxPage::AlignChildren();
  for (int i = 0; i < ObjectCount(); ++i) {
    auto* band = dynamic_cast<TfrxBand*>(Objects(i));
    if (!band) continue;
    // Vertical bands run down to the page bottom; on a page with more than one column the other
    // bands, except those of SpansAllColumns, get one column's width; the rest reach the right
    // edge.
    if (band->Vertical)
      band->SetHeight(Height() - band->Top());
    else if (FColumns > 1 && !SpansAllColumns(*band))
      band->SetWidth(ColumnWidth * fr01cm);
    else
      band->SetWidth(Width() - band->Left());
    band->AlignChildren();
  }
  UpdateDimensions();
}

// --- TfrxCarriedRecords ---

void TfrxCarriedRecords::Define(std::vector<std::pair<QString, QByteArray>>& Records) const {
  // Appends in the order first read, after any records already in Records.
  Records.insert(Records.end(), FRecords.begin(), FRecords.end());
}

void TfrxCarriedRecords::Read(const QString& Name, QByteArrayView Value) {
  // A name already held has its value replaced in place, so a repeated record keeps its first
  // position; new names are appended.
  for (auto& [name, value] : FRecords)
    if (name == Name) {
      value = Value.toByteArray();
      return;
    }
  FRecords.emplace_back(Name, Value.toByteArray());
}

// --- TfrxDialogPage, TfrxDataPage ---

const TClassInfo& TfrxDialogPage::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxDialogPage", &TfrxPage::StaticClassInfo(), [] { return std::make_unique<TfrxDialogPage>(); }, {}};
  return info;
}

// Every record goes back out exactly as TfrxCarriedRecords holds it.
void TfrxDialogPage::DefineProperties(std::vector<std::pair<QString, QByteArray>>& Records) const {
  FCustomData.Define(Records);
}

void TfrxDialogPage::ReadProperty(const QString& Name, QByteArrayView Value) { FCustomData.Read(Name, Value); }

const TClassInfo& TfrxDataPage::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxDataPage", &TfrxPage::StaticClassInfo(), [] { return std::make_unique<TfrxDataPage>(); }, {}};
  return info;
}
