/*
 * Lists the settings --set can change on an export format. A fresh filter of the format is made,
 * and its properties are walked as AllProps gives them, recursing into owned objects under a
 * dotted prefix. Each kept property becomes a TSettingHelp: its type, allowed values and default
 * are read from the property info and its current value, and its meaning comes from
 * frxSettingMeaning. FormatSettingNames is the same walk reduced to the names.
 */
#include "cli/settings_listing.h"

#include <QStringList>

#include "export/core/format_registry.h"
#include "platform/persistent.h"
#include "platform/string_list.h"

namespace cli {

namespace {

// Settings the command line fixes for every export: its own file name, no
// dialogs, no progress, no prompts.
bool DecidedByTheCommandLine(const QString& Name) {
  // Compared by exact name, so a nested "Owned.FileName" is tested only by its last part, because
  // Collect passes prop->Name.
  static const QStringList names = {"FileName",     "DefaultPath",     "ShowDialog",
                                    "ShowProgress", "OverwritePrompt", "ShowExportDialog",
                                    "UseIniFile",   "UseIniSettings",  "Password"};
  return names.contains(Name);
}

// Bit i set means member i is in the set: with Names a,b,c and Bits 5, the text is "[a,c]".
QString SetText(const TEnumInfo& Enum, qint64 Bits) {
  QStringList members;
  for (int i = 0; i < Enum.Names.size(); ++i)
    if (Bits & (qint64(1) << i)) members << Enum.Names[i];
  return '[' + members.join(',') + ']';
}

// Value holds the alternative of the variant that matches Prop.Kind; integers, characters,
// enumerations and sets are all read as qint64.
void Describe(const TPropInfo& Prop, const TPropValue& Value, TSettingHelp& Setting) {
  switch (Prop.Kind) {
    case TTypeKind::tkInteger:
      Setting.Type = "integer";
      Setting.Default = QString::number(std::get<qint64>(Value));
      break;
    case TTypeKind::tkChar:
      Setting.Type = "character";
      Setting.Default = QChar(char16_t(std::get<qint64>(Value)));
      break;
    case TTypeKind::tkEnumeration: {
      // A yes/no setting lists no values, since its two names are implied.
      const bool boolean = Prop.Enum == &BooleanEnum();
      Setting.Type = boolean ? "yes/no" : "one of";
      if (!boolean) Setting.Values = Prop.Enum->Names.join('|');
      // The value is an index into Names; an index outside the list gives an empty default.
      Setting.Default = Prop.Enum->Names.value(int(std::get<qint64>(Value)));
      break;
    }
    case TTypeKind::tkSet:
      Setting.Type = "set of";
      Setting.Values = Prop.Enum->Names.join('|');
      Setting.Default = SetText(*Prop.Enum, std::get<qint64>(Value));
      break;
    case TTypeKind::tkFloat:
      Setting.Type = "number";
      Setting.Default = QString::number(std::get<double>(Value));
      break;
    default:
      Setting.Type = "text";
      // On one line, as --set takes it.
      Setting.Default = '"' + QString(std::get<QString>(Value)).replace('\r', "").replace('\n', "\\n") + '"';
      break;
  }
}

void Collect(const TfrxExportFormat& Format, const TPersistent& Object, const QString& Prefix,
             std::vector<TSettingHelp>& Settings) {
  for (const TPropInfo* prop : Object.ClassInfo().AllProps()) {
    if (DecidedByTheCommandLine(prop->Name) || prop->Kind == TTypeKind::tkMethod ||
        prop->Kind == TTypeKind::tkVariant || prop->IsReference)
      continue;
    const TPropValue value = prop->Get(Object);
    TSettingHelp setting;
    setting.Name = Prefix + prop->Name;
    // An owned string list is one "lines" setting; any other owned object has its settings listed
    // under "Name." instead of itself.
    if (prop->Kind == TTypeKind::tkClass) {
      const TPersistent* owned = std::get<TPersistent*>(value);
      if (!owned) continue;
      if (const auto* lines = dynamic_cast<const TStringList*>(owned)) {
        setting.Type = "lines";
        setting.Default = '"' + lines->Lines.join("\\n") + '"';
      } else {
        Collect(Format, *owned, setting.Name + '.', Settings);
        continue;
      }
    } else {
      // A property without a setter cannot be changed by --set, so it is left out.
      if (!prop->Set) continue;
      Describe(*prop, value, setting);
    }
    setting.Meaning = frxSettingMeaning(Format, setting.Name);
    Settings.push_back(setting);
  }
}

}  // namespace

std::vector<TSettingHelp> FormatSettings(const TfrxExportFormat& Format) {
  // The defaults listed are those of a new filter, after the format's ForFile hook, when it has
  // one, has run on it.
  const std::unique_ptr<TfrxCustomExportFilter> filter = Format.Make();
  if (Format.ForFile) Format.ForFile(*filter);
  std::vector<TSettingHelp> settings;
  Collect(Format, *filter, QString(), settings);
  return settings;
}

QStringList FormatSettingNames(const TfrxExportFormat& Format) {
  QStringList names;
  for (const TSettingHelp& setting : FormatSettings(Format)) names << setting.Name;
  return names;
}

}  // namespace cli
