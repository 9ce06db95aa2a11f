#include "export/core/format_registry.h"
#include "export/formats/xml/xml_export.h"

TfrxExportFormat frxXMLExportFormat() {
  return frxExportFormat<TfrxXMLExport>([](TfrxXMLExport& xml) {
    xml.Background = true;
    xml.Creator = "Folioforge";
    xml.EmptyLines = true;
    xml.SuppressPageHeadersFooters = false;
    xml.SetRowsCount(0);
  });
}
