// Runs the program the way a user or a script does and checks what it says
// and its exit status.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ProgramRun {
  int Status;
  QString Out;
  QString Err;
};

ProgramRun Start(const QStringList& args, bool withDisplay = false) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  if (withDisplay) env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  process.start(VISOR_PROGRAM, args);
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(CommandLine, HelpListsEverySubcommand) {
  const ProgramRun run = Start({"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* sub : {"info FILE", "dump FILE --page N", "render FILE --page N", "export FORMAT FILE -o OUT",
                          "resave FILE -o OUT"})
    EXPECT_TRUE(run.Out.contains(sub)) << sub;
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
  for (const QStringList& args : {QStringList{"frobnicate"}, QStringList{"--bogus"}}) {
    const ProgramRun run = Start(args);
    EXPECT_EQ(run.Status, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains("unknown subcommand")) << run.Err.toStdString();
  }
}

TEST(CommandLine, NoDisplaySaysSoInOneLineAndListsSubcommands) {
  const ProgramRun run = Start({});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Err.section('\n', 0, 0).contains("no display")) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains("visor-fp3 info FILE"));
}

TEST(CommandLine, SubcommandsNotBuiltYetFailWithOne) {
  for (const char* sub : {"info", "dump", "render", "export", "resave"}) {
    const ProgramRun run = Start({sub, "x.fp3"});
    EXPECT_EQ(run.Status, 1) << sub;
    EXPECT_FALSE(run.Err.isEmpty());
  }
}

}  // namespace
