/*
 * Adds keyboard conventions to one form through an event filter on the whole application. Enter
 * moves focus like Tab, Escape closes the form or clicks a button, F1 to F10 run a handler or
 * click a button, and Alt with Left or Right moves focus. Enter acts on the key press, the others
 * on the release. The filter never consumes a key, so controls still see it. The setters keep
 * Escape's two actions, and each function key's button and handler, from being set together.
 */
#include "app/keys_on_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

#include "platform/exception.h"

namespace {

// Controls in which Enter has a meaning of its own: multi-line texts, lists
// and grids.
bool KeepsEnter(const QWidget* Control) {
  return qobject_cast<const QPlainTextEdit*>(Control) || qobject_cast<const QTextEdit*>(Control) ||
         qobject_cast<const QAbstractItemView*>(Control);
}

// MoveFocus can land on a control only if it is on this form, visible and enabled, accepts Tab
// focus, and does not pass focus to a proxy.
bool TakesTabFocus(const QWidget* Control, const QWidget* Form) {
  return Control->window() == Form && Control->isVisible() && Control->isEnabled() &&
         (Control->focusPolicy() & Qt::TabFocus) && !Control->focusProxy();
}

}  // namespace

TKeysOnForm::TKeysOnForm(QWidget* Owner) : QObject(Owner), FParentForm(Owner) {
  // The filter stays installed until the destructor removes it.
  if (!Owner || !Owner->isWindow()) throw Exception(QStringLiteral("El Owner debe ser un Form"));
  qApp->installEventFilter(this);
}

TKeysOnForm::~TKeysOnForm() { qApp->removeEventFilter(this); }

void TKeysOnForm::SetCloseOnEscape(bool Value) {
  FCloseOnEscape = Value;
  if (Value) FEscapeButton = nullptr;
}

void TKeysOnForm::SetEscapeButton(QAbstractButton* Value) {
  FEscapeButton = Value;
  if (Value) FCloseOnEscape = false;
}

void TKeysOnForm::SetFunctionKeyButton(int Key, QAbstractButton* Button) {
  // Key 1 means F1 at index 0; at() throws for a key outside 1 to 10. A null button leaves the
  // handler in place.
  FFunctionKeysButton.at(size_t(Key - 1)) = Button;
  if (Button) FOnFunctionKeys.at(size_t(Key - 1)) = nullptr;
}

void TKeysOnForm::SetOnFunctionKey(int Key, TKeyEvent Handler) {
  if (Handler) FFunctionKeysButton.at(size_t(Key - 1)) = nullptr;
  FOnFunctionKeys.at(size_t(Key - 1)) = std::move(Handler);
}

bool TKeysOnForm::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  if (!widget || widget->window() != FParentForm) return false;
  const auto* key = static_cast<QKeyEvent*>(Event);
  // Held keys send repeated press and release pairs. Ignoring the repeated releases makes Escape
  // and the function keys act once, on the real release.
  if (key->isAutoRepeat() && type == QEvent::KeyRelease) return false;
  // A key reaches the filter once for the control, and again for each
  // parent it is passed on to: only the first delivery counts.
  if (widget != QApplication::focusWidget() && QApplication::focusWidget() &&
      QApplication::focusWidget()->window() == FParentForm)
    return false;
  if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
    FormKeyPress(QApplication::focusWidget(), key->modifiers());
  else if (type == QEvent::KeyRelease)
    FormKeyUp(key->key(), key->modifiers());
  return false;
}

void TKeysOnForm::FormKeyPress(QWidget* Active, Qt::KeyboardModifiers Shift) {
  if (!EnterAsTab || !Active || KeepsEnter(Active)) return;
  MoveFocus(Shift & Qt::ShiftModifier);
}

void TKeysOnForm::FormKeyUp(int Key, Qt::KeyboardModifiers Shift) {
  // Only Shift, Alt and Control count, so a keypad flag does not block a function key.
  const Qt::KeyboardModifiers held = Shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  if (Key == Qt::Key_Escape) {
    if (FCloseOnEscape) FParentForm->close();
    if (FEscapeButton) FEscapeButton->click();
  } else if (Key >= Qt::Key_F1 && Key <= Qt::Key_F10 && held == Qt::NoModifier) {
    const size_t index = size_t(Key - Qt::Key_F1);
    int key = Key;
    // The handler runs first, then any button.
    if (FOnFunctionKeys[index]) FOnFunctionKeys[index](FParentForm, key, Shift);
    QAbstractButton* button = FFunctionKeysButton[index];
    // Push buttons of any look; check boxes and radio buttons are not pressed.
    if (button && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) button->click();
  } else if (Key == Qt::Key_Left && held == Qt::AltModifier) {
    if (PriorControlOnALTLeft) MoveFocus(true);
  } else if (Key == Qt::Key_Right && held == Qt::AltModifier) {
    if (NextControlOnALTRight) MoveFocus(false);
  }
}

void TKeysOnForm::MoveFocus(bool Previous) {
  QWidget* start = QApplication::focusWidget();
  if (!start || start->window() != FParentForm) return;
  QWidget* next = start;
  do {
    // Walks the focus chain, skipping controls that cannot take focus. Coming back to start means
    // none qualifies, and focus stays where it was.
    next = Previous ? next->previousInFocusChain() : next->nextInFocusChain();
  } while (next != start && !TakesTabFocus(next, FParentForm));
  if (next != start) next->setFocus(Previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}
