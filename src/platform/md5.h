#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The MD5 message digest (RFC 1321): feed bytes with Update in any number of
// pieces, then Digest gives the 16-byte hash. Used for document keys and
// encryption keys of protected files and for mail boundaries.
class TfrxMD5 {
 public:
  TfrxMD5();

  void Update(const void* Data, std::size_t Length);
  void Update(const QByteArray& Data) { Update(Data.constData(), std::size_t(Data.size())); }
  // Pads the message and returns the 16 digest bytes. The object is reset
  // afterwards, ready for a new message.
  QByteArray Digest();
  // Digest as 32 lower-case hexadecimal digits.
  QByteArray HexDigest() { return Digest().toHex(); }

  static QByteArray Hash(const QByteArray& Data);

 private:
  void Reset();
  void Transform(const std::uint8_t Block[64]);

  std::uint32_t FState[4];
  std::uint64_t FLength;  // bytes fed so far
  std::uint8_t FBuffer[64];
};
