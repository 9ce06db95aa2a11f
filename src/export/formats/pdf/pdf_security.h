#pragma once

#include <QByteArray>

enum TfrxPDFProtection : int { ePrint = 1, eModify = 2, eCopy = 4, eAnnot = 8 };

// The standard security handler with a 128-bit RC4 key: the owner and user
// values stored in the file, the document key, and per-object encryption.
class TfrxPDFSecurity {
 public:
  // FileID is the 16 raw bytes of the file identifier. An empty owner
  // password takes the user password.
  TfrxPDFSecurity(QByteArray OwnerPassword, const QByteArray& UserPassword, int P, const QByteArray& FileID);

  // The permission value P for a set of TfrxPDFProtection flags: the flags
  // are bits 3 to 6 and every bit above them is set.
  static int PermissionValue(int Flags);

  const QByteArray& O() const { return FOPass; }
  const QByteArray& U() const { return FUPass; }
  const QByteArray& Key() const { return FEncKey; }
  int P() const { return FP; }

  QByteArray ObjectKey(int Number) const;
  QByteArray Encrypt(int Number, const QByteArray& Data) const;

 private:
  QByteArray FOPass;
  QByteArray FUPass;
  QByteArray FEncKey;
  int FP;
};
