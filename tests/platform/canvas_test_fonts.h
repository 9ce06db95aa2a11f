#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

#include "platform/font_setup.h"

// Measuring and drawing text needs the font database, which lives in a GUI
// application; canvas tests that use text start one on the offscreen
// platform, once per test program. It ends after the last test, as a
// program's application ends before main returns: left to the static
// destructors it would outlive Qt's per-thread font caches, whose engines
// would then never be freed.
inline void EnsureFontDatabase() {
  if (QGuiApplication::instance()) return;
  frxSetUpFonts();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  class TApplicationEnvironment : public ::testing::Environment {
   public:
    TApplicationEnvironment() {
      static int Argc = 1;
      static char Name[] = "visor_tests";
      static char* Argv[] = {Name, nullptr};
      FApp = std::make_unique<QGuiApplication>(Argc, Argv);
    }
    void TearDown() override { FApp.reset(); }

   private:
    std::unique_ptr<QGuiApplication> FApp;
  };
  ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);
}
