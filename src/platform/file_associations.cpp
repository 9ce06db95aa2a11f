#include "platform/file_associations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/exception.h"
#include "platform/registry.h"

namespace {

struct TAssociation {
  const char* Extension;
  const char* ProgID;
  const char* Description;
  const char* MimeType;
};

const TAssociation kFp3{".fp3", "Folioforge3.PreparedReport", "Informe preparado de Folioforge",
                        "application/x-folioforge-fp3"};
const TAssociation kFp3f64{".fp3f64", "Folioforge3.PreparedReportF64",
                           "Informe preparado de Folioforge firmado en Base-64", "application/x-folioforge-fp3f64"};

QString DataHome() {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  return home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home;
}

QString ConfigHome() {
  const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  return home.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : home;
}

QString PackageFile(const TAssociation& A) {
  return DataHome() + QStringLiteral("/mime/packages/visor-fp3-") + QString::fromLatin1(A.Extension).mid(1) +
         QStringLiteral(".xml");
}

QString DesktopFile(const TAssociation& A) {
  return DataHome() + QStringLiteral("/applications/visor-fp3-") + QString::fromLatin1(A.Extension).mid(1) +
         QStringLiteral(".desktop");
}

void WriteFile(const QString& Name, const QByteArray& Text) {
  QDir().mkpath(QFileInfo(Name).absolutePath());
  QSaveFile file(Name);
  if (!file.open(QIODevice::WriteOnly) || file.write(Text) != Text.size() || !file.commit())
    throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(Name, file.errorString()));
}

// Writes Text into Name unless the file already holds exactly it (a file
// deleted or edited by hand is written again); true when it wrote.
bool WriteFileIfDifferent(const QString& Name, const QByteArray& Text) {
  QFile file(Name);
  if (file.open(QIODevice::ReadOnly) && file.readAll() == Text) return false;
  file.close();
  WriteFile(Name, Text);
  return true;
}

// The MIME type package: the type, its description and its file pattern.
QByteArray MimePackage(const TAssociation& A) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"%1\">\n"
             "    <comment>%2</comment>\n"
             "    <glob pattern=\"*%3\"/>\n"
             "  </mime-type>\n"
             "</mime-info>\n")
      .arg(QString::fromLatin1(A.MimeType), QString::fromUtf8(A.Description), QString::fromLatin1(A.Extension))
      .toUtf8();
}

// A desktop entry that opens files of the type with Program.
QByteArray DesktopEntry(const TAssociation& A, const QString& Program) {
  QString quoted = Program;
  for (const QChar c : {QChar('\\'), QChar('"'), QChar('`'), QChar('$')}) quoted.replace(c, QStringLiteral("\\") + c);
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Visor de Informes Folioforge\n"
             "Comment=%1\n"
             "Exec=\"%2\" %f\n"
             "MimeType=%3;\n"
             "NoDisplay=true\n"
             "Terminal=false\n")
      .arg(QString::fromUtf8(A.Description), quoted, QString::fromLatin1(A.MimeType))
      .toUtf8();
}

QString MimeAppsList() { return ConfigHome() + QStringLiteral("/mimeapps.list"); }

// mimeapps.list with Type's default application set to Entry, or removed.
void SetDefaultApplication(const QString& Type, const QString& Entry) {
  const QString name = MimeAppsList();
  QStringList lines;
  QFile file(name);
  if (!file.exists() && Entry.isEmpty()) return;
  if (file.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(file.readAll()).split('\n');
  file.close();
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  lines.removeIf([&](const QString& line) { return line.startsWith(Type + '='); });
  if (!Entry.isEmpty()) {
    qsizetype section = lines.indexOf(QStringLiteral("[Default Applications]"));
    if (section < 0) {
      lines << QStringLiteral("[Default Applications]");
      section = lines.size() - 1;
    }
    lines.insert(section + 1, Type + '=' + Entry);
  }
  WriteFile(name, (lines.join('\n') + '\n').toUtf8());
}

// The application the user's mimeapps.list chooses for Type; empty for none.
QString DefaultApplication(const QString& Type) {
  QFile file(MimeAppsList());
  if (!file.open(QIODevice::ReadOnly)) return {};
  bool inDefaults = false;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    if (line.startsWith('[')) inDefaults = line == QLatin1String("[Default Applications]");
    // A list of entries, the first one preferred.
    else if (inDefaults && line.startsWith(Type + '='))
      return line.mid(Type.size() + 1).section(';', 0, 0);
  }
  return {};
}

// Makes Entry the application that opens files of Type, unless it already is;
// true when it changed. The desktop's own tool also tells the desktops that
// keep the choice elsewhere; without it the choice goes into mimeapps.list.
bool MakeDefaultApplication(const QString& Type, const QString& Entry) {
  if (DefaultApplication(Type) == Entry) return false;
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) {
    SetDefaultApplication(Type, Entry);
    return true;
  }
  QProcess process;
  process.start(xdgMime, {QStringLiteral("default"), Entry, Type});
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw Exception(QStringLiteral("xdg-mime default %1 %2 failed: %3")
                        .arg(Entry, Type, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
  return true;
}

// Lets the desktop read the packages and entries again.
void RefreshDesktop() {
  const std::pair<const char*, const char*> tools[] = {{"update-mime-database", "/mime"},
                                                       {"update-desktop-database", "/applications"}};
  for (const auto& [tool, folder] : tools) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    const QString dir = DataHome() + QString::fromLatin1(folder);
    if (!program.isEmpty() && QFileInfo(dir).isDir()) QProcess::execute(program, {dir});
  }
}

// Writes Value as the key's default value unless it already holds it;
// true when it wrote.
bool WriteIfDifferent(Registry& Hive, const QString& Key, const QString& Value) {
  // Every value written here is non-empty, so a missing one never matches.
  if (Hive.ReadString(Key, QString()) == Value) return false;
  Hive.WriteString(Key, QString(), Value);
  return true;
}

void Associate(const TAssociation& A, const QString& Program) {
  Registry hive(TRegistryHive::ClassesRoot);
  const QString progID = QString::fromLatin1(A.ProgID);
  WriteIfDifferent(hive, progID, QString::fromUtf8(A.Description));
  WriteIfDifferent(hive, progID + QStringLiteral("\\shell\\open\\command"), Program + QStringLiteral(" \"%1\""));
  WriteIfDifferent(hive, QString::fromLatin1(A.Extension), progID);
  bool changed = WriteIfDifferent(hive, progID + QStringLiteral("\\DefaultIcon"), Program + QStringLiteral(",0"));
  // The desktop's files are compared on their own: the Registry may be
  // intact while the files were deleted or the choice changed elsewhere.
  changed |= WriteFileIfDifferent(PackageFile(A), MimePackage(A));
  changed |= WriteFileIfDifferent(DesktopFile(A), DesktopEntry(A, Program));
  changed |= MakeDefaultApplication(QString::fromLatin1(A.MimeType), QFileInfo(DesktopFile(A)).fileName());
  if (changed) RefreshDesktop();
}

void Remove(const TAssociation& A) {
  Registry hive(TRegistryHive::ClassesRoot);
  hive.DeleteKey(QString::fromLatin1(A.ProgID));
  hive.DeleteKey(QString::fromLatin1(A.Extension));
  QFile::remove(PackageFile(A));
  QFile::remove(DesktopFile(A));
  SetDefaultApplication(QString::fromLatin1(A.MimeType), QString());
  RefreshDesktop();
}

}  // namespace

void AssociateFp3(const QString& Program) { Associate(kFp3, Program); }
void AssociateFp3f64(const QString& Program) { Associate(kFp3f64, Program); }
void RemoveFp3Association() { Remove(kFp3); }
void RemoveFp3f64Association() { Remove(kFp3f64); }

void AssociatePreparedReports(const QString& Program) {
  AssociateFp3(Program);
  AssociateFp3f64(Program);
}

void RemovePreparedReportAssociations() {
  RemoveFp3Association();
  RemoveFp3f64Association();
}
