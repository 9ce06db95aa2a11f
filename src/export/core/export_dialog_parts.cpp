/*
 * Builds the pieces that export settings dialogs share, together with the step that asks for the
 * output file. TfrxPageRangeGroup reads its starting choice from a filter, and its Apply writes
 * the choice back through SetPageChoice. The dialog that frxRegisterSettingsDialog shows calls its
 * own Apply and then frxAskExportFileName. That function asks a chooser kept in a function-local
 * static when one is set, and otherwise a save dialog.
 */
#include "export/core/export_dialog_parts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "export/core/export_filter.h"

TfrxPageRangeGroup::TfrxPageRangeGroup(const TfrxCustomExportFilter& Filter, QWidget* Parent)
    : QGroupBox(QStringLiteral("Rango de Páginas"), Parent) {
  auto* layout = new QVBoxLayout(this);
  AllRB = new QRadioButton(QStringLiteral("Todo"));
  CurPageRB = new QRadioButton(QStringLiteral("Página actual"));
  PageNumbersRB = new QRadioButton(QStringLiteral("Páginas:"));
  PageNumbersE = new QLineEdit(Filter.PageNumbers);
  auto* descr = new QLabel(
      QStringLiteral("Indique los números de página y/o un rango, separado por comas. Por ejemplo: 1,3,5-12"));
  descr->setWordWrap(true);
  // A wrapped label inside a group box does not pass its height for a width
  // up to the dialog: it gets the height of its lines at its narrowest.
  constexpr int kNoteWidth = 240;
  // heightForWidth gives the height the wrapped text needs at 240 pixels, which the label then
  // keeps as its minimum.
  descr->setMinimumWidth(kNoteWidth);
  descr->setMinimumHeight(descr->heightForWidth(kNoteWidth));
  for (QWidget* w : std::initializer_list<QWidget*>{AllRB, CurPageRB, PageNumbersRB, PageNumbersE, descr})
    layout->addWidget(w);
  (Filter.CurPage ? CurPageRB : Filter.PageNumbers.isEmpty() ? AllRB : PageNumbersRB)->setChecked(true);
  // textEdited fires only on the user's typing, not when the text is set in code, so building the
  // group does not change the choice.
  connect(PageNumbersE, &QLineEdit::textEdited, this, [this] { PageNumbersRB->setChecked(true); });
}

void TfrxPageRangeGroup::Apply(TfrxCustomExportFilter& Filter) const {
  // Current page is tested first, so that check wins over the range. The range text is passed in
  // every case, but SetPageChoice keeps it only for pcRange.
  Filter.SetPageChoice(CurPageRB->isChecked()       ? TfrxPageChoice::pcCurrent
                       : PageNumbersRB->isChecked() ? TfrxPageChoice::pcRange
                                                    : TfrxPageChoice::pcAll,
                       PageNumbersE->text());
}

QCheckBox* frxAddCheck(const QString& Caption, bool Checked, QLayout* Layout) {
  auto* box = new QCheckBox(Caption);
  box->setChecked(Checked);
  Layout->addWidget(box);
  return box;
}

TfrxPageRangeGroup* frxAddDigitsRangeGroup(const TfrxCustomExportFilter& Filter, QBoxLayout* Layout) {
  auto* range = new TfrxPageRangeGroup(Filter);
  // The pattern accepts "1,3,5-12" and also the empty text. The validator is parented to the line
  // edit, which therefore owns it.
  range->PageNumbersE->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,-]*")), range->PageNumbersE));
  Layout->addWidget(range);
  return range;
}

QCheckBox* frxAddOpenAfterExportBox(bool OpenAfterExport, const TfrxCustomExportFilter& Filter, QLayout* Layout) {
  // Checked only when asked for and the export is not a slave, so a hidden box is never left on.
  QCheckBox* box =
      frxAddCheck(QStringLiteral("Abrir después de exportar"), OpenAfterExport && !Filter.SlaveExport, Layout);
  box->setVisible(!Filter.SlaveExport);
  return box;
}

void frxAddDialogButtons(QDialog& Dialog, QBoxLayout* Layout) {
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  // accept and reject end exec() with Accepted or Rejected, which frxRegisterSettingsDialog tests.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Layout->addWidget(buttons);
  // The dialog is never smaller than its contents, wrapped notes included.
  Layout->setSizeConstraint(QLayout::SetMinimumSize);
}

namespace {

TfrxExportFileChooser& FileChooser() {
  // Empty until frxSetExportFileChooser sets it; an empty std::function tests false.
  static TfrxExportFileChooser Chooser;
  return Chooser;
}

QString ShowSaveDialog(const TfrxCustomExportFilter& Filter) {
  // "Imagen BMP (*.bmp)|*.bmp": the text before the bar names the type.
  QFileDialog dialog(nullptr, QString(), Filter.DefaultPath, Filter.FilterDesc.section(QLatin1Char('|'), 0, 0));
  // The first part of FilterDesc before the bar becomes the dialog's name filter.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // mid(1) drops the leading dot, so ".bmp" becomes the suffix "bmp".
  dialog.setDefaultSuffix(Filter.DefaultExt.mid(1));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !Filter.OverwritePrompt);
  dialog.selectFile(Filter.ProposedFileName());
  // A cancel, or an accept with no file, returns an empty name, which frxAskExportFileName reads
  // as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

// A null chooser empties the static, so the save dialog is used again.
void frxSetExportFileChooser(TfrxExportFileChooser Chooser) { FileChooser() = std::move(Chooser); }

bool frxAskExportFileName(TfrxCustomExportFilter& Filter) {
  // FileName changes only when a name was chosen; a cancel leaves it as it was.
  const QString chosen = FileChooser() ? FileChooser()(Filter) : ShowSaveDialog(Filter);
  if (chosen.isEmpty()) return false;
  Filter.FileName = chosen;
  return true;
}
