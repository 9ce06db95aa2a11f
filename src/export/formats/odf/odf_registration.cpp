/*
 * The text and spreadsheet OpenDocument formats are built with the same preset: ExportEMF and
 * Background on, a fixed creator, and empty lines kept with page headers and footers shown.
 */
#include "export/core/format_registry.h"
#include "export/formats/odf/odf_export.h"

namespace {

void WindowSettings(TfrxODFExport& odf) {
  odf.ExportEMF = true;
  odf.Background = true;
  odf.Creator = "Folioforge";
  odf.EmptyLines = true;
  odf.SuppressPageHeadersFooters = false;
}

}  // namespace

TfrxExportFormat frxODTExportFormat() { return frxExportFormat<TfrxODTExport>(WindowSettings); }
TfrxExportFormat frxODSExportFormat() { return frxExportFormat<TfrxODSExport>(WindowSettings); }
