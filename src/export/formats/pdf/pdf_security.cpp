/*
 * Computes the values of the standard PDF security handler with a 128-bit RC4 key. The owner value
 * O comes from both passwords. The document key comes from the padded user password, O, the
 * permission value P and the file identifier, and the user value U comes from that key. Each
 * object's data is then encrypted under its own key derived from the document key. The constructor
 * needs the order O, key, U, because each step uses the value before it.
 */
#include "export/formats/pdf/pdf_security.h"

#include "platform/md5.h"
#include "platform/rc4.h"

namespace {

const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Cuts the password to 32 bytes, then fills it up to 32 bytes from the start of kPadding. A
// 40-byte password keeps its first 32 bytes and gets no padding.
QByteArray Padded(const QByteArray& Password) {
  QByteArray out = Password.left(32);
  out.append(reinterpret_cast<const char*>(kPadding), 32 - out.size());
  return out;
}

// Fifty further MD5 rounds over a 16-byte digest.
QByteArray Stretched(QByteArray Digest) {
  for (int i = 0; i < 50; ++i) Digest = TfrxMD5::Hash(Digest);
  return Digest;
}

// RC4 with Key, then nineteen more passes with the key's bytes XORed with 1..19.
QByteArray TwentyPasses(const QByteArray& Key, QByteArray Data) {
  Data = TfrxRC4(Key).Crypt(Data);
  for (int i = 1; i <= 19; ++i) {
    QByteArray key = Key;
    for (char& c : key) c = char(c ^ i);
    Data = TfrxRC4(key).Crypt(Data);
  }
  return Data;
}

}  // namespace

// Only the low four flag bits count: all four flags (15) give -64 + 60 = -4, and no flags give
// -64.
int TfrxPDFSecurity::PermissionValue(int Flags) { return -64 + 4 * (Flags & 15); }

TfrxPDFSecurity::TfrxPDFSecurity(QByteArray OwnerPassword, const QByteArray& UserPassword, int P,
                                 const QByteArray& FileID)
    : FP(P) {
  if (OwnerPassword.isEmpty()) OwnerPassword = UserPassword;
  const QByteArray user = Padded(UserPassword);

  FOPass = TwentyPasses(Stretched(TfrxMD5::Hash(Padded(OwnerPassword))), user);

  TfrxMD5 md5;
  md5.Update(user);
  md5.Update(FOPass);
  // P goes into the hash as four bytes, low byte first.
  const unsigned char p[4] = {static_cast<unsigned char>(P), static_cast<unsigned char>(P >> 8),
                              static_cast<unsigned char>(P >> 16), static_cast<unsigned char>(P >> 24)};
  md5.Update(p, 4);
  md5.Update(FileID);
  FEncKey = Stretched(md5.Digest());

  // U hashes the padding and the file identifier, encrypts that digest in twenty RC4 passes under
  // the document key, then fills up to 32 bytes with zeros.
  md5.Update(kPadding, 32);
  md5.Update(FileID);
  FUPass = TwentyPasses(FEncKey, md5.Digest()) + QByteArray(16, '\0');
}

// The object key is the MD5 of the document key followed by the three low bytes of Number (low
// first) and two zero bytes, giving a separate 16-byte RC4 key for each object's data.
QByteArray TfrxPDFSecurity::ObjectKey(int Number) const {
  TfrxMD5 md5;
  md5.Update(FEncKey);
  const unsigned char tail[5] = {static_cast<unsigned char>(Number), static_cast<unsigned char>(Number >> 8),
                                 static_cast<unsigned char>(Number >> 16), 0, 0};
  md5.Update(tail, 5);
  return md5.Digest();
}

QByteArray TfrxPDFSecurity::Encrypt(int Number, const QByteArray& Data) const {
  return TfrxRC4(ObjectKey(Number)).Crypt(Data);
}
