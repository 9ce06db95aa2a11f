/*
 * Keeps string settings either under a Registry key or in a settings file held in memory. The
 * constructor picks the backing from the name it is given, and each public method checks FFile to
 * choose between the Registry calls and TIniFile. TIniFile reads the whole file once when built;
 * after that every read is served from memory, and every WriteString rewrites the whole file.
 * Values are escaped on saving and unescaped on loading, so a value with several lines survives a
 * round trip with CR LF breaks.
 */
#include "platform/settings_store.h"

#include <QFile>
#include <QSaveFile>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace {

// Used for section and value names, so "Fonts" and "FONTS" name the same entry.
bool Same(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// A value holds several lines (a signature) as "\n" in its one line of the
// file, and a backslash before "n" or another backslash as "\\"; any other
// backslash (a Windows path) stands for itself.
QString Escaped(const QString& Value) {
  QString text = Value;
  // CR LF and lone CR both become LF first, so each line break is written as a single "\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\n')
      out += QStringLiteral("\\n");
    else if (c == '\\' && i + 1 < text.size() && QStringLiteral("n\\\n").contains(text[i + 1]))
      out += QStringLiteral("\\\\");
    else
      out += c;
  }
  return out;
}

QString Unescaped(const QString& Text) {
  QString out;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size() && (Text[i + 1] == 'n' || Text[i + 1] == '\\')) {
      // The index moves past the escaped character. "\n" reads back as CR LF, not LF, so a round
      // trip turns LF breaks into CR LF.
      out += Text[++i] == 'n' ? QStringLiteral("\r\n") : QStringLiteral("\\");
    } else {
      out += Text[i];
    }
  }
  return out;
}

}  // namespace

// The sections of a settings file, each with its values in file order.
class TfrxSettingsStore::TIniFile {
 public:
  explicit TIniFile(QString FileName) : FFileName(std::move(FileName)) {
    QFile file(FFileName);
    // A missing or unreadable file gives an empty store; the first save creates the file.
    if (!file.open(QIODevice::ReadOnly)) return;
    TSection* section = nullptr;
    for (QString line : QString::fromUtf8(file.readAll()).split('\n')) {
      // Trimming drops the CR of CR LF lines and any blanks around the line. Blanks next to "="
      // stay, so "Name = x" gives the name "Name " and the value " x".
      line = line.trimmed();
      if (line.startsWith('[') && line.endsWith(']')) {
        section = &Section(line.mid(1, line.size() - 2));
      } else if (const qsizetype equals = line.indexOf('='); section && equals > 0) {
        Set(*section, line.left(equals), Unescaped(line.mid(equals + 1)));
      }
    }
  }

  struct TSection {
    QString Name;
    std::vector<std::pair<QString, QString>> Values;
  };

  TSection* Find(const QString& Name) {
    for (TSection& s : FSections)
      if (Same(s.Name, Name)) return &s;
    return nullptr;
  }
  // The section, made at the end when there is none.
  TSection& Section(const QString& Name) {
    if (TSection* s = Find(Name)) return *s;
    FSections.push_back({Name, {}});
    return FSections.back();
  }
  // Replaces the value of an existing name in place, which keeps its position; a new name goes at
  // the end.
  static void Set(TSection& Section, const QString& Name, const QString& Value) {
    for (auto& [name, value] : Section.Values)
      if (Same(name, Name)) {
        value = Value;
        return;
      }
    Section.Values.emplace_back(Name, Value);
  }
  // Each section is written as its header, its values and a blank line, all with CR LF.
  void Save() const {
    QByteArray text;
    for (const TSection& s : FSections) {
      text += '[' + s.Name.toUtf8() + "]\r\n";
      for (const auto& [name, value] : s.Values) text += name.toUtf8() + '=' + Escaped(value).toUtf8() + "\r\n";
      text += "\r\n";
    }
    QSaveFile file(FFileName);
    // If opening, writing in full or committing fails, the old file is left as it was and the
    // error names the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
      throw ERegistryException(QStringLiteral("Cannot write \"%1\". %2").arg(FFileName, file.errorString()));
  }

 private:
  QString FFileName;
  std::vector<TSection> FSections;
};

TfrxSettingsStore::TfrxSettingsStore(const QString& IniFile) {
  // The prefix is matched regardless of case; any other text, the empty string included, is taken
  // as a file path.
  if (IniFile.startsWith(QStringLiteral("\\Software\\"), Qt::CaseInsensitive))
    FKey = IniFile;
  else
    FFile = std::make_unique<TIniFile>(IniFile);
}

TfrxSettingsStore::~TfrxSettingsStore() = default;

bool TfrxSettingsStore::SectionExists(const QString& Section) const {
  if (FFile) return FFile->Find(Section) != nullptr;
  return Registry().KeyExists(FKey + '\\' + Section);
}

QString TfrxSettingsStore::ReadString(const QString& Section, const QString& Name, const QString& Default) const {
  if (!FFile) {
    const Registry registry;
    const QString key = FKey + '\\' + Section;
    // Numbers written by other programs come back as their text.
    try {
      // If the value cannot be read as a string, it is read as an integer. An error from that
      // second read is passed to the caller.
      return registry.ReadString(key, Name, Default);
    } catch (const ERegistryException&) {
      return QString::number(registry.ReadInteger(key, Name));
    }
  }
  if (const auto* s = FFile->Find(Section))
    for (const auto& [name, value] : s->Values)
      if (Same(name, Name)) return value;
  return Default;
}

void TfrxSettingsStore::WriteString(const QString& Section, const QString& Name, const QString& Value) {
  if (!FFile) {
    Registry().WriteString(FKey + '\\' + Section, Name, Value);
    return;
  }
  // The section is created if it is missing. The in-memory value is changed before the save, so it
  // stays changed even if the save throws.
  TIniFile::Set(FFile->Section(Section), Name, Value);
  FFile->Save();
}

QStringList TfrxSettingsStore::ValueNames(const QString& Section) const {
  // Returns the names in the order the file lists them; a missing section gives an empty list.
  if (!FFile) return Registry().GetValueNames(FKey + '\\' + Section);
  QStringList names;
  if (const auto* s = FFile->Find(Section))
    for (const auto& entry : s->Values) names << entry.first;
  return names;
}
