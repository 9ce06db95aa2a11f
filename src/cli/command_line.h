#pragma once

#include <QStringList>

// The batch command line of the program (visor-fp3 SUBCOMMAND ...).
namespace cli {

// Exit statuses of every command.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// Names of the subcommands, in the order the usage text lists them.
const QStringList& SubcommandNames();

// The usage text: one line per form of the command line.
QString UsageText();

// True when the first argument names a subcommand (not a file to open).
bool IsSubcommand(const QString& word);

// True for the subcommands that draw pages (and so need fonts).
bool NeedsFonts(const QString& word);

// Runs a subcommand; args[0] is its name. Output goes to stdout, the
// system's message of a failure to stderr. Returns the exit status.
int RunSubcommand(const QStringList& args);

}  // namespace cli
