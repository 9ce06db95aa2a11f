/*
 * Builds the settings window of the XML spreadsheet export from the filter's current values, and
 * Apply writes the user's choices back onto the same filter. The window holds the page range
 * group, five option boxes, and a split group of four radio buttons with a row count field.
 * Registration makes every export started from the window show it.
 */
#include "export/formats/xml/xml_export_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/core/export_ui.h"
#include "export/formats/xml/xml_export.h"

TfrxXMLExportDialog::TfrxXMLExportDialog(TfrxXMLExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a Excel"));
  auto* layout = new QVBoxLayout(this);
  Range = new TfrxPageRangeGroup(Filter);
  layout->addWidget(Range);

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  // "Continuous" shows checked when empty lines are off or page headers and footers are
  // suppressed, and page breaks then show unchecked.
  const bool continuous = !Filter.EmptyLines || Filter.SuppressPageHeadersFooters;
  WCB = frxAddCheck(QStringLiteral("Tal como lo vés"), Filter.Wysiwyg, optionsLayout);
  ContinuousCB = frxAddCheck(QStringLiteral("Continuo"), continuous, optionsLayout);
  PageBreaksCB =
      frxAddCheck(QStringLiteral("Separador de página"), Filter.ExportPageBreaks && !continuous, optionsLayout);
  BackgrCB = frxAddCheck(QStringLiteral("Segundo Plano"), Filter.Background, optionsLayout);
  OpenExcelCB = frxAddCheck(QStringLiteral("Abrir Excel después de exportar"),
                            Filter.OpenExcelAfterExport && !Filter.SlaveExport, optionsLayout);
  OpenExcelCB->setVisible(!Filter.SlaveExport);
  layout->addWidget(options);

  // The resource table has no texts for this group; these are the form's own.
  SplitToSheetGB = new QGroupBox(QStringLiteral("Split pages to sheets"));
  auto* split = new QGridLayout(SplitToSheetGB);
  NotSplitRB = new QRadioButton(QStringLiteral("Don't split"));
  RPagesRB = new QRadioButton(QStringLiteral("Use report pages"));
  PrintOnPrevRB = new QRadioButton(QStringLiteral("Use print on previous page"));
  RowsCountRB = new QRadioButton(QStringLiteral("Rows count:"));
  ERows = new QLineEdit(Filter.RowsCount() != 0 ? QString::number(Filter.RowsCount()) : QString());
  // The field takes whole numbers from 0 to 1 << 30; an empty field reads as 0 in Apply.
  ERows->setValidator(new QIntValidator(0, 1 << 30, ERows));
  split->addWidget(NotSplitRB, 0, 0, 1, 2);
  split->addWidget(RPagesRB, 1, 0, 1, 2);
  split->addWidget(PrintOnPrevRB, 2, 0, 1, 2);
  split->addWidget(RowsCountRB, 3, 0);
  split->addWidget(ERows, 3, 1);
  QRadioButton* const choices[] = {NotSplitRB, RPagesRB, PrintOnPrevRB, RowsCountRB};
  // The array follows the enum's order, so the value of Split picks its button directly.
  choices[Filter.Split]->setChecked(true);
  connect(ERows, &QLineEdit::textEdited, this, [this] { RowsCountRB->setChecked(true); });
  layout->addWidget(SplitToSheetGB);
  frxAddDialogButtons(*this, layout);
}

void TfrxXMLExportDialog::Apply() {
  TfrxXMLExport& f = FFilter;
  Range->Apply(f);
  const bool continuous = ContinuousCB->isChecked();
  // With the row count button checked, SetRowsCount sets Split as well; otherwise any button but
  // the first two gives ssPrintOnPrev.
  if (RowsCountRB->isChecked())
    f.SetRowsCount(ERows->text().toInt());
  else
    f.Split = NotSplitRB->isChecked() ? ssNotSplit : RPagesRB->isChecked() ? ssRPages : ssPrintOnPrev;
  // Continuous mode turns off page breaks and empty lines and suppresses page headers and footers,
  // whatever the page break box says.
  f.ExportPageBreaks = PageBreaksCB->isChecked() && !continuous;
  f.EmptyLines = !continuous;
  f.SuppressPageHeadersFooters = continuous;
  f.Wysiwyg = WCB->isChecked();
  f.OpenExcelAfterExport = OpenExcelCB->isChecked();
  f.Background = BackgrCB->isChecked();
}

void frxRegisterXMLExportDialog() { frxRegisterSettingsDialog<TfrxXMLExportDialog, TfrxXMLExport>(); }
