#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

// A report's settings store, named by the report's IniFile: a value that
// begins with "\Software\" is a key of the current user's Registry (each
// section a key below it), any other value the path of a settings file in
// the initialisation-file format ("[Section]" lines and "Name=Value"
// lines). Sections and names match without regard to letter case.
//
// A file store is read when opened and written when changed, through a
// temporary file renamed over the old one.
class TfrxSettingsStore {
 public:
  explicit TfrxSettingsStore(const QString& IniFile);
  ~TfrxSettingsStore();

  bool SectionExists(const QString& Section) const;
  QString ReadString(const QString& Section, const QString& Name, const QString& Default = {}) const;
  void WriteString(const QString& Section, const QString& Name, const QString& Value);
  // The value names of a section, in the order they were written.
  QStringList ValueNames(const QString& Section) const;

 private:
  class TIniFile;
  QString FKey;  // the Registry key, or empty for a file store
  std::unique_ptr<TIniFile> FFile;
};
