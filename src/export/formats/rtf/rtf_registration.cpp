#include "export/core/format_registry.h"
#include "export/formats/rtf/rtf_export.h"

TfrxExportFormat frxRTFExportFormat() {
  return frxExportFormat<TfrxRTFExport>([](TfrxRTFExport& rtf) {
    rtf.ExportEMF = true;
    rtf.Wysiwyg = true;
    rtf.Creator = "Folioforge (www.folioforge.example)";
    rtf.SuppressPageHeadersFooters = false;
    rtf.HeaderFooterMode = hfText;
    rtf.AutoSize = false;
  });
}
