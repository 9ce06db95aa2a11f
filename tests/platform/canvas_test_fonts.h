#pragma once

#include <QGuiApplication>

#include "platform/font_setup.h"

// Measuring and drawing text needs the font database, which lives in a GUI
// application; canvas tests that use text start one on the offscreen
// platform, once per test program.
inline void EnsureFontDatabase() {
  if (QGuiApplication::instance()) return;
  frxSetUpFonts();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "platform_tests";
  static char* Argv[] = {Name, nullptr};
  static QGuiApplication App(Argc, Argv);
}
