// The entry points of the verification library: self-registration and the
// class factory of the object layer (see kAutomationClassFactory).
// Nothing may leave them as an exception: their callers know only C.

#include <dlfcn.h>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "aeatfact/aeat_fact_ctl.h"
#include "aeatfact/aeatfact_names.h"
#include "platform/registry.h"

#define AEATFACT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What registration returns: 0 on success, as the design's callers expect,
// and the self-registration failure code otherwise.
constexpr int kOk = 0;
constexpr int kSelfRegClassError = static_cast<int>(0x80040201u);
constexpr int kClassNotAvailable = static_cast<int>(0x80040111u);

QString ProgIDKey() { return QString::fromLatin1(kAeatFactProgID); }

// This library's own absolute file name, wherever it was loaded from.
QString OwnFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFileName), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

}  // namespace

AEATFACT_EXPORT int DllRegisterServer() {
  try {
    const QString library = OwnFileName();
    if (library.isEmpty()) return kSelfRegClassError;
    Registry classes(TRegistryHive::ClassesRoot);
    const QString server = ProgIDKey() + QStringLiteral("\\InprocServer32");
    classes.WriteString(ProgIDKey(), QString(), QStringLiteral("AeatFactCtl Class"));
    classes.WriteString(server, QString(), library);
    classes.WriteString(server, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
    return kOk;
  } catch (const std::exception&) {
    return kSelfRegClassError;
  }
}

// Unregistering what is not registered succeeds: the ProgID is gone either way.
AEATFACT_EXPORT int DllUnregisterServer() {
  try {
    Registry(TRegistryHive::ClassesRoot).DeleteKey(ProgIDKey());
    return kOk;
  } catch (const std::exception&) {
    return kSelfRegClassError;
  }
}

AEATFACT_EXPORT int DllGetClassObject(const char* ProgID, int InterfaceVersion, TAutomationObject** Object) {
  if (!Object) return kClassNotAvailable;
  *Object = nullptr;
  if (InterfaceVersion != kAutomationInterfaceVersion || !ProgID ||
      QString::fromUtf8(ProgID).compare(ProgIDKey(), Qt::CaseInsensitive) != 0)
    return kClassNotAvailable;
  try {
    *Object = new TAeatFactCtl;
    return kOk;
  } catch (const std::exception&) {
    return kClassNotAvailable;
  }
}
