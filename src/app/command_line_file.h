#pragma once

#include <QString>
#include <QStringList>

// The program's command line as one text, the way a shell hands it to a
// program: the program path, then the arguments separated by blanks, each
// one in double quotes when it contains a blank.
QString JoinCommandLine(const QString& ProgramPath, const QStringList& Arguments);

// The file a start-up command line asks to open. Every occurrence of the
// program path followed by a blank is removed (letter case ignored); when
// what is left starts with a double quote the first argument is taken
// instead, otherwise the whole rest, so that an unquoted name with blanks
// stays one name. Empty when there are no arguments.
QString CommandLineFileName(const QString& CommandLine, const QString& ProgramPath, const QStringList& Arguments);
