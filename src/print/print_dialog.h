#pragma once

#include <QDialog>
#include <functional>

#include "print/print_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The print dialog: printer, pages, copies, print mode with its sheet, and
// the parity, duplex and order of the job. Choosing a printer makes it
// current at once; "Cancelar" makes the printer current again that was when
// the dialog opened. "Aceptar" writes the choices into the data (Apply).
class TfrxPrintDialog : public QDialog {
  Q_OBJECT

 public:
  TfrxPrintDialog(TfrxPrintDialogData& Data, QWidget* Parent = nullptr);

  // Asks for the output file when "Imprimir en fichero" is checked; empty
  // cancels. A save dialog titled "Imprimir en archivo" unless replaced.
  std::function<QString()> AskFileName;

  void accept() override;
  void reject() override;

  QComboBox* PrintersCB;
  QLabel* PortL;
  QPushButton* PropButton;
  QCheckBox* FileCB;
  QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
  QLineEdit* PageNumbersE;
  QSpinBox* CopiesE;
  QCheckBox* CollateCB;
  QLabel* CollateImage;
  QComboBox* PrintModeCB;
  QComboBox* SheetCB;
  QComboBox* PagesCB;
  QComboBox* DuplexCB;
  QComboBox* OrderCB;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void PrinterChosen(int Index);
  void FillSheets(int KeepPaper);
  void ModeChosen(int Index);
  void ShowProperties();
  // Copies the choices into the options; false when the print-to-file
  // step was cancelled.
  bool Apply();

  TfrxPrintDialogData& FData;
  int FOldPrinter;
};

// Shows the dialog for every print job started with ShowDialog, and the
// printer properties dialog of the "Propiedades..." button.
void frxRegisterPrintDialogs();
