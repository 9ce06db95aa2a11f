#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TfrxExportFormat;

// What the program says about its command line. One source feeds --help,
// "help SUBCOMMAND", "export FORMAT --help" and the manual page, so that
// they cannot disagree.
namespace cli {

struct TOptionHelp {
  QString Words;    // "-o OUT"
  QString Meaning;  // one line
};

struct TCommandHelp {
  QString Name;
  QStringList Forms;  // what follows "visor-fp3 ", one form a line
  QString Summary;    // one line
  std::vector<TOptionHelp> Options;
};

struct TExitHelp {
  QString Status;
  QString Meaning;
};

struct TExampleHelp {
  QString Command;
  QString Meaning;
};

// Every subcommand, in the order the help lists them.
const std::vector<TCommandHelp>& CommandHelps();
// The subcommand's help, or null.
const TCommandHelp* FindCommandHelp(const QString& Name);
const std::vector<TExitHelp>& ExitStatusHelp();
const std::vector<TExampleHelp>& ExampleHelp();
// How --pages reads a range, in a few lines.
QStringList PageRangeHelp();

// The whole usage text of --help, ending with a line end.
QString UsageText();
// "help NAME": the subcommand's forms and options.
QString CommandHelpText(const TCommandHelp& Command);
// "export FORMAT --help": the export's forms and the format's settings.
QString FormatHelpText(const TfrxExportFormat& Format);

}  // namespace cli
