#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "export/core/export_filter.h"

// One export format as the program offers it: the window lists it in its
// export menu and the command line names it by ShortName. Both make their
// filter with Make, so "Exportar a PDF" with default choices and
// `visor-fp3 export pdf` write the same file.
struct TfrxExportFormat {
  // The command line's FORMAT ("pdf"), the menu's text, the file extension
  // with its dot: read from the filter itself.
  QString ShortName;
  QString Description;
  QString Extension;
  // A new filter with the settings the main window's instance holds.
  std::function<std::unique_ptr<TfrxCustomExportFilter>()> Make;
  // What an export into a file named on the command line needs beyond
  // those settings (the dot-matrix filter prints unless told to save); may
  // be empty.
  std::function<void(TfrxCustomExportFilter&)> ForFile;
  // One line on what each of the filter's own settings does, by setting
  // name: the command line's settings listing and manual page show it.
  QHash<QString, QString> SettingMeanings;
};

// What a setting of the format does: the format's own line, else the line
// of a setting every filter has; empty when neither knows it.
QString frxSettingMeaning(const TfrxExportFormat& Format, const QString& Setting);

// What every filter of the window carries before its own settings.
void frxApplyWindowFilterSettings(TfrxCustomExportFilter& Filter);

// The entry of a filter class: WindowSettings sets what the main window's
// instance holds beyond the class defaults.
template <class TFilter>
TfrxExportFormat frxExportFormat(std::function<void(TFilter&)> WindowSettings = {}) {
  TfrxExportFormat format;
  format.Make = [WindowSettings]() -> std::unique_ptr<TfrxCustomExportFilter> {
    auto filter = std::make_unique<TFilter>();
    frxApplyWindowFilterSettings(*filter);
    if (WindowSettings) WindowSettings(*filter);
    return filter;
  };
  const std::unique_ptr<TfrxCustomExportFilter> sample = format.Make();
  format.ShortName = sample->ShortName();
  format.Description = sample->GetDescription();
  format.Extension = sample->DefaultExt;
  return format;
}
