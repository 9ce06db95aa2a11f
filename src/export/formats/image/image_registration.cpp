/*
 * Builds the format entries of the four image exports from frxExportFormat, each with the same
 * seven setting explanations.
 */
#include "export/core/format_registry.h"
#include "export/formats/image/image_export.h"

namespace {

// The window's image filters keep their class defaults.
template <class TFilter>
TfrxExportFormat ImageFormat() {
  TfrxExportFormat format = frxExportFormat<TFilter>();
  // Every image format lists all seven, so BMP also lists JPEGQuality, MultiImage and Compression,
  // which only the JPEG or TIFF filters use.
  format.SettingMeanings = {
      {"CropImages", "cut the image to the area the objects cover"},
      {"Monochrome", "black and white only"},
      {"Resolution", "dots per inch"},
      {"SeparateFiles", "one file per page, numbered NAME.01.EXT, NAME.02.EXT, ..."},
      {"JPEGQuality", "JPEG quality from 1 to 100"},
      {"MultiImage", "all pages in one file, one image each"},
      {"Compression", "how the TIFF image data are stored"},
  };
  return format;
}

}  // namespace

TfrxExportFormat frxBMPExportFormat() { return ImageFormat<TfrxBMPExport>(); }
TfrxExportFormat frxJPEGExportFormat() { return ImageFormat<TfrxJPEGExport>(); }
TfrxExportFormat frxTIFFExportFormat() { return ImageFormat<TfrxTIFFExport>(); }
TfrxExportFormat frxGIFExportFormat() { return ImageFormat<TfrxGIFExport>(); }
