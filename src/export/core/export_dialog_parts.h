#pragma once

#include <QDialog>
#include <QGroupBox>
#include <functional>

#include "export/core/export_filter.h"
#include "export/core/export_ui.h"

class QBoxLayout;
class QCheckBox;
class QLayout;
class QLineEdit;
class QRadioButton;

// The pages group every export dialog shows: "Todo", "Página actual" or
// "Páginas:" with a range; typing a range chooses "Páginas:".
class TfrxPageRangeGroup : public QGroupBox {
 public:
  explicit TfrxPageRangeGroup(const TfrxCustomExportFilter& Filter, QWidget* Parent = nullptr);
  // Writes the choice into the filter (PageNumbers, CurPage).
  void Apply(TfrxCustomExportFilter& Filter) const;

  QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
  QLineEdit* PageNumbersE;
};

// A check box with a caption, added to a layout.
QCheckBox* frxAddCheck(const QString& Caption, bool Checked, QLayout* Layout);

// The pages group of the text-grid exports (CSV, plain text), added to a
// layout: its range takes only digits, commas and hyphens.
TfrxPageRangeGroup* frxAddDigitsRangeGroup(const TfrxCustomExportFilter& Filter, QBoxLayout* Layout);

// The "Abrir después de exportar" box, hidden (and off) for a slave export.
QCheckBox* frxAddOpenAfterExportBox(bool OpenAfterExport, const TfrxCustomExportFilter& Filter, QLayout* Layout);

// "Aceptar" and "Cancelar" at the foot of a dialog.
void frxAddDialogButtons(QDialog& Dialog, QBoxLayout* Layout);

// The save dialog that follows an export's settings: it opens in
// DefaultPath with ProposedFileName() and the filter's file type, adds
// DefaultExt to a name typed without one, and asks before replacing a file
// only with OverwritePrompt. The chosen name becomes FileName; false when
// the user cancels.
bool frxAskExportFileName(TfrxCustomExportFilter& Filter);
// Replaces the save dialog (tests answer it without a window); a chooser
// returns the chosen name or an empty one for cancel. Null restores the
// dialog.
using TfrxExportFileChooser = std::function<QString(const TfrxCustomExportFilter&)>;
void frxSetExportFileChooser(TfrxExportFileChooser Chooser);

// Registers TDialog as the settings dialog of TFilter: shown modally, its
// Apply writes the choices back when it is confirmed; then the save dialog
// asks for the file unless the export is a slave.
template <class TDialog, class TFilter>
void frxRegisterSettingsDialog() {
  frxRegisterExportDialog(TFilter::StaticClassInfo(), [](TfrxCustomExportFilter& Filter) {
    TDialog dialog(static_cast<TFilter&>(Filter));
    if (dialog.exec() != QDialog::Accepted) return 2;
    dialog.Apply();
    if (!Filter.SlaveExport && !frxAskExportFileName(Filter)) return 2;
    return 1;
  });
}
