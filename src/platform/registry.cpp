/*
 * Keeps a registry-like tree of keys and values in one JSON file per hive, where each top-level
 * member is a full key path mapping to an object of named values. Every public call loads the
 * whole file, works on the copy in memory, and changes are written back whole through Save. Names
 * are compared ignoring case, and the spelling already stored is reused on writes so one key or
 * value never appears twice in different cases. Subkeys exist only implicitly, as stored paths
 * that start with a parent path and a backslash.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// "\Software\\Folioforge\" and "Software\Folioforge" name the same key.
QString NormalKey(const QString& Key) {
  // Skipping empty parts also drops doubled separators, so "A\\\\B" and "A\\B" become the same
  // path.
  QStringList Parts = Key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return Parts.join(QLatin1Char('\\'));
}

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Key is Parent itself or lies below it.
bool IsWithin(const QString& Key, const QString& Parent) {
  // An empty parent is the hive root, which contains every key.
  if (Parent.isEmpty()) return true;
  // The separator check at Parent.size() keeps "A\\Bc" from counting as lying below "A\\B".
  return SameName(Key, Parent) || (Key.size() > Parent.size() && Key[Parent.size()] == QLatin1Char('\\') &&
                                   SameName(Key.left(Parent.size()), Parent));
}

// The stored spelling of a name in Object, or Name itself when absent.
QString StoredName(const QJsonObject& Object, const QString& Name) {
  // A linear scan that returns the first case-insensitive match, so if the file holds two
  // spellings of one name, only the first found is ever used.
  for (auto It = Object.begin(); It != Object.end(); ++It)
    if (SameName(It.key(), Name)) return It.key();
  return Name;
}

// Keeps the first spelling seen and ignores later ones that differ only in case.
void AddOnce(QStringList& Names, const QString& Name) {
  for (const QString& Known : Names)
    if (SameName(Known, Name)) return;
  Names << Name;
}

}  // namespace

Registry::Registry(TRegistryHive Hive, const QString& Directory) {
  const QString Folder = Directory.isEmpty() ? DefaultDirectory() : Directory;
  const QString Name = Hive == TRegistryHive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER.json")
                                                          : QStringLiteral("HKEY_CLASSES_ROOT.json");
  FFileName = QDir(Folder).filePath(Name);
}

QString Registry::DefaultDirectory() {
  QString Base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.config");
  return Base + QStringLiteral("/visor-fp3");
}

QJsonObject Registry::Load() const {
  QFile File(FFileName);
  // A missing file is an empty hive rather than an error, so reads before any write return
  // defaults.
  if (!File.exists()) return {};
  if (!File.open(QIODevice::ReadOnly))
    throw ERegistryException(QStringLiteral("Cannot read settings file \"%1\": %2").arg(FFileName, File.errorString()));
  QJsonParseError Error;
  const QJsonDocument Document = QJsonDocument::fromJson(File.readAll(), &Error);
  if (Error.error != QJsonParseError::NoError || !Document.isObject())
    throw ERegistryException(
        QStringLiteral("Settings file \"%1\" is damaged: %2")
            .arg(FFileName, Document.isObject() ? Error.errorString() : QStringLiteral("not an object of keys")));
  return Document.object();
}

void Registry::Save(const QJsonObject& Hive) const {
  const QString Folder = QFileInfo(FFileName).absolutePath();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(Folder))
    throw ERegistryException(QStringLiteral("Cannot create settings folder \"%1\"").arg(Folder));
  QSaveFile File(FFileName);
  // QSaveFile writes to a temporary file and commit renames it over the old one, so any failure
  // here leaves the previous hive file in place.
  if (!File.open(QIODevice::WriteOnly) || File.write(QJsonDocument(Hive).toJson()) < 0 || !File.commit())
    throw ERegistryException(
        QStringLiteral("Cannot write settings file \"%1\": %2").arg(FFileName, File.errorString()));
}

// True when any stored path is the key or lies below it, so a key that was never created but has
// stored subkeys still exists; an empty hive has no keys, not even the root.
bool Registry::KeyExists(const QString& Key) const {
  const QString Wanted = NormalKey(Key);
  const QJsonObject Hive = Load();
  for (auto It = Hive.begin(); It != Hive.end(); ++It)
    if (IsWithin(It.key(), Wanted)) return true;
  return false;
}

QJsonValue Registry::FindValue(const QString& Key, const QString& Name) const {
  const QJsonObject Hive = Load();
  // A missing key yields an empty object, whose lookup is undefined, which callers read as an
  // absent value.
  const QJsonObject Values = Hive.value(StoredName(Hive, NormalKey(Key))).toObject();
  return Values.value(StoredName(Values, Name));
}

bool Registry::ValueExists(const QString& Key, const QString& Name) const {
  return !FindValue(Key, Name).isUndefined();
}

void Registry::CreateKey(const QString& Key) {
  QJsonObject Hive = Load();
  const QString Stored = StoredName(Hive, NormalKey(Key));
  // An existing key in any letter case is left alone and the file is not rewritten.
  if (Hive.contains(Stored)) return;
  Hive.insert(Stored, QJsonObject());
  Save(Hive);
}

QStringList Registry::GetKeyNames(const QString& Key) const {
  const QString Parent = NormalKey(Key);
  // Skip covers the parent path plus its separator: for Parent "A\\B" (3 chars) Skip is 4, so
  // "A\\B\\C\\D" gives mid(4) "C\\D" and its first section "C"; "A\\B" itself is too short and is
  // excluded.
  const qsizetype Skip = Parent.isEmpty() ? 0 : Parent.size() + 1;
  const QJsonObject Hive = Load();
  QStringList Names;
  for (auto It = Hive.begin(); It != Hive.end(); ++It)
    if (IsWithin(It.key(), Parent) && It.key().size() > Skip)
      AddOnce(Names, It.key().mid(Skip).section(QLatin1Char('\\'), 0, 0));
  return Names;
}

QStringList Registry::GetValueNames(const QString& Key) const {
  const QJsonObject Hive = Load();
  // Names come back in their stored spelling, not the caller's.
  return Hive.value(StoredName(Hive, NormalKey(Key))).toObject().keys();
}

QString Registry::ReadString(const QString& Key, const QString& Name, const QString& Default) const {
  const QJsonValue Value = FindValue(Key, Name);
  if (Value.isUndefined()) return Default;
  if (!Value.isString()) throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return Value.toString();
}

int Registry::ReadInteger(const QString& Key, const QString& Name, int Default) const {
  const QJsonValue Value = FindValue(Key, Name);
  if (Value.isUndefined()) return Default;
  if (!Value.isDouble()) throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return Value.toInt();
}

void Registry::WriteValue(const QString& Key, const QString& Name, const QJsonValue& Value) {
  QJsonObject Hive = Load();
  const QString StoredKey = StoredName(Hive, NormalKey(Key));
  QJsonObject Values = Hive.value(StoredKey).toObject();
  // Reusing the stored spelling replaces the old value instead of adding a second entry that
  // differs only in case.
  Values.insert(StoredName(Values, Name), Value);
  // Inserting the values object also creates the key when it did not exist.
  Hive.insert(StoredKey, Values);
  Save(Hive);
}

void Registry::WriteString(const QString& Key, const QString& Name, const QString& Value) {
  WriteValue(Key, Name, Value);
}

void Registry::WriteInteger(const QString& Key, const QString& Name, int Value) { WriteValue(Key, Name, Value); }

bool Registry::DeleteValue(const QString& Key, const QString& Name) {
  QJsonObject Hive = Load();
  const QString StoredKey = StoredName(Hive, NormalKey(Key));
  QJsonObject Values = Hive.value(StoredKey).toObject();
  const QString Stored = StoredName(Values, Name);
  // Nothing to delete means the file is not rewritten.
  if (!Values.contains(Stored)) return false;
  Values.remove(Stored);
  Hive.insert(StoredKey, Values);
  Save(Hive);
  return true;
}

bool Registry::DeleteKey(const QString& Key) {
  const QString Wanted = NormalKey(Key);
  // Keys such as "\\" normalize to empty too and are refused the same way.
  if (Wanted.isEmpty()) throw ERegistryException(QStringLiteral("The root of a hive cannot be deleted"));
  QJsonObject Hive = Load();
  bool Deleted = false;
  // keys() is a copy taken before the loop, so removing members from Hive does not disturb the
  // iteration; every stored path at or below the key goes.
  for (const QString& Stored : Hive.keys())
    if (IsWithin(Stored, Wanted)) {
      Hive.remove(Stored);
      Deleted = true;
    }
  if (Deleted) Save(Hive);
  return Deleted;
}
