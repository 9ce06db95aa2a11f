#include "export/formats/image/gif_writer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kMaxCode = 4095;
constexpr int kMaxBlock = 254;

// Packs codes of varying width, least significant bit first.
class TBitPacker {
 public:
  void Put(int Code, int Width) {
    FBits |= uint32_t(Code) << FCount;
    FCount += Width;
    while (FCount >= 8) {
      FOut += char(FBits & 0xFF);
      FBits >>= 8;
      FCount -= 8;
    }
  }
  QByteArray Finish() {
    if (FCount > 0) FOut += char(FBits & 0xFF);
    return FOut;
  }

 private:
  QByteArray FOut;
  uint32_t FBits = 0;
  int FCount = 0;
};

void Put16(QByteArray& Out, int Value) {
  Out += char(Value & 0xFF);
  Out += char((Value >> 8) & 0xFF);
}

}  // namespace

QByteArray frxGifLzw(const QByteArray& Pixels) {
  TBitPacker out;
  // The table maps (prefix code, next byte) to a code through an open
  // hash of a prime size above the 4096 codes: emptying it for a restart
  // costs a few kilobytes, not a row per code.
  constexpr int kHashSize = 5003;
  std::vector<int32_t> keys(kHashSize, -1);
  std::vector<uint16_t> codes(kHashSize);
  const auto slot = [&](int32_t Key) {
    size_t at = size_t(Key) % kHashSize;
    while (keys[at] != -1 && keys[at] != Key) at = at + 1 == kHashSize ? 0 : at + 1;
    return at;
  };
  int width = 9, next = kFirstFree;
  const auto restart = [&] {
    std::fill(keys.begin(), keys.end(), -1);
    width = 9;
    next = kFirstFree;
  };
  out.Put(kClearCode, width);
  if (Pixels.isEmpty()) {
    out.Put(kEndCode, width);
    return out.Finish();
  }
  int prefix = static_cast<unsigned char>(Pixels[0]);
  for (qsizetype i = 1; i < Pixels.size(); ++i) {
    const auto c = static_cast<unsigned char>(Pixels[i]);
    const int32_t key = prefix << 8 | c;
    const size_t at = slot(key);
    if (keys[at] == key) {
      prefix = codes[at];
      continue;
    }
    out.Put(prefix, width);
    keys[at] = key;
    codes[at] = uint16_t(next++);
    // The width grows once a code of the current width has been written
    // after the table reached it: decoders add each entry one code late.
    if (next > (1 << width) && width < 12) ++width;
    if (next > kMaxCode) {
      // The table is full: a clear code, and the table starts again.
      out.Put(kClearCode, width);
      restart();
    }
    prefix = c;
  }
  out.Put(prefix, width);
  out.Put(kEndCode, width);
  return out.Finish();
}

QByteArray frxWriteGif(const QImage& Image) {
  QImage indexed = Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  QList<QRgb> colors = indexed.colorTable();
  colors.resize(256, qRgb(0, 0, 0));

  QByteArray out("GIF89a");
  Put16(out, indexed.width());
  Put16(out, indexed.height());
  out += char(231);  // global colour table of 256 entries, 8-bit colour resolution
  out += char(0);    // background colour index
  out += char(0);    // aspect ratio
  for (QRgb color : colors) {
    out += char(qRed(color));
    out += char(qGreen(color));
    out += char(qBlue(color));
  }
  out += QByteArray("!\xF9\x04\x00\x00\x00\x00\x00", 8);
  out += QByteArray("!\xFE\x0A", 3) + "Folioforge" + char(0);
  out += ',';
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, indexed.width());
  Put16(out, indexed.height());
  out += char(0);

  QByteArray pixels;
  pixels.reserve(qsizetype(indexed.width()) * indexed.height());
  for (int y = 0; y < indexed.height(); ++y)
    pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), indexed.width());
  const QByteArray codes = frxGifLzw(pixels);
  out += char(8);  // LZW minimum code size
  for (qsizetype at = 0; at < codes.size(); at += kMaxBlock) {
    const qsizetype length = std::min<qsizetype>(kMaxBlock, codes.size() - at);
    out += char(length);
    out += codes.mid(at, length);
  }
  out += char(0);
  out += ';';
  return out;
}
