#include "platform/secret_store.h"

#include "platform/secret_protection.h"

namespace {

const QString kDesktopReference = QStringLiteral("{SecretService}");

}  // namespace

QString RememberSecret(const TSecretOwner& Owner, const QString& Secret, const QString& KeyDirectory) {
  // One account per settings store: the secret of an earlier server or user
  // would otherwise stay in the keyring unseen.
  ClearDesktopSecrets(Owner.Store);
  if (Secret.isEmpty()) return {};
  const QString label = QStringLiteral("Contraseña de %1 en %2 (visor-fp3)").arg(Owner.User, Owner.Server);
  if (StoreDesktopSecret(Owner, label, Secret)) return kDesktopReference;
  return ProtectSecret(Secret, KeyDirectory);
}

bool IsRememberedSecret(const QString& Value) { return Value == kDesktopReference || IsProtectedSecret(Value); }

QString RecallSecret(const QString& Value, const TSecretOwner& Owner, const QString& KeyDirectory) {
  if (Value == kDesktopReference) return LookUpDesktopSecret(Owner).value_or(QString());
  try {
    return UnprotectSecret(Value, KeyDirectory);
  } catch (const ESecretError&) {
    return {};
  }
}
