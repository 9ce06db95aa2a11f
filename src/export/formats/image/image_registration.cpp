#include "export/core/format_registry.h"
#include "export/formats/image/image_export.h"

// The window's image filters keep their class defaults.
TfrxExportFormat frxBMPExportFormat() { return frxExportFormat<TfrxBMPExport>(); }
TfrxExportFormat frxJPEGExportFormat() { return frxExportFormat<TfrxJPEGExport>(); }
TfrxExportFormat frxTIFFExportFormat() { return frxExportFormat<TfrxTIFFExport>(); }
TfrxExportFormat frxGIFExportFormat() { return frxExportFormat<TfrxGIFExport>(); }
