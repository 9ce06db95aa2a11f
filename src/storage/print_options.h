#pragma once

#include <QString>

#include "platform/persistent.h"
#include "platform/print_settings.h"
#include "platform/property_builder.h"

// How report pages are laid onto the printer's sheets.
enum TfrxPrintMode { pmDefault, pmSplit, pmJoin, pmScale };

// Which page numbers of the range are printed.
enum TfrxPrintPages { ppAll, ppOdd, ppEven };

template <>
const TEnumInfo& EnumInfoOf<TfrxDuplexMode>();
template <>
const TEnumInfo& EnumInfoOf<TfrxPrintMode>();
template <>
const TEnumInfo& EnumInfoOf<TfrxPrintPages>();

// The report's print settings: what a print job prints, how often, in which
// order and onto which sheets. The print dialog edits them for one job.
class TfrxPrintOptions final : public TPersistent {
 public:
  TfrxPrintOptions();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Back to the values of a new report.
  void Clear();
  // Copies what a saved report keeps and the splicing line; the job-only
  // settings (duplex, output file) stay as they are.
  void Assign(const TfrxPrintOptions& Source);

  int Copies = 1;  // below 1 counts as 1
  // True: the whole range once per copy; false: the printer copies each page.
  bool Collate = true;
  QString PageNumbers;  // "1,3,5-12"; empty for every page
  QString Printer;      // a name that is not installed keeps the current printer
  TfrxPrintMode PrintMode = pmDefault;
  int PrintOnSheet = 0;  // paper number of the sheet; 256 keeps the printer's paper
  TfrxPrintPages PrintPages = ppAll;
  bool Reverse = false;
  bool ShowDialog = true;
  bool SwapPageSize = false;                       // not stored
  QString PrnOutFileName;                          // not stored: the job's output file instead of the printer
  TfrxDuplexMode Duplex = TfrxDuplexMode::dmNone;  // not stored
  int SplicingLine = 3;                            // not stored: millimetres two sheets of a split page share
  int PagesOnSheet = 0;                            // not stored
};
