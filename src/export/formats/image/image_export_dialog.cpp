/*
 * Fills a dialog with an image filter's current options and page range; Apply copies the edited
 * values back into that same filter, which the dialog holds by reference, and
 * frxRegisterImageExportDialog makes it the settings dialog of every TfrxCustomImageExport.
 */
#include "export/formats/image/image_export_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/image/image_export.h"
#include "storage/value_text.h"

TfrxImageExportDialog::TfrxImageExportDialog(TfrxCustomImageExport& Filter, QWidget* Parent)
    : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Opciones de Exportar"));
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral(" Opciones de imagen"));
  auto* optionsLayout = new QVBoxLayout(options);
  auto* numbers = new QFormLayout;
  Quality = new QLineEdit(QString::number(Filter.JPEGQuality));
  // Only a JPEG export uses the quality, so other formats show it greyed out, though Apply still
  // writes its unchanged text back.
  Quality->setEnabled(dynamic_cast<TfrxJPEGExport*>(&Filter) != nullptr);
  Resolution = new QLineEdit(QString::number(Filter.Resolution));
  numbers->addRow(QStringLiteral("Calidad JPEG"), Quality);
  numbers->addRow(QStringLiteral("Resolution (dpi)"), Resolution);
  optionsLayout->addLayout(numbers);
  // For a slave export the box starts unchecked and stays hidden, so Apply sets SeparateFiles to
  // false.
  SeparateCB =
      frxAddCheck(QStringLiteral("Archivos Separados"), Filter.SeparateFiles && !Filter.SlaveExport, optionsLayout);
  // A slave export hands one file to its master.
  SeparateCB->setVisible(!Filter.SlaveExport);
  CropPage = frxAddCheck(QStringLiteral("Crop páginas"), Filter.CropImages, optionsLayout);
  Mono = frxAddCheck(QStringLiteral("Monocromo"), Filter.Monochrome, optionsLayout);
  Mono->setEnabled(dynamic_cast<TfrxGIFExport*>(&Filter) == nullptr);
  layout->addWidget(options);
  Range = new TfrxPageRangeGroup(Filter);
  layout->addWidget(Range);
  frxAddDialogButtons(*this, layout);
}

void TfrxImageExportDialog::Apply() {
  // StrToInt raises on text that is not a number, leaving the options below unchanged; MultiImage
  // and the TIFF compression are not shown and keep their values.
  FFilter.JPEGQuality = StrToInt(Quality->text());
  FFilter.Resolution = StrToInt(Resolution->text());
  FFilter.CropImages = CropPage->isChecked();
  FFilter.Monochrome = Mono->isChecked();
  FFilter.SeparateFiles = SeparateCB->isChecked();
  Range->Apply(FFilter);
}

void frxRegisterImageExportDialog() { frxRegisterSettingsDialog<TfrxImageExportDialog, TfrxCustomImageExport>(); }
