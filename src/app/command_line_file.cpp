/*
 * Quotes the arguments that contain a blank when joining a command line. CommandLineFileName takes
 * the file name back out of such a line.
 */
#include "app/command_line_file.h"

namespace {

QString Quoted(const QString& Word) { return Word.contains(' ') ? '"' + Word + '"' : Word; }

}  // namespace

QString JoinCommandLine(const QString& ProgramPath, const QStringList& Arguments) {
  QStringList words{Quoted(ProgramPath)};
  for (const QString& argument : Arguments) words << Quoted(argument);
  return words.join(' ');
}

// For example, line "visor my file.fp3" with program "visor" and arguments ["my", "file.fp3"]
// leaves "my file.fp3", which is returned whole.
QString CommandLineFileName(const QString& CommandLine, const QString& ProgramPath, const QStringList& Arguments) {
  if (Arguments.isEmpty()) return {};
  QString rest = CommandLine;
  if (!ProgramPath.isEmpty()) rest.remove(ProgramPath + ' ', Qt::CaseInsensitive);
  // A quoted rest would keep its quotes, so the argument parsed by the shell is used instead.
  if (rest.startsWith('"')) return Arguments.front();
  return rest;
}
