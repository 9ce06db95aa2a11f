/*
 * Checks TKeysOnForm, which handles keys for the form that owns it: Enter and Alt+arrows as focus
 * moves, function keys and Escape bound to a button or a handler, and the rule that its owner is a
 * form. TForm builds a shown, active form whose focus starts on A, and Key sends each key to the
 * focused control the way a keyboard would. The last test checks the main window's own TKeysOnForm
 * settings and that the control Enter moves to gets the TPFocusHelper focus frame.
 */
#include "app/keys_on_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/focus_helper.h"
#include "app/focus_window.h"
#include "app/main_window.h"
#include "platform/exception.h"

namespace {

// A form with three edits, a multi-line text, a list and two buttons, in
// that tab order.
struct TForm {
  TForm() {
    // The layout reparents each control to Form, which then deletes them; the pointer members
    // never do.
    auto* layout = new QVBoxLayout(&Form);
    // Layout order is the tab order the focus moves follow.
    for (QWidget* w : std::initializer_list<QWidget*>{A, B, C, Memo, List, Ok, Other}) layout->addWidget(w);
    Form.show();
    QApplication::setActiveWindow(&Form);
    A->setFocus();
    // Lets the focus change take effect before the first key is sent.
    QApplication::processEvents();
  }
  // A key pressed and released on the focused control.
  void Key(int Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Code, Modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Code, Modifiers);
    // The release goes to the control focused after the press, since the press may have moved the
    // focus (Enter on A sends the release to B).
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
  // Declared before the controls; their news run in the member initialisers, before the
  // constructor body adds them.
  QWidget Form;
  QLineEdit* A = new QLineEdit;
  QLineEdit* B = new QLineEdit;
  QLineEdit* C = new QLineEdit;
  QPlainTextEdit* Memo = new QPlainTextEdit;
  QListWidget* List = new QListWidget;
  QPushButton* Ok = new QPushButton("Aceptar");
  QPushButton* Other = new QPushButton("Otro");
};

TEST(KeysOnForm, EnterAndAltArrowsMoveTheFocusWhereEnterMeansNothingElse) {
  TForm f;
  TKeysOnForm keys(&f.Form);
  keys.EnterAsTab = true;
  keys.PriorControlOnALTLeft = true;
  keys.NextControlOnALTRight = true;
  // Return moves forward, and Shift with the keypad Enter moves back.
  f.Key(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), f.B);
  f.Key(Qt::Key_Enter, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.A);
  f.Key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.B);
  // With Shift added Alt+Left moves nothing; only Alt alone counts.
  f.Key(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.B);
  f.Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.A);
  // In a multi-line text and in a list Enter stays where it is.
  for (QWidget* keeper : std::initializer_list<QWidget*>{f.Memo, f.List}) {
    keeper->setFocus();
    f.Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), keeper);
  }
  keys.EnterAsTab = false;
  f.A->setFocus();
  f.Key(Qt::Key_Return);
  // With EnterAsTab off the key is left to the control and the focus stays.
  EXPECT_EQ(QApplication::focusWidget(), f.A);
}

TEST(KeysOnForm, FunctionKeysAndEscape) {
  TForm f;
  TKeysOnForm keys(&f.Form);
  int okClicks = 0, otherClicks = 0, handled = 0;
  QObject::connect(f.Ok, &QPushButton::clicked, [&] { ++okClicks; });
  QObject::connect(f.Other, &QPushButton::clicked, [&] { ++otherClicks; });
  keys.SetFunctionKeyButton(5, f.Ok);
  f.Key(Qt::Key_F5);
  f.Key(Qt::Key_F5, Qt::ControlModifier);
  // Only the plain F5 clicks; Ctrl+F5 leaves the button alone.
  EXPECT_EQ(okClicks, 1);
  // A handler replaces the key's button, and the other way round.
  keys.SetOnFunctionKey(5, [&](QObject* Sender, int& Key, Qt::KeyboardModifiers) {
    EXPECT_EQ(Sender, &f.Form);
    EXPECT_EQ(Key, int(Qt::Key_F5));
    ++handled;
  });
  EXPECT_EQ(keys.FunctionKeyButton(5), nullptr);
  f.Key(Qt::Key_F5);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(okClicks, 1);
  keys.SetFunctionKeyButton(5, f.Ok);
  // Binding a button again clears the handler.
  EXPECT_FALSE(keys.OnFunctionKey(5));

  keys.SetEscapeButton(f.Other);
  keys.SetCloseOnEscape(true);
  // Closing on Escape and an Escape button exclude each other: setting either clears the other.
  EXPECT_EQ(keys.EscapeButton(), nullptr);
  keys.SetEscapeButton(f.Other);
  EXPECT_FALSE(keys.CloseOnEscape());
  // The button takes Escape and the form stays open; once closing is chosen, Escape hides the
  // form.
  f.Key(Qt::Key_Escape);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_TRUE(f.Form.isVisible());
  keys.SetCloseOnEscape(true);
  f.Key(Qt::Key_Escape);
  EXPECT_FALSE(f.Form.isVisible());
}

TEST(KeysOnForm, TheOwnerMustBeAForm) {
  QWidget form;
  auto* child = new QWidget(&form);
  // The owner given is a child widget, not a window, so the constructor must throw.
  try {
    TKeysOnForm keys(child);
    FAIL() << "a control was taken as the owner";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "El Owner debe ser un Form");
  }
}

TEST(KeysOnForm, TheMainWindowMovesOnEnterAndFramesTheNextControl) {
  TFVisor_Fp3 window;
  const TKeysOnForm& keys = *window.KeysOnForm1();
  // The main window moves on Enter and Alt+arrows, does not close on Escape, and leaves
  // EnterAsTabInDBGrid off.
  EXPECT_TRUE(keys.EnterAsTab && keys.PriorControlOnALTLeft && keys.NextControlOnALTRight);
  EXPECT_FALSE(keys.CloseOnEscape() || keys.EnterAsTabInDBGrid);
  window.show();
  QApplication::setActiveWindow(&window);
  window.pcUso()->setCurrentIndex(1);
  // Starts from the signed report's field on the second tab.
  window.fInfFirmado()->setFocus();
  QApplication::processEvents();
  QWidget* before = QApplication::focusWidget();
  ASSERT_NE(before, nullptr);
  // Only a press is sent; moving the focus must not wait for the release.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(before, &press);
  QApplication::processEvents();
  QWidget* now = QApplication::focusWidget();
  ASSERT_NE(now, before);
  // The control Enter moved to wears the focus frame.
  const TPFocusHelper& helper = *window.PFocusHelper1();
  // The frame is only expected where the helper accepts showing it.
  ASSERT_TRUE(helper.CanShowFocus(now, now->parentWidget()));
  EXPECT_EQ(helper.FocusControl(), now);
  EXPECT_TRUE(helper.FocusWindow()->isVisible());
  // The frame's global rectangle must cover the whole control.
  EXPECT_TRUE(helper.FocusWindow()->geometry().contains(QRect(now->mapToGlobal(QPoint(0, 0)), now->size())));
}

}  // namespace
