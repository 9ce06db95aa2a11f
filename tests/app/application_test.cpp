/*
 * Checks that an exception thrown inside a Qt event handler reaches the application's error box
 * and does not end the event loop. RecordingApplication captures the texts that ShowError would
 * display. FailingObject throws whatever its Fail function throws when it gets a User event. The
 * test posts one such event for each kind of exception and compares the single recorded text.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/exception.h"

namespace {

// The application object with its message box recorded instead of shown.
class RecordingApplication : public TVisorApplication {
 public:
  using TVisorApplication::TVisorApplication;
  QStringList Shown;

 protected:
  // Records the text instead of showing a dialog, so the test runs without user interaction.
  void ShowError(const QString& Text) override { Shown << Text; }
};

// An object whose event handler fails as it is told.
class FailingObject : public QObject {
 public:
  // Called only for QEvent::User. It is replaced before each case.
  std::function<void()> Fail;
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::User) Fail();
    return QObject::event(Event);
  }
};

TEST(Application, FailuresInEventHandlersAreShownAndTheProgramGoesOn) {
  // The static storage keeps argc and argv alive for the whole life of the application object,
  // which refers to them.
  static int argc = 1;
  static char name[] = "visor_tests";
  static char* argv[] = {name, nullptr};
  RecordingApplication app(argc, argv);
  FailingObject object;
  const struct {
    std::function<void()> Fail;
    QString Shown;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "Memoria insuficiente"},
      {[] { throw EStreamError("No se puede abrir el archivo"); }, "No se puede abrir el archivo"},
      {[] { throw std::length_error("vector::reserve"); }, "Error inesperado: vector::reserve"},
      {[] { throw std::system_error(std::make_error_code(std::errc::no_space_on_device)); },
       "Error inesperado: " + QString::fromStdString(std::make_error_code(std::errc::no_space_on_device).message())},
      {[] { throw 42; }, "Error inesperado"},
  };
  for (const auto& c : cases) {
    app.Shown.clear();
    object.Fail = c.Fail;
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    // Delivering the posted event runs Fail inside the event loop. The case passes when exactly
    // one text is shown and control returns here.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Shown, QStringList{c.Shown});
  }
}

}  // namespace
