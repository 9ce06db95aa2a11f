/*
 * Turns the filter registry into the preview's export menu and finds filters by exact class name,
 * newest registration first; the dot-matrix filter, found that way, is left out of the menu and
 * takes over plain-text exports of dot-matrix reports.
 */
#include "export/core/export_menu.h"

#include "export/core/export_filter.h"
#include "storage/report.h"

std::vector<TfrxExportMenuItem> frxExportMenuItems() {
  const TfrxExportFilterCollection& Registry = ExportFilterRegistry();
  const TfrxCustomExportFilter* DotMatrix = frxDotMatrixExport();
  std::vector<TfrxExportMenuItem> Items;
  // Tag is the registry index i, not the menu position: with the dot-matrix filter at index 2, the
  // next menu item still has Tag 3.
  for (int i = 0; i < Registry.Count(); ++i)
    if (Registry.Items(i).Filter != DotMatrix)
      Items.push_back({Registry.Items(i).Filter->GetDescription() + QStringLiteral("..."), i});
  return Items;
}

TfrxCustomExportFilter* frxFindExportFilterOfClass(const QString& ClassName) {
  const TfrxExportFilterCollection& Registry = ExportFilterRegistry();
  for (int i = Registry.Count() - 1; i >= 0; --i)
    if (Registry.Items(i).Filter->ClassName() == ClassName) return Registry.Items(i).Filter;
  return nullptr;
}

TfrxCustomExportFilter* frxDotMatrixExport() {
  return frxFindExportFilterOfClass(QStringLiteral("TfrxDotMatrixExport"));
}

TfrxCustomExportFilter* frxExportFilterFor(const TfrxReport& Report, TfrxCustomExportFilter* Filter) {
  TfrxCustomExportFilter* DotMatrix = frxDotMatrixExport();
  if (Report.DotMatrixReport && DotMatrix && Filter && Filter->ClassName() == QStringLiteral("TfrxTextExport"))
    return DotMatrix;
  return Filter;
}
