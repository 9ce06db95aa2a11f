#pragma once

#include <QString>

#include "platform/exception.h"

// The per-user protection of a secret kept in a settings store (a mail
// password): AES-256-GCM under a random key made once for the user and kept
// in the file "secret.key" of the program's configuration folder, readable
// by the user alone. A protected value is "{AES-GCM}" followed by the
// Base64 of nonce, cipher text and tag; the braces keep it apart from a
// plain Base64 value, which never holds them.
class ESecretError : public Exception {
 public:
  using Exception::Exception;
};

// The key file lives in Directory; empty means Registry::DefaultDirectory().
QString ProtectSecret(const QString& Secret, const QString& Directory = {});
bool IsProtectedSecret(const QString& Value);
// ESecretError when the value was not protected with this user's key or was
// changed.
QString UnprotectSecret(const QString& Value, const QString& Directory = {});
