#pragma once

#include <QString>
#include <functional>

#include "platform/print_settings.h"

class TfrxExportPreview;
class TfrxPreviewPages;
class TfrxPrintOptions;

// What the print dialog edits for one job: the report's print options, the
// job's duplex, and the output file when "Imprimir en fichero" is chosen.
struct TfrxPrintDialogData {
  TfrxPrintOptions& Options;
  TfrxDuplexMode Duplex = TfrxDuplexMode::dmNone;
  // The page number the preview shows, for "Página actual".
  int CurPreviewPage = 1;
  QString FileName;
};

// The dialog a job with ShowDialog shows; returns true for "Aceptar".
using TfrxPrintDialogFunction = std::function<bool(TfrxPrintDialogData&)>;
void frxSetPrintDialog(TfrxPrintDialogFunction Dialog);

// The prepared pages' Print: selects the printer the options name, shows
// the print dialog (with ShowDialog), and prints the page range in the
// options' mode, copies and order on the current printer, drawing each page
// at the printer's resolution. The print options are as before afterwards,
// except the duplex chosen in the dialog.
//
// Returns false when the dialog was cancelled or the system has no
// printer; true otherwise. Errors ("No hay impresoras instaladas en su
// sistema", "Printer selected is not valid", a job the print system
// refused) go to the installed user interface's error box, or are thrown as
// EPrinterError without one. EConvertError for a malformed page range.
// SheetsPrinted, when given, receives the number of sheet sides printed.
bool Print(TfrxPreviewPages& Pages, TfrxExportPreview* Preview = nullptr, int* SheetsPrinted = nullptr);
