#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class QAbstractButton;
class QWidget;

// Form-wide keys, added by making one on the form: Enter moves the focus to
// the next control as Tab does (Shift+Enter to the previous one), except in
// controls where Enter means something (multi-line texts, lists);
// Alt+Left and Alt+Right move the focus back and forth; Escape can close the
// form or click a button; F1 to F10 can each click a button or run a
// handler. The form sees the keys before its controls (an application-wide
// event filter), and Enter still reaches the control.
class TKeysOnForm : public QObject {
 public:
  // Handler of a function key: the sender, the key and the modifiers.
  using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

  // Owner must be a form (a window); otherwise "El Owner debe ser un Form".
  explicit TKeysOnForm(QWidget* Owner);
  ~TKeysOnForm() override;

  QWidget* ParentForm() const { return FParentForm; }

  bool CloseOnEscape() const { return FCloseOnEscape; }
  // True clears EscapeButton.
  void SetCloseOnEscape(bool Value);
  QAbstractButton* EscapeButton() const { return FEscapeButton; }
  // A button clears CloseOnEscape.
  void SetEscapeButton(QAbstractButton* Value);
  bool EnterAsTab = false;
  // Enter steps through the cells of a data grid; the program has none, so
  // the setting is kept and has no effect.
  bool EnterAsTabInDBGrid = false;
  bool PriorControlOnALTLeft = false;
  bool NextControlOnALTRight = false;

  // Key is 1 for F1 ... 10 for F10. A button clears the key's handler and a
  // handler clears the key's button.
  QAbstractButton* FunctionKeyButton(int Key) const { return FFunctionKeysButton.at(size_t(Key - 1)); }
  void SetFunctionKeyButton(int Key, QAbstractButton* Button);
  const TKeyEvent& OnFunctionKey(int Key) const { return FOnFunctionKeys.at(size_t(Key - 1)); }
  void SetOnFunctionKey(int Key, TKeyEvent Handler);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormKeyPress(QWidget* Active, Qt::KeyboardModifiers Shift);
  void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
  // Moves the focus to the next (or previous) control of the form that
  // takes the focus by Tab.
  void MoveFocus(bool Previous);

  QWidget* FParentForm;
  bool FCloseOnEscape = false;
  QPointer<QAbstractButton> FEscapeButton;
  std::array<QPointer<QAbstractButton>, 10> FFunctionKeysButton;
  std::array<TKeyEvent, 10> FOnFunctionKeys;
};
