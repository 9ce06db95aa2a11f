/*
 * Builds the RTF export's settings window from the filter's current values, and on Apply writes
 * the user's choices back into that same filter. The constructor fills each check box and the
 * header-and-footer combo from the filter's fields, and Apply reads them back in the same pairs.
 * The combo's index and TfrxHeaderFooterMode are converted into each other by a plain cast.
 */
#include "export/formats/rtf/rtf_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/rtf/rtf_export.h"

TfrxRTFExportDialog::TfrxRTFExportDialog(TfrxRTFExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a RTF"));
  auto* layout = new QVBoxLayout(this);
  Range = new TfrxPageRangeGroup(Filter);
  // Page numbers, commas and dashes only.
  Range->PageNumbersE->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,-]*")), Range->PageNumbersE));
  layout->addWidget(Range);

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  ContinuousCB = frxAddCheck(QStringLiteral("Continuo"), Filter.SuppressPageHeadersFooters, optionsLayout);
  PicturesCB = frxAddCheck(QStringLiteral("Imágenes"), Filter.ExportPictures, optionsLayout);
  PageBreaksCB = frxAddCheck(QStringLiteral("Separador de página"), Filter.ExportPageBreaks, optionsLayout);
  WCB = frxAddCheck(QStringLiteral("Tal como lo vés"), Filter.Wysiwyg, optionsLayout);
  // A slave export's file is not the user's to open.
  if (Filter.SlaveExport) Filter.OpenAfterExport = false;
  OpenCB = frxAddCheck(QStringLiteral("Abrir después de exportar"), Filter.OpenAfterExport, optionsLayout);
  // The option stays hidden for a slave export, whose value was already forced to false above.
  OpenCB->setVisible(!Filter.SlaveExport);
  auto* headFoot = new QHBoxLayout;
  HeadFootL = new QLabel(QStringLiteral("Cabecera de página/Pié"));
  PColontitulCB = new QComboBox;
  PColontitulCB->addItems({QStringLiteral("Texto"), QStringLiteral("Cabecera/Pié"), QStringLiteral("Ninguno")});
  // The cast works only because the items are listed in the enum's order, hfText, hfPrint, hfNone,
  // which is index 0, 1 and 2. Reordering either one breaks the mapping in both directions.
  PColontitulCB->setCurrentIndex(int(Filter.HeaderFooterMode));
  HeadFootL->setBuddy(PColontitulCB);
  headFoot->addWidget(HeadFootL);
  headFoot->addWidget(PColontitulCB);
  optionsLayout->addLayout(headFoot);
  layout->addWidget(options);
  frxAddDialogButtons(*this, layout);
}

void TfrxRTFExportDialog::Apply() {
  TfrxRTFExport& f = FFilter;
  // The index turns straight back into the enum. It is read before the suppression flag below,
  // which depends on it.
  f.HeaderFooterMode = TfrxHeaderFooterMode(PColontitulCB->currentIndex());
  Range->Apply(f);
  // In the document's header and footer they appear on every page anyway.
  f.SuppressPageHeadersFooters = ContinuousCB->isChecked() || f.HeaderFooterMode == hfPrint;
  f.ExportPictures = PicturesCB->isChecked();
  f.ExportPageBreaks = PageBreaksCB->isChecked();
  f.Wysiwyg = WCB->isChecked();
  // A slave export never opens its file, even if the box somehow ends up checked.
  f.OpenAfterExport = OpenCB->isChecked() && !f.SlaveExport;
}

void frxRegisterRTFExportDialog() { frxRegisterSettingsDialog<TfrxRTFExportDialog, TfrxRTFExport>(); }
