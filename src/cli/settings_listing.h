#pragma once

#include <QString>
#include <vector>

struct TfrxExportFormat;

namespace cli {

// One setting of a format as "export FORMAT --help" lists it.
struct TSettingHelp {
  QString Name;     // as --set takes it; owned objects' settings dotted
  QString Type;     // integer, number, text, character, yes/no, one of, set of, lines
  QString Values;   // the allowed names of a choice or a set
  QString Default;  // the value the command line starts from
  QString Meaning;
};

// The settings --set can change on the format's filter, in declaration
// order; those the command line decides itself (file name, dialogs) left out.
std::vector<TSettingHelp> FormatSettings(const TfrxExportFormat& Format);

// The names of FormatSettings, for completion and near-name suggestions.
QStringList FormatSettingNames(const TfrxExportFormat& Format);

}  // namespace cli
