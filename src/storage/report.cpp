/*
 * Describes the report and its four options objects to the property system and builds the report's
 * owned parts. Each options class gets a class info of its stored fields with defaults. The
 * report's own info adds DotMatrixReport and one class-kind property per options object, whose
 * getter points into the report itself. The constructor creates the prepared pages with the
 * report, and frxRegisterReportClass registers the report's info.
 */
#include "storage/report.h"

#include "platform/property_builder.h"
#include "storage/preview_pages.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxZoomMode>() {
  static const TEnumInfo info{{"zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxSilentMode>() {
  static const TEnumInfo info{{"simMessageBoxes", "simSilent", "simReThrow"}};
  return info;
}

namespace {

// Fifteen names in TfrxPreviewButton order; AsSet maps them to the bits of Buttons. The default
// Buttons, (1 << 12) - 1 = 4095, sets bits 0 to 11, pbPrint through pbExportQuick, and leaves the
// three pbNo bits clear.
const TEnumInfo& PreviewButtonMembers() {
  static const TEnumInfo info{{"pbPrint", "pbLoad", "pbSave", "pbExport", "pbZoom", "pbFind", "pbOutline",
                               "pbPageSetup", "pbTools", "pbEdit", "pbNavigator", "pbExportQuick", "pbNoClose",
                               "pbNoFullScreen", "pbNoEmail"}};
  return info;
}

// An options object the report owns, stored with dotted names
// ("PreviewOptions.OutlineWidth").
template <auto Member>
TPropInfo OwnedOptions(const char* Name) {
  // Only a getter is set: the property exposes the report's own object, and no setter replaces it.
  TPropInfo info;
  info.Name = QString::fromLatin1(Name);
  info.Kind = TTypeKind::tkClass;
  info.Get = [](const TPersistent& o) -> TPropValue {
    // Valid only when o is a TfrxReport, which holds for the report's info. The const_cast lets
    // callers change the options in place; for &TfrxReport::PrintOptions it yields the address of
    // that report's PrintOptions.
    TPersistent* options = &(const_cast<TfrxReport&>(static_cast<const TfrxReport&>(o)).*Member);
    return options;
  };
  return info;
}

}  // namespace

const TClassInfo& TfrxPreviewOptions::StaticClassInfo() {
  using P = TProperty<TfrxPreviewOptions>;
  using O = TfrxPreviewOptions;
  // Each Default matches the field's initializer in the class, with bools as 1 or 0.
  static const TClassInfo info{"TfrxPreviewOptions",
                               nullptr,
                               [] { return std::make_unique<TfrxPreviewOptions>(); },
                               {
                                   P::Field("AllowEdit", &O::AllowEdit).Default(1),
                                   P::Field("Buttons", &O::Buttons).AsSet(PreviewButtonMembers()),
                                   P::Field("DoubleBuffered", &O::DoubleBuffered).Default(1),
                                   P::Field("Maximized", &O::Maximized).Default(1),
                                   P::Field("MDIChild", &O::MDIChild).Default(0),
                                   P::Field("Modal", &O::Modal).Default(1),
                                   P::Field("OutlineExpand", &O::OutlineExpand).Default(1),
                                   P::Field("OutlineVisible", &O::OutlineVisible).Default(0),
                                   P::Field("OutlineWidth", &O::OutlineWidth).Default(120),
                                   P::Field("PagesInCache", &O::PagesInCache).Default(50),
                                   P::Field("ShowCaptions", &O::ShowCaptions).Default(0),
                                   P::Field("ThumbnailVisible", &O::ThumbnailVisible).Default(0),
                                   P::Field("Zoom", &O::Zoom),
                                   P::Field("ZoomMode", &O::ZoomMode).Default(zmDefault),
                                   P::Field("PictureCacheInFile", &O::PictureCacheInFile).Default(0),
                               }};
  return info;
}

const TClassInfo& TfrxReportOptions::StaticClassInfo() {
  using P = TProperty<TfrxReportOptions>;
  using O = TfrxReportOptions;
  static const TClassInfo info{"TfrxReportOptions",
                               nullptr,
                               [] { return std::make_unique<TfrxReportOptions>(); },
                               {
                                   P::Field("CreateDate", &O::CreateDate),
                                   P::Field("InitString", &O::InitString),
                                   P::Field("LastChange", &O::LastChange),
                                   P::Field("Name", &O::Name),
                               }};
  return info;
}

const TClassInfo& TfrxEngineOptions::StaticClassInfo() {
  using P = TProperty<TfrxEngineOptions>;
  using O = TfrxEngineOptions;
  // Defaults match the initializers: 10 megabytes, message boxes for both silent modes, no file
  // cache.
  static const TClassInfo info{"TfrxEngineOptions",
                               nullptr,
                               [] { return std::make_unique<TfrxEngineOptions>(); },
                               {
                                   P::Field("MaxMemSize", &O::MaxMemSize).Default(10),
                                   P::Field("NewSilentMode", &O::NewSilentMode).Default(simMessageBoxes),
                                   P::Field("SilentMode", &O::SilentMode).Default(simMessageBoxes),
                                   P::Field("TempDir", &O::TempDir),
                                   P::Field("UseFileCache", &O::UseFileCache).Default(0),
                               }};
  return info;
}

const TClassInfo& TfrxReport::StaticClassInfo() {
  static const TClassInfo info{
      "TfrxReport",
      &TfrxComponent::StaticClassInfo(),
      [] { return std::make_unique<TfrxReport>(); },
      {
          TProperty<TfrxReport>::Field("DotMatrixReport", &TfrxReport::DotMatrixReport).Default(0),
          OwnedOptions<&TfrxReport::EngineOptions>("EngineOptions"),
          OwnedOptions<&TfrxReport::PreviewOptions>("PreviewOptions"),
          OwnedOptions<&TfrxReport::PrintOptions>("PrintOptions"),
          OwnedOptions<&TfrxReport::ReportOptions>("ReportOptions"),
      }};
  return info;
}

// TfrxPreviewPages receives the report before its construction ends: the public fields, declared
// earlier, are already initialised, but FAttached, declared after FPreviewPages, is not yet.
TfrxReport::TfrxReport() : FPreviewPages(std::make_unique<TfrxPreviewPages>(*this)) {}

// Defined here because the header only forward-declares TfrxPreviewPages, and unique_ptr needs the
// complete type where it destroys its object.
TfrxReport::~TfrxReport() = default;

// Registers the report's info so that a report can be created by its class name.
void frxRegisterReportClass() { TClassRegistry::RegisterClass(TfrxReport::StaticClassInfo()); }
