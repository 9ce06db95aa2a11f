/*
 * Keeps the program's export formats in one function-local vector. The vector is built on first
 * use and extended by frxAddExportFormat. frxExportFormats exposes it read-only, and
 * frxFindExportFormat scans it in order.
 */
#include "export/formats/formats.h"

#include "export/formats/csv/csv_export.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "export/formats/html/html_export.h"
#include "export/formats/image/image_export.h"
#include "export/formats/mail/mail_export.h"
#include "export/formats/odf/odf_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "export/formats/rtf/rtf_export.h"
#include "export/formats/text/text_export.h"
#include "export/formats/xlsx/xls_export.h"
#include "export/formats/xml/xml_export.h"

namespace {

std::vector<TfrxExportFormat>& Formats() {
  // Made on first use, after the resource table the descriptions come from.
  static std::vector<TfrxExportFormat> formats = {
      frxRTFExportFormat(),       frxXLSExportFormat(),  frxHTMLExportFormat(),       frxXMLExportFormat(),
      frxBMPExportFormat(),       frxJPEGExportFormat(), frxTIFFExportFormat(),       frxMailExportFormat(),
      frxCSVExportFormat(),       frxPDFExportFormat(),  frxSimpleTextExportFormat(), frxGIFExportFormat(),
      frxDotMatrixExportFormat(), frxODTExportFormat(),  frxODSExportFormat(),
  };
  return formats;
}

}  // namespace

const std::vector<TfrxExportFormat>& frxExportFormats() { return Formats(); }

// push_back may reallocate, so pointers from frxFindExportFormat and references into
// frxExportFormats() taken before an addition no longer hold afterwards.
void frxAddExportFormat(TfrxExportFormat Format) { Formats().push_back(std::move(Format)); }

// Matching ignores letter case and the first match wins, so an added format that repeats an
// existing ShortName is never found.
const TfrxExportFormat* frxFindExportFormat(const QString& Name) {
  for (const TfrxExportFormat& format : frxExportFormats())
    if (format.ShortName.compare(Name, Qt::CaseInsensitive) == 0) return &format;
  return nullptr;
}
