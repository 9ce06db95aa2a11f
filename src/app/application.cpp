/*
 * Makes one failing event handler cost only a message box. notify runs each event inside a try
 * block. Any exception is turned into user text by frxFailureText and shown by ShowError over the
 * active window, or written to stderr if showing it throws too. The event is then reported as
 * unhandled.
 */
#include "app/application.h"

#include <QMessageBox>
#include <cstdio>
#include <new>

#include "app/help_keys.h"
#include "app/main_window.h"
#include "platform/exception.h"

TVisorApplication::TVisorApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // F1 opens the user guide in every window.
  frxInstallHelpKeys();
}

bool TVisorApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    const QString text = frxFailureText(std::current_exception());
    try {
      ShowError(text);
    } catch (...) {
      // No memory left even for the message box: stderr is the last resort.
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
  }
  // Only reached after a caught exception, so the failed event counts as not handled.
  return false;
}

void TVisorApplication::ShowError(const QString& Text) {
  // activeWindow() may be null, and the box then has no parent window.
  QMessageBox::critical(activeWindow(), QString::fromUtf8(kApplicationTitle), Text);
}

QString frxFailureText(const std::exception_ptr& Failure) {
  try {
    // Rethrowing the stored exception lets the catch clauses below pick the text by its type, most
    // specific first.
    std::rethrow_exception(Failure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Memoria insuficiente");
  } catch (const std::exception& e) {
    return QStringLiteral("Error inesperado: %1").arg(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return QStringLiteral("Error inesperado");
  }
}
