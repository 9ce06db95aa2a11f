#include "cli/command_line.h"

#include <cstdio>

namespace cli {

const QStringList& SubcommandNames() {
  static const QStringList names = {"info", "dump", "render", "export", "resave"};
  return names;
}

QString UsageText() {
  return QStringLiteral(
      "usage:\n"
      "  visor-fp3 [FILE]                         main window; FILE opens as from the shell\n"
      "  visor-fp3 info FILE                      JSON summary of a prepared report\n"
      "  visor-fp3 dump FILE --page N             JSON of built page N (1-based)\n"
      "  visor-fp3 render FILE --page N [--scale S] -o OUT.png\n"
      "  visor-fp3 export FORMAT FILE -o OUT [--pages RANGE] [--set NAME=VALUE ...]\n"
      "  visor-fp3 resave FILE -o OUT             load and save again as .fp3\n"
      "  visor-fp3 --help                         this text\n");
}

bool IsSubcommand(const QString& word) { return SubcommandNames().contains(word); }

int RunSubcommand(const QStringList& args) {
  const QString name = args.value(0);
  if (!IsSubcommand(name)) {
    std::fprintf(stderr, "visor-fp3: unknown subcommand '%s'\n%s", qPrintable(name), qPrintable(UsageText()));
    return ExitUsage;
  }
  // None of the subcommands has its capability yet.
  std::fprintf(stderr, "visor-fp3: '%s' is not available in this build yet\n", qPrintable(name));
  return ExitFailure;
}

}  // namespace cli
