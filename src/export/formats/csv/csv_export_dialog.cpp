/*
 * Builds the CSV settings dialog from the filter's current values; Apply writes the page range,
 * the OEM code page choice, opening the file afterwards and the separator back into that same
 * filter.
 */
#include "export/formats/csv/csv_export_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/csv/csv_export.h"

// The dialog holds the filter by reference, so the filter must outlive the dialog and every later
// Apply call.
TfrxCSVExportDialog::TfrxCSVExportDialog(TfrxCSVExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a CSV"));
  auto* layout = new QVBoxLayout(this);
  Range = frxAddDigitsRangeGroup(Filter, layout);
  auto* options = new QGroupBox(QStringLiteral(" Propiedades de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  OEMCB = frxAddCheck(QStringLiteral("Código de página OEM"), Filter.OEMCodepage(), optionsLayout);
  OpenCB = frxAddOpenAfterExportBox(Filter.OpenAfterExport, Filter, optionsLayout);
  auto* separator = new QFormLayout;
  SeparatorE = new QLineEdit(Filter.Separator);
  separator->addRow(QStringLiteral("Separador"), SeparatorE);
  optionsLayout->addLayout(separator);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxCSVExportDialog::Apply() {
  Range->Apply(FFilter);
  FFilter.OpenAfterExport = OpenCB->isChecked();
  FFilter.SetOEMCodepage(OEMCB->isChecked());
  // The text is stored as typed; when it is empty, FinishPage ends fields with ";" instead.
  FFilter.Separator = SeparatorE->text();
}

void frxRegisterCSVExportDialog() { frxRegisterSettingsDialog<TfrxCSVExportDialog, TfrxCSVExport>(); }
