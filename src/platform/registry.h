#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "platform/exception.h"

// A registry operation that cannot be done: a damaged hive file, a value of
// another type than asked, a hive that cannot be written.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// The two hives the program uses.
enum class TRegistryHive { CurrentUser, ClassesRoot };

// The hierarchical key/value store that keeps the user's settings, e.g.
// under "\Software\Folioforge\Form.TfrxDesignerForm". Keys are paths of names
// separated by "\"; key and value names match without regard to letter case.
// Values are strings or integers.
//
// Each hive is one JSON file in the program's configuration folder:
//   { "Software\\Folioforge\\Form.X": { "Left": 100, "Caption": "..." }, ... }
// Every operation reads the file afresh, so several windows and processes see
// each other's settings; every change rewrites it through a temporary file
// renamed over the old one, so the file is always either the old or the new
// hive, never a half-written one.
class Registry {
 public:
  // Directory empty means DefaultDirectory().
  explicit Registry(TRegistryHive Hive = TRegistryHive::CurrentUser, const QString& Directory = {});

  // $XDG_CONFIG_HOME/visor-fp3, or ~/.config/visor-fp3 when it is not set.
  static QString DefaultDirectory();
  const QString& FileName() const { return FFileName; }

  // The key or one below it holds something or was created.
  bool KeyExists(const QString& Key) const;
  bool ValueExists(const QString& Key, const QString& Name) const;
  // An empty key (writing a value creates its key anyway).
  void CreateKey(const QString& Key);
  // Names of the keys directly below Key, and of Key's values.
  QStringList GetKeyNames(const QString& Key) const;
  QStringList GetValueNames(const QString& Key) const;

  // Default when the value does not exist; ERegistryException when it
  // holds the other type.
  QString ReadString(const QString& Key, const QString& Name, const QString& Default = {}) const;
  int ReadInteger(const QString& Key, const QString& Name, int Default = 0) const;
  void WriteString(const QString& Key, const QString& Name, const QString& Value);
  void WriteInteger(const QString& Key, const QString& Name, int Value);

  // False when there was nothing to delete.
  bool DeleteValue(const QString& Key, const QString& Name);
  // Deletes the key with everything below it.
  bool DeleteKey(const QString& Key);

 private:
  QJsonObject Load() const;
  void Save(const QJsonObject& Hive) const;
  QJsonValue FindValue(const QString& Key, const QString& Name) const;
  void WriteValue(const QString& Key, const QString& Name, const QJsonValue& Value);

  QString FFileName;
};
