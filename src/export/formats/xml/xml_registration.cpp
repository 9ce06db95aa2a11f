/*
 * Describes the XML spreadsheet export for the window and the command line: the settings the
 * format applies to its filter, and what RowsCount and Split mean.
 */
#include "export/core/format_registry.h"
#include "export/formats/xml/xml_export.h"

TfrxExportFormat frxXMLExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxXMLExport>([](TfrxXMLExport& xml) {
    xml.Background = true;
    xml.Creator = "Folioforge";
    xml.EmptyLines = true;
    xml.SuppressPageHeadersFooters = false;
    xml.SetRowsCount(0);
  });
  format.SettingMeanings = {
      {"RowsCount", "rows per worksheet; 0 for no limit"},
      {"Split", "how the workbook is split into worksheets"},
  };
  return format;
}
