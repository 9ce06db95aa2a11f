#pragma once

#include <QApplication>

// The program's application object. An exception that escapes an event
// handler would otherwise end the program; here the user sees what went
// wrong in a message box and the program goes on with the next event.
class TVisorApplication : public QApplication {
 public:
  TVisorApplication(int& argc, char** argv);

  bool notify(QObject* Receiver, QEvent* Event) override;

 protected:
  // Shows the text of a failure that no handler caught.
  virtual void ShowError(const QString& Text);
};

// The text the user sees for the exception in flight: the system's message,
// or a plain one for a failure of the machine (memory and the like).
QString frxFailureText(const std::exception_ptr& Failure);
