/*
 * Creates late-bound automation objects from a ProgID and converts values to and from variants.
 * Servers are looked up first in this process's factories, kept in a mutex-guarded map keyed by
 * the lowercased ProgID. Failing that, the shared library named by the Registry's InprocServer32
 * key is loaded and asked for an object through its exported class factory. The base object's Get,
 * Set and Call reject every name with EOleError.
 */
#include "platform/automation.h"

#include <dlfcn.h>
#include <QFile>
#include <map>
#include <mutex>

#include "platform/registry.h"

namespace {

// Lock guards Factories; keys are always lowercased, so "Excel.Application" and
// "excel.application" share one entry.
struct TServers {
  std::mutex Lock;
  std::map<QString, TAutomationFactory> Factories;
};

TServers& Servers() {
  // A function-local static is built on first use, with thread-safe initialisation guaranteed by
  // the language.
  static TServers Value;
  return Value;
}

// Every failure to make an object says which ProgID was asked for.
[[noreturn]] void CannotCreate(const QString& Reason, const QString& ProgID) {
  throw EOleError(QStringLiteral("%1, ProgID: \"%2\"").arg(Reason, ProgID));
}

// A ProgID is one key name: a backslash would reach into another key.
bool WellFormedProgID(const QString& ProgID) {
  // "  " is rejected as blank and "A\\B" for its backslash, so both count as unserved.
  return !ProgID.trimmed().isEmpty() && !ProgID.contains(QLatin1Char('\\'));
}

QString InprocServerKey(const QString& ProgID) { return ProgID + QStringLiteral("\\InprocServer32"); }

}  // namespace

QVariant TAutomationObject::Get(const QString& Name, const QVariantList&) { UnknownName(Name); }

void TAutomationObject::Set(const QString& Name, const QVariant&, const QVariantList&) { UnknownName(Name); }

QVariant TAutomationObject::Call(const QString& Name, const QVariantList&) { UnknownName(Name); }

void TAutomationObject::UnknownName(const QString& Name) {
  throw EOleError(QStringLiteral("Unknown name \"%1\"").arg(Name));
}

QVariant ToVariant(TAutomationRef Object) { return QVariant::fromValue(std::move(Object)); }

bool HoldsObject(const QVariant& Value) {
  // A variant of this type that holds a null pointer counts as no object, so ToObject raises for
  // it too.
  return Value.metaType() == QMetaType::fromType<TAutomationRef>() && Value.value<TAutomationRef>() != nullptr;
}

TAutomationRef ToObject(const QVariant& Value) {
  if (!HoldsObject(Value)) throw EOleError(QStringLiteral("The value is not an object"));
  return Value.value<TAutomationRef>();
}

QVariant OleOmitted() { return QVariant::fromValue(TOleOmitted{}); }

bool IsOmitted(const QVariant& Value) {
  return !Value.isValid() || Value.metaType() == QMetaType::fromType<TOleOmitted>();
}

bool OleBool(const QVariant& Value) {
  // Bool variants pass as they are; anything else must convert to an integer, where 0 is false and
  // any other number is true.
  if (Value.metaType().id() == QMetaType::Bool) return Value.toBool();
  bool ok = false;
  const int number = Value.toInt(&ok);
  if (!ok) throw EOleError(QStringLiteral("Type mismatch: \"%1\" is not a boolean").arg(Value.toString()));
  return number != 0;
}

void RegisterAutomationServer(const QString& ProgID, TAutomationFactory Factory) {
  TServers& servers = Servers();
  const std::lock_guard guard(servers.Lock);
  if (Factory)
    servers.Factories[ProgID.toLower()] = std::move(Factory);
  else
    servers.Factories.erase(ProgID.toLower());
}

bool AutomationServerRegistered(const QString& ProgID) {
  TServers& servers = Servers();
  const std::lock_guard guard(servers.Lock);
  return servers.Factories.count(ProgID.toLower()) != 0;
}

TAutomationRef CreateOleObject(const QString& ProgID) {
  // The factory is copied out under the lock and called after it is released, so a factory that
  // registers or creates servers does not block on this non-recursive mutex.
  TAutomationFactory factory;
  {
    TServers& servers = Servers();
    const std::lock_guard guard(servers.Lock);
    const auto found = servers.Factories.find(ProgID.toLower());
    if (found != servers.Factories.end()) factory = found->second;
  }
  if (!factory) {
    const QString library = RegisteredServerLibrary(ProgID);
    // An empty name, from a missing key or a malformed ProgID, means nothing serves the ProgID.
    if (library.isEmpty()) CannotCreate(QStringLiteral("Invalid class string"), ProgID);
    return CreateOleObjectFromLibrary(library, ProgID);
  }
  TAutomationRef object = factory();
  if (!object) CannotCreate(QStringLiteral("The server did not start"), ProgID);
  return object;
}

QString RegisteredServerLibrary(const QString& ProgID) {
  if (!WellFormedProgID(ProgID)) return {};
  try {
    return Registry(TRegistryHive::ClassesRoot).ReadString(InprocServerKey(ProgID), QString());
  } catch (const ERegistryException& e) {
    // Registry failures become EOleError carrying the ProgID.
    CannotCreate(e.Message(), ProgID);
  }
}

TAutomationRef CreateOleObjectFromLibrary(const QString& FileName, const QString& ProgID) {
  // This is checked here too because callers may name the library directly.
  if (!WellFormedProgID(ProgID)) CannotCreate(QStringLiteral("Invalid class string"), ProgID);
  // Never closed: see kAutomationClassFactory. Loading the same file again
  // only counts one more reference to it.
  void* library = dlopen(QFile::encodeName(FileName).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
    CannotCreate(QStringLiteral("Cannot load the library \"%1\": %2").arg(FileName, QString::fromLocal8Bit(dlerror())),
                 ProgID);
  const auto factory = reinterpret_cast<TAutomationClassFactory>(dlsym(library, kAutomationClassFactory));
  if (!factory) CannotCreate(QStringLiteral("The library \"%1\" is not an automation server").arg(FileName), ProgID);
  TAutomationObject* object = nullptr;
  // Either a non-zero result or a null object counts as failure.
  if (factory(ProgID.toUtf8().constData(), kAutomationInterfaceVersion, &object) != 0 || !object)
    CannotCreate(QStringLiteral("Class not registered"), ProgID);
  // The shared pointer takes ownership and deletes the object through its virtual destructor.
  return TAutomationRef(object);
}
