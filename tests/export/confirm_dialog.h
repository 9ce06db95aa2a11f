#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

// Accepts the modal dialog that the next call opens, as soon as the event
// loop runs inside it.
inline void ConfirmNextDialog() {
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
}
