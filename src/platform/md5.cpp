/*
 * Computes MD5 incrementally. Update keeps the bytes of an unfinished 64-byte block in FBuffer,
 * counts all bytes in FLength, and passes each full block to Transform, which mixes it into the
 * four state words. Digest pads and appends the bit length through Update, reads the state out in
 * little-endian order, and resets for a new message. Hash runs the whole sequence on one array.
 */
#include "platform/md5.h"

#include <cstring>

namespace {

// Added constant for each of the 64 steps of Transform.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left-rotation amount for each of the 64 steps; every value lies within 4..23.
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

// Only correct for N in 1..31, which every kShift entry satisfies.
std::uint32_t RotateLeft(std::uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }

}  // namespace

TfrxMD5::TfrxMD5() { Reset(); }

void TfrxMD5::Reset() {
  FState[0] = 0x67452301;
  FState[1] = 0xefcdab89;
  FState[2] = 0x98badcfe;
  FState[3] = 0x10325476;
  FLength = 0;
}

void TfrxMD5::Transform(const std::uint8_t Block[64]) {
  std::uint32_t M[16];
  for (int i = 0; i < 16; ++i)
    M[i] = std::uint32_t(Block[i * 4]) | std::uint32_t(Block[i * 4 + 1]) << 8 | std::uint32_t(Block[i * 4 + 2]) << 16 |
           std::uint32_t(Block[i * 4 + 3]) << 24;
  std::uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t F;
    int G;
    if (i < 16) {
      F = (B & C) | (~B & D);
      G = i;
    } else if (i < 32) {
      F = (D & B) | (~D & C);
      // Each group of 16 steps has its own mixing function and word order; for example step 17
      // uses word (85 + 1) % 16 = 6.
      G = (5 * i + 1) % 16;
    } else if (i < 48) {
      F = B ^ C ^ D;
      G = (3 * i + 5) % 16;
    } else {
      F = C ^ (B | ~D);
      G = (7 * i) % 16;
    }
    const std::uint32_t Next = B + RotateLeft(A + F + kSine[i] + M[G], kShift[i]);
    // The four registers rotate so that each step's result becomes B.
    A = D;
    D = C;
    C = B;
    B = Next;
  }
  // The block's result is added to the state rather than replacing it.
  FState[0] += A;
  FState[1] += B;
  FState[2] += C;
  FState[3] += D;
}

void TfrxMD5::Update(const void* Data, std::size_t Length) {
  const auto* Bytes = static_cast<const std::uint8_t*>(Data);
  // Bytes already waiting in FBuffer, taken before FLength grows.
  std::size_t Used = std::size_t(FLength % 64);
  FLength += Length;
  if (Used > 0) {
    const std::size_t Take = Length < 64 - Used ? Length : 64 - Used;
    std::memcpy(FBuffer + Used, Bytes, Take);
    Bytes += Take;
    Length -= Take;
    // For example, with Used 60 and Length 10, Take is 4: the block completes, and the 6 remaining
    // bytes go through the loop and the tail copy.
    if (Used + Take < 64) return;
    Transform(FBuffer);
  }
  for (; Length >= 64; Bytes += 64, Length -= 64) Transform(Bytes);
  // Fewer than 64 bytes remain; they wait for the next Update or Digest.
  std::memcpy(FBuffer, Bytes, Length);
}

QByteArray TfrxMD5::Digest() {
  // Taken before padding, which Update would add to FLength.
  const std::uint64_t Bits = FLength * 8;
  const std::uint8_t Pad[64] = {0x80};
  const std::size_t Used = std::size_t(FLength % 64);
  // The 0x80 marker and zeros fill up to 56 bytes of a block. Used 10 adds 46; Used 60 adds 60 to
  // reach 120, which is 56 of the next block.
  Update(Pad, Used < 56 ? 56 - Used : 120 - Used);
  std::uint8_t LengthBytes[8];
  for (int i = 0; i < 8; ++i) LengthBytes[i] = std::uint8_t(Bits >> (8 * i));
  // These 8 bytes complete the final block.
  Update(LengthBytes, 8);
  QByteArray Result(16, '\0');
  for (int i = 0; i < 16; ++i) Result[i] = char(FState[i / 4] >> (8 * (i % 4)));
  Reset();
  return Result;
}

QByteArray TfrxMD5::Hash(const QByteArray& Data) {
  TfrxMD5 MD5;
  MD5.Update(Data);
  return MD5.Digest();
}
