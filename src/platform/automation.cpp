#include "platform/automation.h"

#include <map>
#include <mutex>

namespace {

struct TServers {
  std::mutex Lock;
  std::map<QString, TAutomationFactory> Factories;
};

TServers& Servers() {
  static TServers Value;
  return Value;
}

}  // namespace

QVariant TAutomationObject::Get(const QString& Name, const QVariantList&) { UnknownName(Name); }

void TAutomationObject::Set(const QString& Name, const QVariant&, const QVariantList&) { UnknownName(Name); }

QVariant TAutomationObject::Call(const QString& Name, const QVariantList&) { UnknownName(Name); }

void TAutomationObject::UnknownName(const QString& Name) {
  throw EOleError(QStringLiteral("Unknown name \"%1\"").arg(Name));
}

QVariant ToVariant(TAutomationRef Object) { return QVariant::fromValue(std::move(Object)); }

bool HoldsObject(const QVariant& Value) {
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
  TAutomationFactory factory;
  {
    TServers& servers = Servers();
    const std::lock_guard guard(servers.Lock);
    const auto found = servers.Factories.find(ProgID.toLower());
    if (found != servers.Factories.end()) factory = found->second;
  }
  if (!factory) throw EOleError(QStringLiteral("Invalid class string \"%1\"").arg(ProgID));
  TAutomationRef object = factory();
  if (!object) throw EOleError(QStringLiteral("The server of \"%1\" did not start").arg(ProgID));
  return object;
}
