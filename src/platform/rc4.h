#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The RC4 stream cipher. Encryption and decryption are the same operation;
// the key stream continues across calls, so a message may be processed in
// pieces. Keys of 1 to 256 bytes.
class TfrxRC4 {
 public:
  explicit TfrxRC4(const QByteArray& Key);

  // XORs Length bytes of Source with the key stream into Target (which may
  // be Source itself).
  void Crypt(const void* Source, void* Target, std::size_t Length);
  QByteArray Crypt(const QByteArray& Data);

 private:
  std::uint8_t FBox[256];
  std::uint8_t FI = 0;
  std::uint8_t FJ = 0;
};
