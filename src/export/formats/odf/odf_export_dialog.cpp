/*
 * Builds the settings dialog of the OpenDocument exports from the filter's current values, and
 * Apply writes the user's choices back to that same filter. The single "Continuo" box stands for
 * three filter fields: it is read from EmptyLines and SuppressPageHeadersFooters, it is written
 * back to both, and it overrides the page-break choice. One dialog class serves both the
 * spreadsheet and the text export.
 */
#include "export/formats/odf/odf_export_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/odf/odf_export.h"

TfrxODFExportDialog::TfrxODFExportDialog(TfrxODFExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(Filter.GetDescription());
  auto* layout = new QVBoxLayout(this);
  Range = new TfrxPageRangeGroup(Filter);
  layout->addWidget(Range);

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  // Output counts as continuous when empty lines are dropped or page headers and footers are
  // suppressed. For example, EmptyLines true with suppression off is not continuous, so the
  // page-break box shows ExportPageBreaks.
  const bool continuous = !Filter.EmptyLines || Filter.SuppressPageHeadersFooters;
  ContinuousCB = frxAddCheck(QStringLiteral("Continuo"), continuous, optionsLayout);
  PageBreaksCB =
      frxAddCheck(QStringLiteral("Separador de página"), Filter.ExportPageBreaks && !continuous, optionsLayout);
  WCB = frxAddCheck(QStringLiteral("Tal como lo vés"), Filter.Wysiwyg, optionsLayout);
  BackgrCB = frxAddCheck(QStringLiteral("Segundo Plano"), Filter.Background, optionsLayout);
  // A slave export's file is not the user's to open.
  if (Filter.SlaveExport) Filter.OpenAfterExport = false;
  OpenCB = frxAddCheck(QStringLiteral("Abrir después de exportar"), Filter.OpenAfterExport, optionsLayout);
  // For a slave export the box is hidden and unchecked, and Apply also keeps OpenAfterExport off.
  OpenCB->setVisible(!Filter.SlaveExport);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxODFExportDialog::Apply() {
  TfrxODFExport& f = FFilter;
  Range->Apply(f);
  const bool continuous = ContinuousCB->isChecked();
  // Continuous output has no page breaks to write, so a checked page-break box is ignored then.
  // Continuous also drops empty lines and suppresses page headers and footers.
  f.ExportPageBreaks = PageBreaksCB->isChecked() && !continuous;
  f.EmptyLines = !continuous;
  f.SuppressPageHeadersFooters = continuous;
  f.Wysiwyg = WCB->isChecked();
  f.OpenAfterExport = OpenCB->isChecked() && !f.SlaveExport;
  f.Background = BackgrCB->isChecked();
}

void frxRegisterODFExportDialogs() {
  frxRegisterSettingsDialog<TfrxODFExportDialog, TfrxODSExport>();
  frxRegisterSettingsDialog<TfrxODFExportDialog, TfrxODTExport>();
}
