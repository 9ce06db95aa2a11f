#include "export/core/format_registry.h"
#include "export/formats/html/html_export.h"

TfrxExportFormat frxHTMLExportFormat() {
  return frxExportFormat<TfrxHTMLExport>([](TfrxHTMLExport& html) {
    html.FixedWidth = true;
    html.Background = false;
    html.Centered = false;
    html.EmptyLines = true;
    html.Print = false;
  });
}
