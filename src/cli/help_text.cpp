/*
 * Keeps the program's help as static tables of commands with their forms and options, exit
 * statuses, examples and page-range lines, and builds the help texts from them. UsageText joins
 * every command's forms, the export format names, the page-range lines and the exit statuses;
 * CommandHelpText gives one command's forms, summary and aligned options; FormatHelpText lists one
 * export format's settings. Each table is a function-local static built on first use and returned
 * by reference, so the pointer FindCommandHelp returns stays valid for the whole run.
 */
#include "cli/help_text.h"

#include <algorithm>

#include "cli/settings_listing.h"
#include "export/formats/formats.h"

namespace cli {

namespace {

// Shared by several commands' option lists, so those commands describe the option in the same
// words.
const TOptionHelp kPages{"--pages RANGE", "only these pages (see PAGE RANGES)"};
const TOptionHelp kCA{"--ca CAFILE", "trust the authorities of this PEM file too when verifying a signed report"};

}  // namespace

const std::vector<TCommandHelp>& CommandHelps() {
  // The order of this list is the order of forms in the usage text; the first field is the name
  // FindCommandHelp matches.
  static const std::vector<TCommandHelp> commands = {
      {"info", {"info FILE..."}, "JSON summary of a prepared report; one line of JSON per file for several", {kCA}},
      {"dump", {"dump FILE --page N"}, "JSON of built page N (1-based)", {{"--page N", "the page to show"}, kCA}},
      {"render",
       {"render FILE --page N [--scale S | --size PIXELS] -o OUT.png"},
       "the image of one page, 96 dpi at scale 1",
       {{"--page N", "the page to draw"},
        {"--scale S", "the size against 96 dpi (0.5, 2, ...)"},
        {"--size PIXELS", "the longer side of the image in pixels (a thumbnail)"},
        {"-o OUT.png", "the image to write"},
        kCA}},
      {"export",
       {"export FORMAT FILE... (-o OUT | -d DIR) [-j N] [--verbose] [--json] [--pages RANGE] [--set NAME=VALUE ...]",
        "export FORMAT --help",
        "export mail FILE [--attach FORMAT] --set Address=TO --set SmtpHost=HOST "
        "[--password-file FILE] [--set NAME=VALUE ...]"},
       "convert prepared reports; 'export FORMAT --help' lists the format's settings",
       {{"-o OUT", "the file to write for one FILE; '-' writes a single-file format to standard output"},
        {"-d DIR", "write each FILE as DIR/NAME.EXT, making DIR when it does not exist"},
        {"-j N", "convert N files at once (default: the number of cores)"},
        {"--verbose", "one line per file on standard error"},
        {"--json", "one line of JSON per file on standard output"},
        kPages,
        {"--set NAME=VALUE", "change one of the format's settings; list settings split lines at \\n"},
        {"--attach FORMAT", "export mail: send the report converted to FORMAT (else the prepared report)"},
        {"--password-file FILE",
         "export mail: the server password, from a file only its owner can read; "
         "else the variable VISOR_SMTP_PASSWORD"},
        kCA}},
      {"print",
       {"print FILE... [--printer NAME] [--pages RANGE] [--set NAME=VALUE ...]"},
       "print without dialogs on the named printer (default: the print system's)",
       {{"--printer NAME", "the printer; one that does not exist is an error"},
        kPages,
        {"--set NAME=VALUE",
         "a print option: Copies, Collate, PrintMode, PrintOnSheet, PrintPages, Reverse, "
         "Duplex, PrnOutFileName"},
        kCA}},
      {"resave", {"resave FILE -o OUT"}, "load and save again as .fp3", {{"-o OUT", "the report to write"}}},
      {"verify",
       {"verify FILE.fp3f64 -o OUT.fp3 [--ca CAFILE]"},
       "check a signed report and write the report inside; the result line on standard output",
       {{"-o OUT.fp3", "the report to write"}, kCA}},
      {"sign",
       {"sign FILE.fp3 --cert CERT.pem --key KEY.pem -o OUT.fp3f64"},
       "sign a prepared report",
       {{"--cert CERT.pem", "the signer's certificate"},
        {"--key KEY.pem", "its private key, unencrypted"},
        {"-o OUT.fp3f64", "the signed file to write"}}},
      {"associate",
       {"associate [--remove]"},
       "open .fp3 and .fp3f64 files with this program (or stop)",
       {{"--remove", "remove the associations"}}},
      {"help", {"help [SUBCOMMAND]"}, "this text, or one subcommand's", {}},
  };
  return commands;
}

// A linear search with an exact, case-sensitive match; an unknown name gives null, so callers that
// dereference the result rely on the name being in the table.
const TCommandHelp* FindCommandHelp(const QString& Name) {
  const auto& commands = CommandHelps();
  const auto found =
      std::find_if(commands.begin(), commands.end(), [&](const TCommandHelp& command) { return command.Name == Name; });
  return found == commands.end() ? nullptr : &*found;
}

const std::vector<TExitHelp>& ExitStatusHelp() {
  // Statuses are strings, written and aligned exactly as they appear here.
  static const std::vector<TExitHelp> statuses = {
      {"0", "success"},
      {"1",
       "failure: a file that cannot be read or written, a page range that selects no page, a printer "
       "that does not exist; with several files, any file that failed"},
      {"2", "usage error: nothing was done"},
      {"11", "signed report: the file cannot be read"},
      {"12", "signed report: not a signed report"},
      {"13", "signed report: the content does not match the signature"},
      {"14", "signed report: the signer is not trusted"},
      {"15", "signed report: a certificate has expired or is not valid yet"},
      {"16", "signed report: the report inside cannot be written"},
      {"17", "sign: the certificate or key cannot be used"},
      {"18", "signed report: the --ca file cannot be read"},
      {"19", "signed report: the cryptographic library failed"},
  };
  return statuses;
}

const std::vector<TExampleHelp>& ExampleHelp() {
  static const std::vector<TExampleHelp> examples = {
      {"visor-fp3 export pdf factura.fp3 -o factura.pdf", "one report to PDF"},
      {"visor-fp3 export pdf informes/*.fp3 -d pdf -j 4 --verbose", "many reports, four at a time"},
      {"visor-fp3 export csv listado.fp3 --set Encoding=UTF8 -o -", "CSV in UTF-8 on standard output"},
      {"visor-fp3 export pdf firmado.fp3f64 --ca ca.pem -o firmado.pdf", "a signed report, verified first"},
      {"visor-fp3 print factura.fp3 --printer oficina --pages 1-2", "two pages on a named printer"},
  };
  return examples;
}

QStringList PageRangeHelp() {
  // Each string becomes one indented line of the PAGE RANGES section.
  return {"Numbers and ranges separated by commas: '1,3,5-12'.", "A range ending in '-' runs to the last page: '4-'.",
          "A range that selects no page of the report is an error."};
}

namespace {

// leftJustified pads Left to Width but does not cut a longer Left, which then pushes its Right
// further out; e.g. Width 2 and "11" give "  11  meaning".
QString Indented(const QString& Left, const QString& Right, int Width) {
  return QStringLiteral("  ") + Left.leftJustified(Width) + QStringLiteral("  ") + Right + '\n';
}

QString OptionsText(const std::vector<TOptionHelp>& Options) {
  int width = 0;
  // The widest option's Words sets the column, e.g. "-o OUT" (6) and "--verbose" (9) are both
  // padded to 9, so every meaning starts in the same column.
  for (const TOptionHelp& option : Options) width = std::max(width, int(option.Words.size()));
  QString text;
  for (const TOptionHelp& option : Options) text += Indented(option.Words, option.Meaning, width);
  return text;
}

QString FormatNames() {
  QStringList names;
  // Names are joined with spaces, in the order frxExportFormats gives them.
  for (const TfrxExportFormat& format : frxExportFormats()) names << format.ShortName;
  return names.join(' ');
}

}  // namespace

QString UsageText() {
  // The main-window forms come first, then every form of every command in table order.
  QString text = QStringLiteral(
      "usage:\n  visor-fp3 [FILE]    main window; FILE opens as from the shell\n"
      "  visor-fp3 --version | --help\n");
  for (const TCommandHelp& command : CommandHelps())
    for (const QString& form : command.Forms) text += QStringLiteral("  visor-fp3 ") + form + '\n';
  text += QStringLiteral("\nFORMAT: ") + FormatNames() + '\n';
  text += QStringLiteral("Options take their value as '-o OUT' or '--scale=2'; '--' ends the options.\n");
  text += QStringLiteral("'visor-fp3 help SUBCOMMAND' tells more of one subcommand.\n\nPAGE RANGES\n");
  for (const QString& line : PageRangeHelp()) text += QStringLiteral("  ") + line + '\n';
  text += QStringLiteral("\nEXIT STATUS\n");
  // Width 2 fits the two-digit statuses, so the meanings line up.
  for (const TExitHelp& status : ExitStatusHelp()) text += Indented(status.Status, status.Meaning, 2);
  return text;
}

QString CommandHelpText(const TCommandHelp& Command) {
  QString text = QStringLiteral("usage:\n");
  for (const QString& form : Command.Forms) text += QStringLiteral("  visor-fp3 ") + form + '\n';
  text += '\n' + Command.Summary + '\n';
  // The options heading is left out for a command with none, such as help.
  if (!Command.Options.empty()) text += QStringLiteral("\noptions:\n") + OptionsText(Command.Options);
  return text;
}

QString FormatHelpText(const TfrxExportFormat& Format) {
  QString text =
      QStringLiteral("usage:\n  visor-fp3 export %1 FILE... (-o OUT | -d DIR) [--set NAME=VALUE ...]\n\n%2 (%3)\n")
          .arg(Format.ShortName, Format.Description, Format.Extension);
  text += QStringLiteral("\nsettings (NAME  TYPE  VALUES  DEFAULT: meaning):\n");
  // Each setting takes two lines: name, type, its values when it has any, and default; then its
  // meaning indented six spaces.
  for (const TSettingHelp& setting : FormatSettings(Format)) {
    text += QStringLiteral("  %1  %2").arg(setting.Name, setting.Type);
    if (!setting.Values.isEmpty()) text += QStringLiteral("  ") + setting.Values;
    text += QStringLiteral("  default %1\n      %2\n").arg(setting.Default, setting.Meaning);
  }
  return text;
}

}  // namespace cli
