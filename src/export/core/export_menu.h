#pragma once

#include <QString>
#include <vector>

class TfrxCustomExportFilter;
class TfrxReport;

// What a preview window builds from the filter registry: its export menu,
// its quick-export buttons and the filter an export really goes through.

struct TfrxExportMenuItem {
  QString Caption;  // the filter's description followed by "..."
  int Tag;          // the filter's registry index
};

// One item per registered filter except the dot-matrix one, in registry order.
std::vector<TfrxExportMenuItem> frxExportMenuItems();

// The last registered filter whose class is exactly ClassName (not a
// subclass), or null: "TfrxPDFExport" for the PDF button, "TfrxMailExport"
// for the e-mail button.
TfrxCustomExportFilter* frxFindExportFilterOfClass(const QString& ClassName);

// The process's dot-matrix filter, or null.
TfrxCustomExportFilter* frxDotMatrixExport();

// The filter an export of Report chosen as Filter goes through: a dot-matrix
// report exports plain text through the dot-matrix filter when there is one.
TfrxCustomExportFilter* frxExportFilterFor(const TfrxReport& Report, TfrxCustomExportFilter* Filter);
