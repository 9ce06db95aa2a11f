/*
 * Serves the guide from the resource folder ":/guia" in three ways: as qrc URLs for the help
 * window, as a contents list parsed from its index page, or as a file copy for an outside browser.
 * Both URL forms split a topic with PageOf and WithSection. The copy is refreshed on every call by
 * walking all resources and rewriting only those that differ. The browser choice is one integer in
 * the settings.
 */
#include "app/help_guide.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/exception.h"
#include "platform/registry.h"

namespace {

const QString kResourceRoot = QStringLiteral(":/guia");
const QString kSettingsKey = QStringLiteral("\\Software\\Folioforge\\Visor.Ayuda");
const QString kInBrowser = QStringLiteral("Navegador");

QByteArray ReadResource(const QString& Name) {
  QFile file(Name);
  // A missing resource throws with its path rather than yielding empty content.
  if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("The guide has no page \"%1\"").arg(Name));
  return file.readAll();
}

// Writes the file only when its content changed, so a browser showing the
// guide keeps its copy while nothing changed.
void CopyIfChanged(const QString& Resource, const QString& Target) {
  const QByteArray content = ReadResource(Resource);
  QFile old(Target);
  if (old.open(QIODevice::ReadOnly) && old.readAll() == content) return;
  QDir().mkpath(QFileInfo(Target).absolutePath());
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old copy.
  QSaveFile out(Target);
  if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
    throw Exception(QStringLiteral("Cannot write \"%1\". %2").arg(Target, out.errorString()));
}

QUrl WithSection(QUrl Url, const QString& Topic) {
  const qsizetype hash = Topic.indexOf('#');
  // Only the text after the first '#' becomes the fragment: "imprimir.html#matricial" gives
  // "matricial". Without '#', the URL is left alone.
  if (hash >= 0) Url.setFragment(Topic.mid(hash + 1));
  return Url;
}

QString PageOf(const QString& Topic) { return Topic.section('#', 0, 0); }

}  // namespace

QUrl frxGuideUrl(const QString& Topic) {
  return WithSection(QUrl(QStringLiteral("qrc:/guia/") + PageOf(Topic)), Topic);
}

std::vector<THelpPage> frxGuidePages() {
  // The contents page lists every page, each as one link in a list item.
  static const QRegularExpression item(QStringLiteral("<li><a href=\"([^\"#]+)\">([^<]+)</a>"));
  // The contents page itself comes first, ahead of the pages its links name.
  std::vector<THelpPage> pages{{QStringLiteral("index.html"), QStringLiteral("Contenido")}};
  const QString contents = QString::fromUtf8(ReadResource(kResourceRoot + QStringLiteral("/index.html")));
  for (auto match = item.globalMatch(contents); match.hasNext();) {
    const QRegularExpressionMatch link = match.next();
    pages.push_back({link.captured(1), link.captured(2)});
  }
  return pages;
}

QUrl frxGuideFileUrl(const QString& Topic, const QString& Folder) {
  const QString folder = Folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                                QStringLiteral("/visor-fp3/guia")
                                          : Folder;
  for (QDirIterator files(kResourceRoot, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
    const QString resource = files.next();
    // The resource path keeps its leading slash once ":/guia" is cut, so ":/guia/img/a.png" goes
    // to folder + "/img/a.png".
    CopyIfChanged(resource, folder + resource.mid(kResourceRoot.size()));
  }
  return WithSection(QUrl::fromLocalFile(folder + '/' + PageOf(Topic)), Topic);
}

// An absent setting reads as 0, so the help window is the default.
bool frxHelpInBrowser() { return Registry().ReadInteger(kSettingsKey, kInBrowser, 0) != 0; }

void frxSetHelpInBrowser(bool Value) { Registry().WriteInteger(kSettingsKey, kInBrowser, Value ? 1 : 0); }
