#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;
class TfrxDotMatrixExport;
class TfrxPageRangeGroup;

// "Imprimir" for dot-matrix reports: the printer, the pages, the copies and
// the printer's command set with the output options. Choosing a printer
// makes it current at once; the registered dialog makes the earlier one
// current again when the dialog is not confirmed.
class TfrxDotMatrixExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxDotMatrixExportDialog(TfrxDotMatrixExport& Filter, QWidget* Parent = nullptr);

  // Writes the choices back and keeps the four output options in the
  // settings store; with "Imprimir en archivo" the save dialog asks for the
  // file. 1, or 2 when that dialog was cancelled.
  int Apply();

  QComboBox* PrinterCB;
  TfrxPageRangeGroup* Range;
  QSpinBox* CopiesE;
  QComboBox* EscCB;
  QCheckBox *SaveToFileCB, *PageBreaksCB, *OemCB, *PseudoCB;

 private:
  TfrxDotMatrixExport& FFilter;
};

// Shows the dialog for every dot-matrix printout started from the window.
void frxRegisterDotMatrixExportDialog();
