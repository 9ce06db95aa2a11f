/*
 * Builds the settings dialog of the plain-text export. Each check box starts from the filter's
 * current value, and nothing reaches the filter until Apply copies the page range and every box
 * back into it. Closing the dialog without calling Apply leaves the filter as it was.
 */
#include "export/formats/text/text_export_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/text/text_export.h"

TfrxSimpleTextExportDialog::TfrxSimpleTextExportDialog(TfrxSimpleTextExport& Filter, QWidget* Parent)
    : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a Texto"));
  auto* layout = new QVBoxLayout(this);
  // The page range group is kept so Apply can hand it the filter before the boxes are read.
  Range = frxAddDigitsRangeGroup(Filter, layout);
  auto* options = new QGroupBox(QStringLiteral(" Propiedades de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  PageBreaksCB = frxAddCheck(QStringLiteral("Separador de página"), Filter.PageBreaks, optionsLayout);
  FramesCB = frxAddCheck(QStringLiteral(" Marcos"), Filter.Frames, optionsLayout);
  EmptyLinesCB = frxAddCheck(QStringLiteral("Líneas vacías"), Filter.EmptyLines, optionsLayout);
  // The OEM box reads the code page through OEMCodepage() and is written back through
  // SetOEMCodepage(), not through a plain field.
  OEMCB = frxAddCheck(QStringLiteral("Código de página OEM"), Filter.OEMCodepage(), optionsLayout);
  OpenCB = frxAddOpenAfterExportBox(Filter.OpenAfterExport, Filter, optionsLayout);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxSimpleTextExportDialog::Apply() {
  Range->Apply(FFilter);
  FFilter.PageBreaks = PageBreaksCB->isChecked();
  FFilter.Frames = FramesCB->isChecked();
  FFilter.EmptyLines = EmptyLinesCB->isChecked();
  FFilter.SetOEMCodepage(OEMCB->isChecked());
  FFilter.OpenAfterExport = OpenCB->isChecked();
}

void frxRegisterSimpleTextExportDialog() {
  frxRegisterSettingsDialog<TfrxSimpleTextExportDialog, TfrxSimpleTextExport>();
}
