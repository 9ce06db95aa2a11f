/*
 * Registers the band kinds with the class system: each StaticClassInfo builds once a TClassInfo
 * naming the class, its parent's class info, a factory and the published properties. Builders in
 * frx_band_props give every kind that publishes a setting the same definition of it. frxBandKinds
 * lists the 18 creatable kinds whose position gives BandNumber. SetChild keeps child chains free
 * of loops, and the group header and null band extend the diff text.
 */
#include "objects/bands.h"

#include <array>

#include "platform/exception.h"
#include "storage/resources.h"
#include "storage/value_text.h"
#include "storage/xml_escape.h"

namespace {

// The factory stored in a class info: a default-constructed T owned as TPersistent.
template <class T>
std::unique_ptr<TPersistent> Make() {
  return std::make_unique<T>();
}

using P = TProperty<TfrxBand>;

}  // namespace

// The engine settings that several band kinds publish.
namespace frx_band_props {
// Each builder returns a new TPropInfo, so every class list gets its own entry.
TPropInfo AllowSplit() { return P::Field("AllowSplit", &TfrxBand::AllowSplit).Default(0); }
// Child is written through SetChild, so loaded values pass its loop check too.
TPropInfo Child() { return P::Accessors("Child", &TfrxBand::Child, &TfrxBand::SetChild).AsReference(); }
TPropInfo KeepChild() { return P::Field("KeepChild", &TfrxBand::KeepChild).Default(0); }
TPropInfo PrintChildIfInvisible() {
  return P::Field("PrintChildIfInvisible", &TfrxBand::PrintChildIfInvisible).Default(0);
}
TPropInfo StartNewPage() { return P::Field("StartNewPage", &TfrxBand::StartNewPage).Default(0); }
TPropInfo Stretched() { return P::Field("Stretched", &TfrxBand::Stretched).Default(0); }
}  // namespace frx_band_props

namespace {
namespace b = frx_band_props;

// Title, summary and child bands publish the same settings.
std::vector<TPropInfo> ChainedBandProps() {
  // Shared by the title, summary and child kinds below.
  return {b::AllowSplit(), b::Child(), b::KeepChild(), b::PrintChildIfInvisible(), b::StartNewPage(), b::Stretched()};
}

}  // namespace

// --- TfrxBand ---

const TClassInfo& TfrxBand::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  // Built on the first call; the parent pointer is taken from TfrxReportComponent's info, which is
  // built first. TfrxBand passes no factory, so it cannot be created from its class info.
  static const TClassInfo info{
      "TfrxBand",
      &TfrxReportComponent::StaticClassInfo(),
      nullptr,
      {c::Font(), c::Height(), c::Left(), c::ParentFont(), c::Restrictions(), c::Top(),
       P::Field("Vertical", &TfrxBand::Vertical).Default(0), c::Visible(), c::Width(),
       P::Field("OnAfterCalcHeight", &TfrxBand::OnAfterCalcHeight).AsMethod(), v::OnAfterPrint(), v::OnBeforePrint()}};
  return info;
}

QString TfrxBand::GetDescription() const { return frxResources().Get(QStringLiteral("obBand")); }

// Walks the chain from Value through each Child; if it reaches this band the exception comes
// before any change. With A's child B, setting B's child to A throws. A null Value clears the
// child.
void TfrxBand::SetChild(TfrxChild* Value) {
  for (const TfrxBand* band = Value; band; band = band->Child())
    if (band == this) throw Exception(QStringLiteral("Circular child reference is not allowed"));
  FChild.Set(Value);
}

// The position of this object's own class in frxBandKinds: a TfrxPageHeader gives 2. Any class not
// listed, such as TfrxDataBand or TfrxNullBand, gives 0, the same as TfrxReportTitle.
int TfrxBand::BandNumber() const {
  const auto kinds = frxBandKinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == &ClassInfo()) return int(i);
  return 0;
}

// Drops a leading "Tfrx" and the first "Band": "TfrxGroupHeader" gives "GroupHeader",
// "TfrxDataBand4" gives "Data4", "TfrxBand" gives an empty string.
QString TfrxBand::BandName() const {
  QString name = ClassName();
  if (name.startsWith(QLatin1StringView("Tfrx"))) name.remove(0, 4);
  if (const auto at = name.indexOf(QLatin1StringView("Band")); at >= 0) name.remove(at, 4);
  return name;
}

QString TfrxBand::ComponentLevelDiff(const TfrxComponent& Source) const { return ComponentDiff(Source, true, true); }

// --- the band kinds ---

std::span<const TClassInfo* const> frxBandKinds() {
  // BandNumber depends on this order, so reordering changes the numbers of existing kinds.
  static const std::array<const TClassInfo*, 18> kinds{
      &TfrxReportTitle::StaticClassInfo(),   &TfrxReportSummary::StaticClassInfo(),
      &TfrxPageHeader::StaticClassInfo(),    &TfrxPageFooter::StaticClassInfo(),
      &TfrxHeader::StaticClassInfo(),        &TfrxFooter::StaticClassInfo(),
      &TfrxMasterData::StaticClassInfo(),    &TfrxDetailData::StaticClassInfo(),
      &TfrxSubdetailData::StaticClassInfo(), &TfrxDataBand4::StaticClassInfo(),
      &TfrxDataBand5::StaticClassInfo(),     &TfrxDataBand6::StaticClassInfo(),
      &TfrxGroupHeader::StaticClassInfo(),   &TfrxGroupFooter::StaticClassInfo(),
      &TfrxChild::StaticClassInfo(),         &TfrxColumnHeader::StaticClassInfo(),
      &TfrxColumnFooter::StaticClassInfo(),  &TfrxOverlay::StaticClassInfo()};
  return kinds;
}

const TClassInfo& TfrxReportTitle::StaticClassInfo() {
  static const TClassInfo info{"TfrxReportTitle", &TfrxBand::StaticClassInfo(), Make<TfrxReportTitle>,
                               ChainedBandProps()};
  return info;
}

const TClassInfo& TfrxReportSummary::StaticClassInfo() {
  static const TClassInfo info{"TfrxReportSummary", &TfrxBand::StaticClassInfo(), Make<TfrxReportSummary>,
                               ChainedBandProps()};
  return info;
}

const TClassInfo& TfrxChild::StaticClassInfo() {
  static const TClassInfo info{"TfrxChild", &TfrxBand::StaticClassInfo(), Make<TfrxChild>, ChainedBandProps()};
  return info;
}

// No AllowSplit, KeepChild or StartNewPage here; PrintOnFirstPage defaults to 1.
const TClassInfo& TfrxPageHeader::StaticClassInfo() {
  using H = TfrxPageHeader;
  static const TClassInfo info{
      "TfrxPageHeader",
      &TfrxBand::StaticClassInfo(),
      Make<H>,
      {b::Child(), b::PrintChildIfInvisible(), TProperty<H>::Field("PrintOnFirstPage", &H::PrintOnFirstPage).Default(1),
       b::Stretched()}};
  return info;
}

const TClassInfo& TfrxPageFooter::StaticClassInfo() {
  using F = TfrxPageFooter;
  using PF = TProperty<F>;
  // Only the two page-choice settings, both defaulting to 1; no Child or Stretched.
  static const TClassInfo info{"TfrxPageFooter",
                               &TfrxBand::StaticClassInfo(),
                               Make<F>,
                               {PF::Field("PrintOnFirstPage", &F::PrintOnFirstPage).Default(1),
                                PF::Field("PrintOnLastPage", &F::PrintOnLastPage).Default(1)}};
  return info;
}

const TClassInfo& TfrxHeader::StaticClassInfo() {
  using H = TfrxHeader;
  static const TClassInfo info{
      "TfrxHeader",
      &TfrxBand::StaticClassInfo(),
      Make<H>,
      {b::AllowSplit(), b::Child(), b::KeepChild(), b::PrintChildIfInvisible(),
       TProperty<H>::Field("ReprintOnNewPage", &H::ReprintOnNewPage).Default(0), b::StartNewPage(), b::Stretched()}};
  return info;
}

// Like the header list but without ReprintOnNewPage and StartNewPage.
const TClassInfo& TfrxFooter::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxFooter",
      &TfrxBand::StaticClassInfo(),
      Make<TfrxFooter>,
      {b::AllowSplit(), b::Child(), b::KeepChild(), b::PrintChildIfInvisible(), b::Stretched()}};
  return info;
}

// Only Child and Stretched; the column footer publishes nothing of its own.
const TClassInfo& TfrxColumnHeader::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxColumnHeader", &TfrxBand::StaticClassInfo(), Make<TfrxColumnHeader>, {b::Child(), b::Stretched()}};
  return info;
}

const TClassInfo& TfrxColumnFooter::StaticClassInfo() {
  static const TClassInfo info{"TfrxColumnFooter", &TfrxBand::StaticClassInfo(), Make<TfrxColumnFooter>, {}};
  return info;
}

const TClassInfo& TfrxDataBand::StaticClassInfo() {
  using D = TfrxDataBand;
  using PD = TProperty<D>;
  // ColumnWidth, ColumnGap, DataSetName and OutlineText are given no default; DataSet goes through
  // SetDataSet and is marked as a reference.
  static const TClassInfo info{
      "TfrxDataBand",
      &TfrxBand::StaticClassInfo(),
      Make<D>,
      {b::AllowSplit(), b::Child(), PD::Field("Columns", &D::Columns).Default(0),
       PD::Field("ColumnWidth", &D::ColumnWidth), PD::Field("ColumnGap", &D::ColumnGap),
       PD::Accessors("DataSet", &D::DataSet, &D::SetDataSet).AsReference(), PD::Field("DataSetName", &D::DataSetName),
       PD::Field("FooterAfterEach", &D::FooterAfterEach).Default(0), b::KeepChild(),
       PD::Field("KeepFooter", &D::KeepFooter).Default(0), PD::Field("KeepHeader", &D::KeepHeader).Default(0),
       PD::Field("KeepTogether", &D::KeepTogether).Default(0), PD::Field("OutlineText", &D::OutlineText),
       b::PrintChildIfInvisible(), PD::Field("PrintIfDetailEmpty", &D::PrintIfDetailEmpty).Default(0),
       PD::Field("RowCount", &D::RowCount).Default(0), b::StartNewPage(), b::Stretched(),
       PD::Field("OnMasterDetail", &D::OnMasterDetail).AsMethod()}};
  return info;
}

QString TfrxDataBand::GetDescription() const { return frxResources().Get(QStringLiteral("obDataBand")); }

// These data kinds publish no properties of their own and differ from TfrxDataBand only by class
// name and factory.
const TClassInfo& TfrxMasterData::StaticClassInfo() {
  static const TClassInfo info{"TfrxMasterData", &TfrxDataBand::StaticClassInfo(), Make<TfrxMasterData>, {}};
  return info;
}

const TClassInfo& TfrxDetailData::StaticClassInfo() {
  static const TClassInfo info{"TfrxDetailData", &TfrxDataBand::StaticClassInfo(), Make<TfrxDetailData>, {}};
  return info;
}

const TClassInfo& TfrxSubdetailData::StaticClassInfo() {
  static const TClassInfo info{"TfrxSubdetailData", &TfrxDataBand::StaticClassInfo(), Make<TfrxSubdetailData>, {}};
  return info;
}

const TClassInfo& TfrxDataBand4::StaticClassInfo() {
  static const TClassInfo info{"TfrxDataBand4", &TfrxDataBand::StaticClassInfo(), Make<TfrxDataBand4>, {}};
  return info;
}

const TClassInfo& TfrxDataBand5::StaticClassInfo() {
  static const TClassInfo info{"TfrxDataBand5", &TfrxDataBand::StaticClassInfo(), Make<TfrxDataBand5>, {}};
  return info;
}

const TClassInfo& TfrxDataBand6::StaticClassInfo() {
  static const TClassInfo info{"TfrxDataBand6", &TfrxDataBand::StaticClassInfo(), Make<TfrxDataBand6>, {}};
  return info;
}

const TClassInfo& TfrxGroupHeader::StaticClassInfo() {
  using G = TfrxGroupHeader;
  using PG = TProperty<G>;
  // Condition, OutlineText and DrillName are given no default.
  static const TClassInfo info{
      "TfrxGroupHeader",
      &TfrxBand::StaticClassInfo(),
      Make<G>,
      {b::AllowSplit(), b::Child(), PG::Field("Condition", &G::Condition),
       PG::Field("DrillDown", &G::DrillDown).Default(0), PG::Field("ExpandDrillDown", &G::ExpandDrillDown).Default(0),
       b::KeepChild(), PG::Field("KeepTogether", &G::KeepTogether).Default(0),
       PG::Field("ReprintOnNewPage", &G::ReprintOnNewPage).Default(0), PG::Field("OutlineText", &G::OutlineText),
       b::PrintChildIfInvisible(), PG::Field("ResetPageNumbers", &G::ResetPageNumbers).Default(0),
       PG::Field("ShowFooterIfDrillDown", &G::ShowFooterIfDrillDown).Default(0),
       PG::Field("ShowChildIfDrillDown", &G::ShowChildIfDrillDown).Default(0), b::StartNewPage(), b::Stretched(),
       PG::Field("DrillName", &G::DrillName)}};
  return info;
}

// DrillName is added after the base diff, escaped as attribute text, only while DrillDown is set.
QString TfrxGroupHeader::Diff(const TfrxComponent* Source) const {
  QString s = TfrxBand::Diff(Source);
  if (DrillDown) frxAppendDiff(s, u"DrillName", EscapeAttributeText(DrillName));
  return s;
}

const TClassInfo& TfrxGroupFooter::StaticClassInfo() {
  using G = TfrxGroupFooter;
  // Adds HideIfSingleDataRecord to the chained settings, without StartNewPage.
  static const TClassInfo info{"TfrxGroupFooter",
                               &TfrxBand::StaticClassInfo(),
                               Make<G>,
                               {b::AllowSplit(), b::Child(),
                                TProperty<G>::Field("HideIfSingleDataRecord", &G::HideIfSingleDataRecord).Default(0),
                                b::KeepChild(), b::PrintChildIfInvisible(), b::Stretched()}};
  return info;
}

const TClassInfo& TfrxOverlay::StaticClassInfo() {
  using O = TfrxOverlay;
  // PrintOnTop is the only setting, defaulting to 0.
  static const TClassInfo info{"TfrxOverlay",
                               &TfrxBand::StaticClassInfo(),
                               Make<O>,
                               {TProperty<O>::Field("PrintOnTop", &O::PrintOnTop).Default(0)}};
  return info;
}

// Publishes no properties and is not in frxBandKinds, so its BandNumber is 0.
const TClassInfo& TfrxNullBand::StaticClassInfo() {
  static const TClassInfo info{"TfrxNullBand", &TfrxBand::StaticClassInfo(), Make<TfrxNullBand>, {}};
  return info;
}

// Left and Top are always appended, as "l" and "t", without comparing them with Source.
QString TfrxNullBand::AllDiff(const TfrxComponent* Source) const {
  QString s = TfrxBand::AllDiff(Source);
  frxAppendDiff(s, u"l", FloatToStr(Left()));
  frxAppendDiff(s, u"t", FloatToStr(Top()));
  return s;
}
