/*
 * Builds the search dialog, which holds a text edit, three option boxes and accept and cancel
 * buttons, with getters the caller reads after exec. The text is stored in a function-local static
 * only when the dialog is accepted. Each new dialog starts its edit with that text, selected so
 * that typing replaces it.
 */
#include "preview/preview_search_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by every dialog in the process; it starts empty.
QString& LastConfirmedText() {
  static QString Text;
  return Text;
}

}  // namespace

TfrxSearchDialog::TfrxSearchDialog(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("Buscar texto"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Texto a buscar:"), this));
  FTextE = new QLineEdit(LastConfirmedText(), this);
  FTextE->selectAll();
  layout->addWidget(FTextE);
  auto* options = new QGroupBox(QStringLiteral("Opciones de búsqueda"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  FCaseCB = new QCheckBox(QStringLiteral("Distinguir Mayus/Minus."), options);
  FTopCB = new QCheckBox(QStringLiteral("Desde el principio"), options);
  FAllCB = new QCheckBox(QStringLiteral("Buscar todo"), options);
  FAllCB->setToolTip(QStringLiteral("Lista todas las coincidencias junto a las páginas"));
  optionsLayout->addWidget(FCaseCB);
  optionsLayout->addWidget(FTopCB);
  optionsLayout->addWidget(FAllCB);
  layout->addWidget(options);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  // The text is stored before accept(), and only on this path, so a cancelled dialog leaves the
  // remembered text unchanged.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    LastConfirmedText() = FTextE->text();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Focus goes to the edit so the text can be typed at once.
  FTextE->setFocus();
}

// These read straight from the widgets, so they are only usable while the dialog object exists.
QString TfrxSearchDialog::SearchText() const { return FTextE->text(); }
bool TfrxSearchDialog::CaseSensitive() const { return FCaseCB->isChecked(); }
bool TfrxSearchDialog::FromTop() const { return FTopCB->isChecked(); }
bool TfrxSearchDialog::SearchAll() const { return FAllCB->isChecked(); }
