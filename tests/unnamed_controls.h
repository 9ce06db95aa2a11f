#pragma once

#include <QAccessible>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// The controls of Window that a screen reader would announce without a
// name: those that take the focus and the tool-bar buttons, as "class
// objectName".
inline QStringList UnnamedControls(QWidget* Window) {
  QStringList unnamed;
  for (QWidget* control : Window->findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QToolButton*>(control)) continue;
    if (control->focusProxy()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
      unnamed << QStringLiteral("%1 %2").arg(control->metaObject()->className(), control->objectName());
  }
  return unnamed;
}
