#pragma once

#include <QDialog>
#include <QGroupBox>

#include "export/export_ui.h"

class QBoxLayout;
class QCheckBox;
class QLayout;
class QLineEdit;
class QRadioButton;
class TfrxCustomExportFilter;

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

// "Aceptar" and "Cancelar" at the foot of a dialog.
void frxAddDialogButtons(QDialog& Dialog, QBoxLayout* Layout);

// Registers TDialog as the settings dialog of TFilter: shown modally, its
// Apply writes the choices back when it is confirmed.
template <class TDialog, class TFilter>
void frxRegisterSettingsDialog() {
  frxRegisterExportDialog(TFilter::StaticClassInfo(), [](TfrxCustomExportFilter& Filter) {
    TDialog dialog(static_cast<TFilter&>(Filter));
    if (dialog.exec() != QDialog::Accepted) return 2;
    dialog.Apply();
    return 1;
  });
}
