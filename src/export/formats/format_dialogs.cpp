/*
 * Installs every export format's settings dialog through one call, running each format's
 * registration function in the order listed. Adding a dialog means adding its include and its call
 * here.
 */
#include "export/formats/format_dialogs.h"

#include "export/formats/csv/csv_export_dialog.h"
#include "export/formats/dotmatrix/dmp_export_dialog.h"
#include "export/formats/html/html_export_dialog.h"
#include "export/formats/image/image_export_dialog.h"
#include "export/formats/mail/mail_export_dialog.h"
#include "export/formats/odf/odf_export_dialog.h"
#include "export/formats/pdf/pdf_export_dialog.h"
#include "export/formats/rtf/rtf_export_dialog.h"
#include "export/formats/text/text_export_dialog.h"
#include "export/formats/xlsx/xls_export_dialog.h"
#include "export/formats/xml/xml_export_dialog.h"

void frxRegisterExportFormatDialogs() {
  frxRegisterPDFExportDialog();
  frxRegisterXMLExportDialog();
  frxRegisterCSVExportDialog();
  frxRegisterSimpleTextExportDialog();
  frxRegisterImageExportDialog();
  frxRegisterHTMLExportDialog();
  frxRegisterODFExportDialogs();
  frxRegisterXLSExportDialog();
  frxRegisterRTFExportDialog();
  frxRegisterDotMatrixExportDialog();
  frxRegisterMailExportDialog();
}
