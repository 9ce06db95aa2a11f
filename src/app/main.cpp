// Program entry: the main window, or a subcommand of the batch command line.

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>

#include "app/application.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "cli/command_line.h"
#include "cli/help_text.h"
#include "objects/class_registration.h"
#include "platform/font_setup.h"
#include "platform/qt_messages.h"
#include "platform/runtime_dir.h"
#include "preview/progress.h"
#include "storage/resources.h"

namespace {

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A bare word that is neither a subcommand nor an existing file is taken for a
// mistyped subcommand rather than a file to open.
bool LooksLikeUnknownSubcommand(const QString& word) {
  if (word.startsWith('-')) return true;
  return !word.contains('.') && !word.contains('/') && !QFileInfo::exists(word);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt says anything: its platform notes are not the program's messages.
  frxInstallQtMessageFilter();
  // Qt's platform layer wants a runtime folder even where no session gives one.
  frxProvideRuntimeDir();
  // The Spanish texts, read once at start-up; a damaged table is a build fault.
  frxResources();
  // Files name the classes of their objects; every class is known by name.
  frxRegisterClasses();
  // Before the first font is used: the faces that reports name.
  frxSetUpFonts();

  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  if (!args.isEmpty()) {
    const QString& first = args.front();
    if (first == "--help" || first == "-h") {
      std::fputs(qPrintable(cli::UsageText()), stdout);
      return cli::ExitOk;
    }
    if (first == "--version") {
      std::printf("visor-fp3 %s\n", VISOR_VERSION);
      return cli::ExitOk;
    }
    if (cli::IsSubcommand(first) || LooksLikeUnknownSubcommand(first)) {
      if (!cli::NeedsFonts(first)) {
        QCoreApplication app(argc, argv);
        return cli::RunSubcommand(args);
      }
      // Drawing text needs the font database of a GUI application; without a
      // display the offscreen platform provides it.
      if (!HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
      QGuiApplication app(argc, argv);
      return cli::RunSubcommand(args);
    }
  }

  if (!HasDisplay()) {
    return cli::UsageError(QString(), QStringLiteral("no display to show the main window on (DISPLAY is not set)"));
  }
  TVisorApplication app(argc, argv);
  frxInstallQtSpanishTexts();
  // Exports in the window show their progress and dialogs.
  frxInstallWidgetsExportUserInterface();
  QApplication::setApplicationName("visor-fp3");
  // The installed icon, which a desktop theme may replace; the same picture from inside the program otherwise.
  QApplication::setWindowIcon(QIcon::fromTheme("visor-fp3", QIcon(":/icons/visor-fp3-256.png")));
  // The main window opens the file named on the command line, if any, once
  // it is on the screen.
  TFVisor_Fp3 window;
  window.show();
  return app.exec();
}
