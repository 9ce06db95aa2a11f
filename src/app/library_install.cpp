// The library buttons of the "Configurar" tab: the verification library,
// carried inside the program as a resource, is written next to the program
// (or, where that folder is not writable, into the user's data folder) and
// registered through its own entry points, which write the path of the copy
// they were loaded from as the ProgID's server for the verification tab.

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/main_window.h"

namespace {

const char* const kRegistrationEntryPoints[] = {"DllUnregisterServer", "DllRegisterServer"};
const QString kLibraryName = QStringLiteral("aeatfact.dll");

}  // namespace

// The resource is compiled into a static library: it must be asked for by
// name, or the linker leaves it out.
static void LoadLibraryResource() { Q_INIT_RESOURCE(aeatfact_library); }

QString TFVisor_Fp3::ProgramFolder() const { return QCoreApplication::applicationDirPath(); }

QString TFVisor_Fp3::UserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/visor-fp3");
}

QString TFVisor_Fp3::AeatLibraryFile() const {
  const QString besideProgram = QDir(ProgramFolder()).filePath(kLibraryName);
  const QString userCopy = QDir(UserDataFolder()).filePath(kLibraryName);
  return !QFileInfo::exists(besideProgram) && QFileInfo::exists(userCopy) ? userCopy : besideProgram;
}

namespace {

// Writes the library resource to Folder/aeatfact.dll whole or not at all;
// the reason of a failure in Error.
bool WriteLibrary(const QString& Folder, QString& Error) {
  LoadLibraryResource();
  QFile resource(QStringLiteral(":/aeatfact/aeatfact.dll"));
  if (!resource.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("el programa no lleva la librería dentro");
    return false;
  }
  QSaveFile target(QDir(Folder).filePath(kLibraryName));
  if (!QDir().mkpath(Folder) || !target.open(QIODevice::WriteOnly) || target.write(resource.readAll()) < 0 ||
      !target.commit()) {
    Error = QStringLiteral("%1 (%2)").arg(target.errorString(), QDir(Folder).filePath(kLibraryName));
    return false;
  }
  return true;
}

}  // namespace

bool TFVisor_Fp3::InstallAeatLibrary() {
  // A library already there is kept as it is, whatever its version.
  if (QFileInfo::exists(AeatLibraryFile())) return true;
  QString besideProgram, inUserData;
  if (WriteLibrary(ProgramFolder(), besideProgram) || WriteLibrary(UserDataFolder(), inUserData)) return true;
  ShowMessage(QStringLiteral("Error al crear la librería \"aeatfact.dll\"!!\nComprueba que tienes permisos de "
                             "escritura en el directorio desde donde se ha ejecutado esta aplicación\nError: ") +
              besideProgram + QStringLiteral("; ") + inUserData);
  return false;
}
bool TFVisor_Fp3::CallLibraryRegistration(const QString& FileName, bool Register) {
  // The library stays loaded: objects made from it may still be alive, and
  // the object layer never unloads a server either.
  void* library = dlopen(QFile::encodeName(FileName).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  using TEntryPoint = int (*)();
  const auto entry = reinterpret_cast<TEntryPoint>(dlsym(library, kRegistrationEntryPoints[Register ? 1 : 0]));
  return entry && entry() == 0;
}

void TFVisor_Fp3::btRegDllClick() {
  if (!InstallAeatLibrary()) return;
  ShowMessage(CallLibraryRegistration(AeatLibraryFile(), true)
                  ? QStringLiteral("Librería \"aeatfact.dll\" registrada sin problemas")
                  : QStringLiteral("No se ha podido registrar la librería \"aeatfact.dll\""));
}

void TFVisor_Fp3::btDesrDllClick() {
  ShowMessage(CallLibraryRegistration(AeatLibraryFile(), false)
                  ? QStringLiteral("Librería \"aeatfact.dll\" des-registrada sin problemas")
                  : QStringLiteral("No se ha podido des-registrar la librería \"aeatfact.dll\""));
}
