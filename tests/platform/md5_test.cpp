#include "platform/md5.h"

#include <gtest/gtest.h>

namespace {

struct Vector {
  const char* Message;
  const char* Digest;
};

// The test suite published with the algorithm.
const Vector kPublished[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, PublishedVectors) {
  for (const Vector& V : kPublished) EXPECT_EQ(TfrxMD5::Hash(V.Message).toHex(), V.Digest) << V.Message;
}

// Messages fed in pieces that straddle the 64-byte blocks and the padding
// boundary at 56 bytes give the same digest as fed whole.
TEST(MD5, PiecewiseUpdateMatchesWhole) {
  const QByteArray Long = QByteArray(kPublished[6].Message);
  for (int Split : {1, 55, 56, 63, 64, 65}) {
    TfrxMD5 MD5;
    MD5.Update(Long.left(Split));
    MD5.Update(Long.mid(Split));
    EXPECT_EQ(MD5.HexDigest(), kPublished[6].Digest) << "split at " << Split;
  }
}

TEST(MD5, DigestStartsANewMessage) {
  TfrxMD5 MD5;
  MD5.Update(QByteArray("message digest"));
  MD5.Digest();
  MD5.Update(QByteArray("abc"));
  EXPECT_EQ(MD5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
