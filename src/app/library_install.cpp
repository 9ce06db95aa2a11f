// The library buttons of the "Configurar" tab: the verification library is
// placed next to the program and registered through its own entry points,
// which write its ProgID into the Registry for the verification tab.

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "app/main_window.h"

namespace {

const char* const kRegistrationEntryPoints[] = {"DllUnregisterServer", "DllRegisterServer"};

}  // namespace

QString TFVisor_Fp3::ProgramFolder() const { return QCoreApplication::applicationDirPath(); }

QString TFVisor_Fp3::AeatLibraryFile() const { return ProgramFolder() + QStringLiteral("/aeatfact.dll"); }

bool TFVisor_Fp3::InstallAeatLibrary() {
  // A library already there is kept as it is, whatever its version.
  if (QFileInfo::exists(AeatLibraryFile())) return true;
  ShowMessage(QStringLiteral("Error al crear la librería \"aeatfact.dll\"!!\nComprueba que tienes permisos de "
                             "escritura en el directorio desde donde se ha ejecutado esta aplicación\nError: ") +
              QStringLiteral("no hay copia de la librería junto al programa (%1)").arg(AeatLibraryFile()));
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
