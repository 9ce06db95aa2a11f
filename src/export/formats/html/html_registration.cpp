/*
 * Describes the HTML format to the format registry: the filter it makes, five settings it fixes on
 * that filter, and a plain-language meaning for each setting name that can be listed.
 */
#include "export/core/format_registry.h"
#include "export/formats/html/html_export.h"

TfrxExportFormat frxHTMLExportFormat() {
  // The lambda gives the filter these fixed values for width, background, centring, empty lines
  // and printing.
  TfrxExportFormat format = frxExportFormat<TfrxHTMLExport>([](TfrxHTMLExport& html) {
    html.FixedWidth = true;
    html.Background = false;
    html.Centered = false;
    html.EmptyLines = true;
    html.Print = false;
  });
  // Each key is a setting's stored name, and the text is the explanation shown with it. A setting
  // without an entry here has no explanation.
  format.SettingMeanings = {
      {"FixedWidth", "keep the columns at the page's widths rather than the browser's"},
      {"PicsInSameFolder", "put pictures beside the page rather than in a folder of their own"},
      {"Navigator", "add a page with links to every page (with Multipage)"},
      {"Multipage", "one HTML file per report page"},
      {"MozillaFrames", "write the navigator's frames for browsers of the Mozilla family"},
      {"UseJpeg", "store pictures as JPEG"},
      {"UseGif", "store pictures as GIF"},
      {"AbsLinks", "link pictures and pages with absolute paths"},
      {"Centered", "centre the page in the browser window"},
      {"HTMLDocumentBegin", "the text each HTML file starts with, up to its styles"},
      {"HTMLDocumentBody", "the text between the styles and the first page"},
      {"HTMLDocumentEnd", "the text each HTML file ends with"},
      {"URLTarget", "the frame or window that links open in"},
      {"Print", "ask the browser to print the page when it opens"},
  };
  return format;
}
