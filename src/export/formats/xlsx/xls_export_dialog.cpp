/*
 * Builds the settings dialog for the workbook export through automation. It holds the page range
 * group, one check box per option (each starting from the filter's current value) and the dialog
 * buttons. Apply copies the boxes back into the filter. The registration call hands both classes
 * to the shared settings-dialog registry, which pairs the dialog with this filter.
 */
#include "export/formats/xlsx/xls_export_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/xlsx/xls_export.h"

TfrxXLSExportDialog::TfrxXLSExportDialog(TfrxXLSExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar Excel"));
  auto* layout = new QVBoxLayout(this);
  Range = new TfrxPageRangeGroup(Filter);
  layout->addWidget(Range);

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  // Continuous stands for two settings. It starts checked when empty grid lines are dropped or
  // page headers and footers are suppressed, and Apply sets both from it, so a filter with only
  // one of them comes back with both.
  ContinuousCB =
      frxAddCheck(QStringLiteral("Continuo"), !Filter.EmptyLines || Filter.SuppressPageHeadersFooters, optionsLayout);
  PicturesCB = frxAddCheck(QStringLiteral("Imágenes"), Filter.ExportPictures, optionsLayout);
  MergeCB = frxAddCheck(QStringLiteral("Combinar celdas"), Filter.MergeCells, optionsLayout);
  PageBreaksCB = frxAddCheck(QStringLiteral("Separador de página"), Filter.PageBreaks, optionsLayout);
  FastExpCB = frxAddCheck(QStringLiteral("Exportar Rápido"), Filter.FastExport, optionsLayout);
  WCB = frxAddCheck(QStringLiteral("Tal como lo vés"), Filter.Wysiwyg, optionsLayout);
  AsTextCB = frxAddCheck(QStringLiteral("Como texto"), Filter.AsText, optionsLayout);
  BackgrCB = frxAddCheck(QStringLiteral("Segundo plano"), Filter.Background, optionsLayout);
  // A slave export never offers opening the workbook: the box is hidden and starts unchecked, and
  // Apply keeps the option false for it.
  OpenExcelCB = frxAddCheck(QStringLiteral("Abrir Excel después de exportar"),
                            Filter.OpenExcelAfterExport && !Filter.SlaveExport, optionsLayout);
  OpenExcelCB->setVisible(!Filter.SlaveExport);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxXLSExportDialog::Apply() {
  TfrxXLSExport& f = FFilter;
  Range->Apply(f);
  const bool continuous = ContinuousCB->isChecked();
  f.MergeCells = MergeCB->isChecked();
  f.PageBreaks = PageBreaksCB->isChecked();
  f.ExportPictures = PicturesCB->isChecked();
  f.EmptyLines = !continuous;
  f.SuppressPageHeadersFooters = continuous;
  f.Wysiwyg = WCB->isChecked();
  f.OpenExcelAfterExport = OpenExcelCB->isChecked() && !f.SlaveExport;
  f.AsText = AsTextCB->isChecked();
  f.Background = BackgrCB->isChecked();
  f.FastExport = FastExpCB->isChecked();
}

void frxRegisterXLSExportDialog() { frxRegisterSettingsDialog<TfrxXLSExportDialog, TfrxXLSExport>(); }
