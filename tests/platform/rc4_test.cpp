/*
 * Checks TfrxRC4 against published key-stream bytes and known text ciphers. It also checks that a
 * second fresh instance turns a cipher back into its text, that one instance's stream runs on from
 * call to call, and that empty and 257-byte keys throw Exception.
 */
#include "platform/rc4.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace {

struct KeyStreamVector {
  const char* KeyHex;
  int Offset;
  const char* StreamHex;  // 16 key-stream bytes at Offset
};

// Key-stream bytes from the published RC4 test vectors (RFC 6229).
const KeyStreamVector kKeyStream[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
};

TEST(RC4, KeyStreamMatchesPublishedVectors) {
  for (const KeyStreamVector& V : kKeyStream) {
    TfrxRC4 RC4(QByteArray::fromHex(V.KeyHex));
    // Encrypting zero bytes gives back the raw key stream. Offset + 16 bytes are produced so that
    // mid(Offset) keeps the 16 bytes that follow; at Offset 240 that is 256 bytes, and bytes 240
    // to 255 are compared.
    const QByteArray Stream = RC4.Crypt(QByteArray(V.Offset + 16, '\0'));
    EXPECT_EQ(Stream.mid(V.Offset).toHex(), V.StreamHex) << V.KeyHex << " at " << V.Offset;
  }
}

struct TextVector {
  const char* Key;
  const char* Plain;
  const char* CipherHex;
};

TEST(RC4, EncryptsTextAndDecryptsBack) {
  const TextVector Vectors[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  for (const TextVector& V : Vectors) {
    EXPECT_EQ(TfrxRC4(V.Key).Crypt(QByteArray(V.Plain)).toHex(), V.CipherHex) << V.Key;
    // A fresh instance is needed here because the first one has already moved its stream on; the
    // same stream used a second time undoes the first use.
    EXPECT_EQ(TfrxRC4(V.Key).Crypt(QByteArray::fromHex(V.CipherHex)), V.Plain) << V.Key;
  }
}

// The key stream runs on across calls: a message in pieces encrypts as one.
TEST(RC4, StreamContinuesAcrossCalls) {
  TfrxRC4 RC4("Secret");
  QByteArray Cipher = RC4.Crypt(QByteArray("Attack"));
  Cipher += RC4.Crypt(QByteArray(" at dawn"));
  // Six bytes plus eight give the same 14 cipher bytes as the one-piece "Attack at dawn" vector
  // above.
  EXPECT_EQ(Cipher.toHex(), "4543cb48deea40ac797757fb1333");
}

TEST(RC4, RejectsEmptyAndOverlongKeys) {
  EXPECT_THROW(TfrxRC4{QByteArray()}, Exception);
  // 257 bytes is one more than the 256-byte RC4 key schedule can take.
  EXPECT_THROW(TfrxRC4(QByteArray(257, 'k')), Exception);
}

}  // namespace
