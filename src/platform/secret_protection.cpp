/*
 * Encrypts text with AES-256-GCM through OpenSSL under a 32-byte per-user key file. ProtectSecret
 * creates the key when it is missing, draws a fresh 12-byte nonce for every call, and returns the
 * prefix followed by the Base64 of nonce, cipher text and 16-byte tag. UnprotectSecret splits that
 * layout back apart, never creates a key, and fails when the tag does not verify, which happens
 * with another key or altered data.
 */
#include "platform/secret_protection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#include "platform/registry.h"

namespace {

const QString kPrefix = QStringLiteral("{AES-GCM}");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString KeyFileName(const QString& Directory) {
  return (Directory.isEmpty() ? Registry::DefaultDirectory() : Directory) + QStringLiteral("/secret.key");
}

// The user's key, made on first use.
QByteArray UserKey(const QString& Directory, bool Create) {
  const QString name = KeyFileName(Directory);
  QFile file(name);
  if (file.open(QIODevice::ReadOnly)) {
    // Reading one byte past the key size catches a longer file: 33 bytes read is not 32 and counts
    // as damaged.
    const QByteArray key = file.read(kKeySize + 1);
    if (key.size() == kKeySize) return key;
    throw ESecretError(QStringLiteral("The key file \"%1\" is damaged").arg(name));
  }
  // Without a key nothing stored can be opened, so decrypting never makes a new one.
  if (!Create) throw ESecretError(QStringLiteral("There is no key file \"%1\"").arg(name));
  QByteArray key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
    throw ESecretError(QStringLiteral("No random numbers for a new key"));
  QDir().mkpath(QFileInfo(name).absolutePath());
  // Owner-only permissions are set before the key bytes are written, and commit renames the
  // finished file into place.
  QSaveFile out(name);
  if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(key) != kKeySize || !out.commit())
    throw ESecretError(QStringLiteral("Cannot write \"%1\". %2").arg(name, out.errorString()));
  return key;
}

unsigned char* Bytes(QByteArray& Data) { return reinterpret_cast<unsigned char*>(Data.data()); }
const unsigned char* Bytes(const QByteArray& Data) { return reinterpret_cast<const unsigned char*>(Data.constData()); }

}  // namespace

bool IsProtectedSecret(const QString& Value) { return Value.startsWith(kPrefix); }

QString ProtectSecret(const QString& Secret, const QString& Directory) {
  const QByteArray key = UserKey(Directory, true);
  const QByteArray plain = Secret.toUtf8();
  QByteArray nonce(kNonceSize, '\0');
  if (RAND_bytes(Bytes(nonce), kNonceSize) != 1) throw ESecretError(QStringLiteral("No random numbers for a nonce"));
  // GCM keeps the length, so the cipher text is as long as the UTF-8 plain text.
  QByteArray cipher(plain.size(), '\0');
  QByteArray tag(kTagSize, '\0');
  TCipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(context.get(), Bytes(cipher), &length, Bytes(plain), int(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), Bytes(cipher) + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
    throw ESecretError(QStringLiteral("The secret cannot be protected"));
  // For a 5-byte secret the blob is 12 + 5 + 16 = 33 bytes, which is 44 Base64 characters after
  // the prefix.
  return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString UnprotectSecret(const QString& Value, const QString& Directory) {
  if (!IsProtectedSecret(Value)) throw ESecretError(QStringLiteral("Not a protected value"));
  const QByteArray data = QByteArray::fromBase64(Value.mid(kPrefix.size()).toLatin1());
  // The shortest valid blob is 28 bytes, which is exactly what an empty secret produces.
  if (data.size() < kNonceSize + kTagSize) throw ESecretError(QStringLiteral("The protected value is damaged"));
  const QByteArray key = UserKey(Directory, false);
  const QByteArray nonce = data.left(kNonceSize);
  // Not const because the tag control call takes a non-const pointer.
  QByteArray tag = data.right(kTagSize);
  const QByteArray cipher = data.mid(kNonceSize, data.size() - kNonceSize - kTagSize);
  QByteArray plain(cipher.size(), '\0');
  TCipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(context.get(), Bytes(plain), &length, Bytes(cipher), int(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), Bytes(plain) + length, &length) != 1)
    throw ESecretError(QStringLiteral("The protected value does not open with this user's key"));
  return QString::fromUtf8(plain);
}
