#pragma once

// The set-up every benchmark that draws or exports reports shares: the
// offscreen platform, the report faces, the application object, the
// resource texts and the report classes.

#include <QGuiApplication>

#include "objects/class_registration.h"
#include "platform/font_setup.h"
#include "storage/resources.h"

namespace bench {

class ReportApplication {
 public:
  ReportApplication(int& argc, char** argv) : FApp(Prepare(argc), argv) {
    frxResources();
    frxRegisterClasses();
  }

 private:
  // Before the application object exists.
  static int& Prepare(int& argc) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    frxSetUpFonts();
    return argc;
  }
  QGuiApplication FApp;
};

}  // namespace bench
