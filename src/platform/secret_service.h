#pragma once

#include <QString>
#include <optional>

// The desktop's secret store: the Secret Service on the session bus (the
// desktop's keyring), reached through libsecret. Every call waits for the
// service's answer, which may include the desktop asking the user to unlock
// the keyring.

// What a secret belongs to: the settings store that refers to it (a Registry
// key or a settings file), the server and the user name there. A secret is
// found again by all three.
struct TSecretOwner {
  QString Store;
  QString Server;
  QString User;
};

// False when no secret service answers on the session bus or it refused the
// secret (a locked keyring the user did not open).
bool StoreDesktopSecret(const TSecretOwner& Owner, const QString& Label, const QString& Secret);
// Nothing when no secret service answers; an empty text when it answers but
// holds no secret of this owner.
std::optional<QString> LookUpDesktopSecret(const TSecretOwner& Owner);
// Removes the secrets of every server and user that belong to the settings
// store; nothing happens when no service answers.
void ClearDesktopSecrets(const QString& Store);
