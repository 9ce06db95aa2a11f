#pragma once

#include <QString>

#include "platform/secret_service.h"

// A remembered password: kept in the desktop's secret store when one answers
// (secret_service.h), and only otherwise protected with the user's key file
// (secret_protection.h). The settings store keeps the value RememberSecret
// returns: "{SecretService}", which refers to the desktop's store, or the
// protected password itself. KeyDirectory is the key file's folder, empty
// for the program's configuration folder.
QString RememberSecret(const TSecretOwner& Owner, const QString& Secret, const QString& KeyDirectory = {});
bool IsRememberedSecret(const QString& Value);
// The password a remembered value stands for; empty when it can no longer be
// had (the desktop's store is gone or forgot it, the key is another user's).
QString RecallSecret(const QString& Value, const TSecretOwner& Owner, const QString& KeyDirectory = {});
