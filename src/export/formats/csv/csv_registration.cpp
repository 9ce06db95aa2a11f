/*
 * Offers the CSV filter preset to a ";" separator, ANSI encoding, control characters removed and
 * no forced quoting, with plain meanings for those three settings.
 */
#include "export/core/format_registry.h"
#include "export/formats/csv/csv_export.h"

TfrxExportFormat frxCSVExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxCSVExport>([](TfrxCSVExport& csv) {
    csv.Separator = ";";
    csv.Encoding = teANSI;
    csv.NoSysSymbols = true;
    csv.ForcedQuotes = false;
  });
  format.SettingMeanings = {
      {"Separator", "the character between fields"},
      {"NoSysSymbols", "remove control characters (below code 32) from fields"},
      {"ForcedQuotes", "quote every non-empty field"},
  };
  return format;
}
