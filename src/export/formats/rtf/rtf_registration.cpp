/*
 * Defines the RTF format for the window and the command line. Its setup lambda sets EMF pictures,
 * WYSIWYG layout, the creator text, headers and footers kept as body text, and exact row heights,
 * and it adds plain-language meanings for two settings.
 */
#include "export/core/format_registry.h"
#include "export/formats/rtf/rtf_export.h"

TfrxExportFormat frxRTFExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxRTFExport>([](TfrxRTFExport& rtf) {
    rtf.ExportEMF = true;
    rtf.Wysiwyg = true;
    rtf.Creator = "Folioforge (www.folioforge.example)";
    rtf.SuppressPageHeadersFooters = false;
    rtf.HeaderFooterMode = hfText;
    rtf.AutoSize = false;
  });
  format.SettingMeanings = {
      {"HeaderFooterMode", "how page headers and footers are written: as RTF headers, as text, or left out"},
      {"AutoSize", "let table rows grow with their text"},
  };
  return format;
}
