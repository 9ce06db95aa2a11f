/*
 * Implements the RC4 stream cipher. The constructor runs the key schedule over the 256-byte state.
 * Each Crypt call advances the two indexes and XORs in the next key-stream bytes, so a message can
 * be split across calls.
 */
#include "platform/rc4.h"

#include <utility>

#include "platform/exception.h"

TfrxRC4::TfrxRC4(const QByteArray& Key) {
  // A key outside 1 to 256 bytes throws before the state is built.
  if (Key.isEmpty() || Key.size() > 256)
    throw Exception(QStringLiteral("RC4 key must be 1 to 256 bytes long, not %1").arg(Key.size()));
  for (int i = 0; i < 256; ++i) FBox[i] = std::uint8_t(i);
  std::uint8_t J = 0;
  for (int i = 0; i < 256; ++i) {
    J = std::uint8_t(J + FBox[i] + std::uint8_t(Key[i % Key.size()]));
    std::swap(FBox[i], FBox[J]);
  }
}

void TfrxRC4::Crypt(const void* Source, void* Target, std::size_t Length) {
  const auto* In = static_cast<const std::uint8_t*>(Source);
  auto* Out = static_cast<std::uint8_t*>(Target);
  for (std::size_t n = 0; n < Length; ++n) {
    FI = std::uint8_t(FI + 1);
    FJ = std::uint8_t(FJ + FBox[FI]);
    std::swap(FBox[FI], FBox[FJ]);
    Out[n] = In[n] ^ FBox[std::uint8_t(FBox[FI] + FBox[FJ])];
  }
}

QByteArray TfrxRC4::Crypt(const QByteArray& Data) {
  QByteArray Result(Data.size(), '\0');
  Crypt(Data.constData(), Result.data(), std::size_t(Data.size()));
  return Result;
}
