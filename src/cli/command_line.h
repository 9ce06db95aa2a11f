#pragma once

#include <QStringList>

// The batch command line of the program (visor-fp3 SUBCOMMAND ...).
namespace cli {

// Exit statuses of every command; a signed report that does not verify
// exits with 10 + the verification code.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// Names of the subcommands, in the order the usage text lists them.
QStringList SubcommandNames();

// True when the first argument names a subcommand (not a file to open).
bool IsSubcommand(const QString& word);

// True for the subcommands that draw pages (and so need fonts).
bool NeedsFonts(const QString& word);

// Runs a subcommand; args[0] is its name. Output goes to stdout, problems
// to stderr, one line each naming the file. Returns the exit status.
int RunSubcommand(const QStringList& args);

// A usage error of Command: one line and where to read more; status 2.
int UsageError(const QString& Command, const QString& Mistake);

}  // namespace cli
