#include "export/core/format_registry.h"
#include "export/formats/csv/csv_export.h"

TfrxExportFormat frxCSVExportFormat() {
  return frxExportFormat<TfrxCSVExport>([](TfrxCSVExport& csv) {
    csv.Separator = ";";
    csv.OEMCodepage = false;
    csv.NoSysSymbols = true;
    csv.ForcedQuotes = false;
  });
}
