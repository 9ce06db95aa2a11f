/*
 * Sets XDG_RUNTIME_DIR, when unset or empty, to a per-user temp folder, creating it with mode 0700
 * and accepting it only if it checks out as private.
 */
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>

void frxProvideRuntimeDir() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QByteArray path =
      QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-%1").arg(static_cast<qulonglong>(getuid())));
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return;
  struct stat info {};
  // lstat does not follow symlinks, so a link in place of the folder fails the directory check.
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0777) != 0700)
    return;
  qputenv("XDG_RUNTIME_DIR", path);
}
