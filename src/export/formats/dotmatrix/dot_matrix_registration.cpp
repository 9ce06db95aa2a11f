/*
 * Builds the dot-matrix TfrxExportFormat. Its setup lambda resets the printer model, the frame
 * style, the file mode and the use of stored settings on each new filter. ForFile turns SaveToFile
 * on, and SettingMeanings describes the settings by name.
 */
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
  // The static_cast expects a filter made by this format's factory.
  format.ForFile = [](TfrxCustomExportFilter& Filter) { static_cast<TfrxDotMatrixExport&>(Filter).SaveToFile = true; };
  format.SettingMeanings = {
      {"EscModel", "the printer model whose escape sequences are written"},
      {"OEMConvert", "convert texts to the OEM code page"},
      {"GraphicFrames", "draw frames with the printer's line characters"},
      {"CustomFrameSet", "the characters used for frames"},
      {"InitString", "the escape sequence sent before the first page"},
      {"SaveToFile", "write to the file rather than to the printer"},
  };
  return format;
}
