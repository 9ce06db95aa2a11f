/*
 * Describes the print settings to the storage layer and resets or copies them. The enum name
 * tables and the class info built on first call let the property system read and write the nine
 * listed fields by name. Clear sets every field, listed or not, to the value of a new report, and
 * Assign copies the listed fields and the splicing line from another options object.
 */
#include "storage/print_options.h"

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxDuplexMode>() {
  static const TEnumInfo info{{"dmNone", "dmVertical", "dmHorizontal", "dmSimplex"}};
  return info;
}

// Names are listed in the order the enumerators are declared, pmDefault first.
template <>
const TEnumInfo& EnumInfoOf<TfrxPrintMode>() {
  static const TEnumInfo info{{"pmDefault", "pmSplit", "pmJoin", "pmScale"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxPrintPages>() {
  static const TEnumInfo info{{"ppAll", "ppOdd", "ppEven"}};
  return info;
}

// Clear, not the member initializers alone, gives Printer its text from the resource table.
TfrxPrintOptions::TfrxPrintOptions() { Clear(); }

const TClassInfo& TfrxPrintOptions::StaticClassInfo() {
  using P = TProperty<TfrxPrintOptions>;
  using O = TfrxPrintOptions;
  // Built once, on first call. Each Default agrees with what Clear sets, with bools written as 1
  // or 0; fields left out of the list are not stored.
  static const TClassInfo info{"TfrxPrintOptions",
                               nullptr,
                               [] { return std::make_unique<TfrxPrintOptions>(); },
                               {
                                   P::Field("Collate", &O::Collate).Default(1),
                                   P::Field("Copies", &O::Copies).Default(1),
                                   P::Field("PageNumbers", &O::PageNumbers),
                                   P::Field("Printer", &O::Printer),
                                   P::Field("PrintMode", &O::PrintMode).Default(pmDefault),
                                   P::Field("PrintOnSheet", &O::PrintOnSheet).Default(0),
                                   P::Field("PrintPages", &O::PrintPages).Default(ppAll),
                                   P::Field("Reverse", &O::Reverse).Default(0),
                                   P::Field("ShowDialog", &O::ShowDialog).Default(1),
                               }};
  return info;
}

void TfrxPrintOptions::Clear() {
  Copies = 1;
  Collate = true;
  PageNumbers.clear();
  // A table that lacks the key "prDefault" yields the key itself.
  Printer = frxResources().Get(QStringLiteral("prDefault"));
  PrintMode = pmDefault;
  PrintOnSheet = 0;
  PrintPages = ppAll;
  Reverse = false;
  ShowDialog = true;
  SwapPageSize = false;
  PrnOutFileName.clear();
  Duplex = TfrxDuplexMode::dmNone;
  SplicingLine = 3;
  PagesOnSheet = 0;
}

void TfrxPrintOptions::Assign(const TfrxPrintOptions& Source) {
  Copies = Source.Copies;
  Collate = Source.Collate;
  PageNumbers = Source.PageNumbers;
  Printer = Source.Printer;
  PrintMode = Source.PrintMode;
  PrintOnSheet = Source.PrintOnSheet;
  PrintPages = Source.PrintPages;
  Reverse = Source.Reverse;
  ShowDialog = Source.ShowDialog;
  SplicingLine = Source.SplicingLine;
}
