#include "export/core/format_registry.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"

// Not in the export menu: the window's instance prints dot-matrix reports.
TfrxExportFormat frxDotMatrixExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxDotMatrixExport>([](TfrxDotMatrixExport& dotMatrix) {
    dotMatrix.EscModel = 0;
    dotMatrix.GraphicFrames = false;
    dotMatrix.SaveToFile = false;
    dotMatrix.UseIniSettings = true;
  });
  format.ForFile = [](TfrxCustomExportFilter& Filter) { static_cast<TfrxDotMatrixExport&>(Filter).SaveToFile = true; };
  return format;
}
