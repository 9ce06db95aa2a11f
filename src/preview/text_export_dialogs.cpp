/*
 * Provides the settings dialogs for the CSV and plain text exports. Each constructor fills its
 * controls from the filter's current values. Apply copies the controls back into that same filter,
 * which the dialog holds by reference, so the filter must outlive the dialog, and nothing reaches
 * the filter until Apply is called. frxRegisterTextExportDialogs ties each dialog type to its
 * filter type through frxRegisterSettingsDialog.
 */
#include "preview/text_export_dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "export/csv_export.h"
#include "export/text_export.h"
#include "preview/export_dialog_parts.h"

namespace {

// The pages group whose range takes only digits, commas and hyphens.
TfrxPageRangeGroup* RangeGroup(const TfrxCustomExportFilter& Filter, QVBoxLayout* Layout) {
  auto* range = new TfrxPageRangeGroup(Filter);
  // Only characters are checked, so "1-3,5" is accepted and so is an empty field; the validator is
  // parented to the line edit and goes with it.
  range->PageNumbersE->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,-]*")), range->PageNumbersE));
  Layout->addWidget(range);
  return range;
}

// The open-after-export box, hidden (and off) for a slave export.
QCheckBox* OpenBox(const TfrxTextGridExport& Filter, QLayout* Layout) {
  // For a slave export the box starts unchecked as well as hidden, so Apply writes OpenAfterExport
  // as false whatever the filter held before.
  QCheckBox* box = frxAddCheck(QStringLiteral("Abrir después de exportar"),
                               Filter.OpenAfterExport && !Filter.SlaveExport, Layout);
  box->setVisible(!Filter.SlaveExport);
  return box;
}

}  // namespace

TfrxCSVExportDialog::TfrxCSVExportDialog(TfrxCSVExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a CSV"));
  auto* layout = new QVBoxLayout(this);
  Range = RangeGroup(Filter, layout);
  auto* options = new QGroupBox(QStringLiteral(" Propiedades de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  OEMCB = frxAddCheck(QStringLiteral("Código de página OEM"), Filter.OEMCodepage, optionsLayout);
  OpenCB = OpenBox(Filter, optionsLayout);
  auto* separator = new QFormLayout;
  // The separator is taken as typed, of any length and possibly empty, since Apply copies the text
  // unchanged.
  SeparatorE = new QLineEdit(Filter.Separator);
  separator->addRow(QStringLiteral("Separador"), SeparatorE);
  optionsLayout->addLayout(separator);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxCSVExportDialog::Apply() {
  // The range group writes its own fields of the filter first; the lines after it copy each box in
  // turn.
  Range->Apply(FFilter);
  FFilter.OpenAfterExport = OpenCB->isChecked();
  FFilter.OEMCodepage = OEMCB->isChecked();
  FFilter.Separator = SeparatorE->text();
}

TfrxSimpleTextExportDialog::TfrxSimpleTextExportDialog(TfrxSimpleTextExport& Filter, QWidget* Parent)
    : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a Texto"));
  auto* layout = new QVBoxLayout(this);
  Range = RangeGroup(Filter, layout);
  auto* options = new QGroupBox(QStringLiteral(" Propiedades de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  PageBreaksCB = frxAddCheck(QStringLiteral("Separador de página"), Filter.PageBreaks, optionsLayout);
  FramesCB = frxAddCheck(QStringLiteral(" Marcos"), Filter.Frames, optionsLayout);
  EmptyLinesCB = frxAddCheck(QStringLiteral("Líneas vacías"), Filter.EmptyLines, optionsLayout);
  OEMCB = frxAddCheck(QStringLiteral("Código de página OEM"), Filter.OEMCodepage, optionsLayout);
  OpenCB = OpenBox(Filter, optionsLayout);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxSimpleTextExportDialog::Apply() {
  // Same order as the CSV dialog: the range first, then each check box into its matching filter
  // field.
  Range->Apply(FFilter);
  FFilter.PageBreaks = PageBreaksCB->isChecked();
  FFilter.Frames = FramesCB->isChecked();
  FFilter.EmptyLines = EmptyLinesCB->isChecked();
  FFilter.OEMCodepage = OEMCB->isChecked();
  FFilter.OpenAfterExport = OpenCB->isChecked();
}

void frxRegisterTextExportDialogs() {
  frxRegisterSettingsDialog<TfrxCSVExportDialog, TfrxCSVExport>();
  frxRegisterSettingsDialog<TfrxSimpleTextExportDialog, TfrxSimpleTextExport>();
}
