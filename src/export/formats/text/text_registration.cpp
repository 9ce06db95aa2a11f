#include "export/core/format_registry.h"
#include "export/formats/text/text_export.h"

TfrxExportFormat frxSimpleTextExportFormat() {
  return frxExportFormat<TfrxSimpleTextExport>([](TfrxSimpleTextExport& text) {
    text.Frames = false;
    text.EmptyLines = false;
    text.OEMCodepage = false;
  });
}
