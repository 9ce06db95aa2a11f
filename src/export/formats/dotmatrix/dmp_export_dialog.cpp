/*
 * Builds and registers the dot-matrix print dialog. The constructor fills the widgets from the
 * filter, the system printer list and the command sets. Apply copies the choices back and stores
 * them. The registered callback runs the dialog modally and returns its result: 2 for a dialog not
 * accepted or a cancelled file name, 1 otherwise.
 */
#include "export/formats/dotmatrix/dmp_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/dotmatrix/dmp_printers.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "platform/printer.h"
#include "storage/report.h"

TfrxDotMatrixExportDialog::TfrxDotMatrixExportDialog(TfrxDotMatrixExport& Filter, QWidget* Parent)
    : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Imprimir"));
  auto* layout = new QVBoxLayout(this);

  auto* printer = new QGroupBox(QStringLiteral("Impresora"));
  auto* printerLayout = new QVBoxLayout(printer);
  PrinterCB = new QComboBox;
  TfrxPrinters& printers = frxPrinters();
  const QIcon icon = QIcon::fromTheme(QStringLiteral("printer"));
  for (const QString& name : printers.Printers()) PrinterCB->addItem(icon, name);
  PrinterCB->setCurrentIndex(printers.PrinterIndex());
  // A new choice becomes the process's current printer at once, not on confirmation; an index of
  // -1 (no item selected) is ignored.
  connect(PrinterCB, &QComboBox::currentIndexChanged, this, [](int Index) {
    if (Index >= 0) frxPrinters().SetPrinterIndex(Index);
  });
  printerLayout->addWidget(PrinterCB);
  layout->addWidget(printer);

  Range = new TfrxPageRangeGroup(Filter);
  Range->setTitle(QStringLiteral("Páginas"));
  // Only digits, commas, blanks and hyphens can be typed, so a malformed range is refused while
  // typing rather than later by the export.
  Range->PageNumbersE->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9, -]*")), Range->PageNumbersE));
  layout->addWidget(Range);

  auto* copies = new QGroupBox(QStringLiteral("Copias"));
  auto* copiesLayout = new QFormLayout(copies);
  CopiesE = new QSpinBox;
  CopiesE->setRange(1, 9999);
  // Starts from the report's copy count, raised to at least 1; without a report it starts at 1.
  // The spin box also caps the value at 9999.
  CopiesE->setValue(Filter.Report ? std::max(Filter.Report->PrintOptions.Copies, 1) : 1);
  copiesLayout->addRow(QStringLiteral("Número de copias"), CopiesE);
  layout->addWidget(copies);

  auto* options = new QGroupBox(QStringLiteral("Opciones"));
  auto* optionsLayout = new QVBoxLayout(options);
  auto* escape = new QHBoxLayout;
  auto* escapeL = new QLabel(QStringLiteral("Códigos de Escape"));
  EscCB = new QComboBox;
  const TfrxDMPrinters& sets = frxDMPrinters();
  for (int i = 0; i < sets.Count(); ++i) EscCB->addItem(sets.Items(i).Name);
  // A stored index outside the loaded sets, such as -1 or one left from a longer printers.xml,
  // falls back to the first set.
  EscCB->setCurrentIndex(Filter.EscModel >= 0 && Filter.EscModel < sets.Count() ? Filter.EscModel : 0);
  escapeL->setBuddy(EscCB);
  escape->addWidget(escapeL);
  escape->addWidget(EscCB);
  optionsLayout->addLayout(escape);
  SaveToFileCB = frxAddCheck(QStringLiteral("Imprimir en archivo"), Filter.SaveToFile, optionsLayout);
  PageBreaksCB = frxAddCheck(QStringLiteral("Separador de página"), Filter.PageBreaks, optionsLayout);
  OemCB = frxAddCheck(QStringLiteral("Códigos de página OEM"), Filter.OEMConvert, optionsLayout);
  PseudoCB = frxAddCheck(QStringLiteral("Pseudo graficos"), Filter.GraphicFrames, optionsLayout);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

int TfrxDotMatrixExportDialog::Apply() {
  TfrxDotMatrixExport& f = FFilter;
  int result = 1;
  f.SaveToFile = SaveToFileCB->isChecked();
  // A cancelled file name cancels the printout; the choices are kept.
  if (f.SaveToFile && !frxAskExportFileName(f)) result = 2;
  Range->Apply(f);
  f.Copies = CopiesE->value();
  f.PageBreaks = PageBreaksCB->isChecked();
  f.OEMConvert = OemCB->isChecked();
  f.GraphicFrames = PseudoCB->isChecked();
  f.EscModel = EscCB->currentIndex();
  // Runs after every field is assigned, so the settings store receives the new choices.
  f.SaveSettings();
  return result;
}

void frxRegisterDotMatrixExportDialog() {
  frxRegisterExportDialog(TfrxDotMatrixExport::StaticClassInfo(), [](TfrxCustomExportFilter& Filter) {
    TfrxPrinters& printers = frxPrinters();
    const int printer = printers.PrinterIndex();
    TfrxDotMatrixExportDialog dialog(static_cast<TfrxDotMatrixExport&>(Filter));
    // Picking in the combo box already switched the printer, so a dialog not accepted makes the
    // one current before it opened current again.
    if (dialog.exec() != QDialog::Accepted) {
      printers.SetPrinterIndex(printer);
      return 2;
    }
    return dialog.Apply();
  });
}
