#include "preview/preview_links.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>

namespace {

// A local file that the desktop would start rather than show: anything with
// execute rights, and programs, scripts, installers and launchers by their
// type (a Windows program would start under an emulator).
bool IsLauncher(const QUrl& Url) {
  if (!Url.isLocalFile()) return false;
  const QFileInfo file(Url.toLocalFile());
  if (file.exists() && !file.isDir() && file.isExecutable()) return true;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
  for (const char* kind :
       {"application/x-executable", "application/x-sharedlib", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi", "application/x-ms-shortcut", "application/x-desktop",
        "application/x-shellscript", "application/x-bat", "application/x-java-archive", "application/vnd.appimage"})
    if (type.inherits(QLatin1String(kind))) return true;
  return false;
}

}  // namespace

TfrxLinkOpener::TfrxLinkOpener()
    : OpenUrl([](const QUrl& Url) { return QDesktopServices::openUrl(Url); }),
      Confirm([](const QString& Target) {
        return QMessageBox::question(nullptr, QStringLiteral("Abrir enlace"),
                                     QStringLiteral("El informe quiere abrir:\n\n%1\n\n¿Abrirlo?").arg(Target),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
      }),
      Refuse([](const QString& Target) {
        QMessageBox::warning(nullptr, QStringLiteral("Abrir enlace"),
                             QStringLiteral("Un enlace del informe no puede ejecutar programas:\n\n%1").arg(Target));
      }) {}

bool TfrxLinkOpener::IsSafe(const QUrl& Url) {
  if (!Url.isValid()) return false;
  const QString scheme = Url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !Url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")) &&
         !Url.host().isEmpty();
}

bool TfrxLinkOpener::Follow(const QString& Target) const {
  const QUrl url(Target, QUrl::StrictMode);
  if (IsSafe(url)) return OpenUrl(url);
  if (!Confirm(Target)) return false;
  // Without a scheme (or with a drive letter) the target names a file.
  const QUrl resolved =
      url.isValid() && url.scheme().size() > 1 ? url : QUrl::fromLocalFile(QFileInfo(Target).absoluteFilePath());
  if (IsLauncher(resolved)) {
    Refuse(Target);
    return false;
  }
  return OpenUrl(resolved);
}
