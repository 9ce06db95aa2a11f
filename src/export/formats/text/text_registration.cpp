/*
 * Builds the plain-text format with frames and empty lines off and ANSI encoding as its starting
 * settings, and explains Frames.
 */
#include "export/core/format_registry.h"
#include "export/formats/text/text_export.h"

TfrxExportFormat frxSimpleTextExportFormat() {
  TfrxExportFormat format = frxExportFormat<TfrxSimpleTextExport>([](TfrxSimpleTextExport& text) {
    text.Frames = false;
    text.EmptyLines = false;
    text.Encoding = teANSI;
  });
  format.SettingMeanings = {
      {"Frames", "draw the objects' frames with characters"},
  };
  return format;
}
