#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <map>
#include <vector>

// Reading back the little-endian TIFF files we write.

inline quint32 TiffRead(const QByteArray& Data, qsizetype At, int Bytes) {
  quint32 value = 0;
  for (int i = Bytes - 1; i >= 0; --i) value = value << 8 | uchar(Data[At + i]);
  return value;
}

// One image directory: tag -> (count, value or offset).
using TTiffDirectory = std::map<int, std::pair<quint32, quint32>>;

// The directories of a file in chain order; tags must ascend.
inline std::vector<TTiffDirectory> TiffDirectories(const QByteArray& Tiff) {
  std::vector<TTiffDirectory> directories;
  for (quint32 at = TiffRead(Tiff, 4, 4); at != 0 && at + 2 <= quint32(Tiff.size());) {
    TTiffDirectory entries;
    const int count = int(TiffRead(Tiff, at, 2));
    int previous = 0;
    for (int e = 0; e < count; ++e) {
      const qsizetype entry = at + 2 + 12 * e;
      const int tag = int(TiffRead(Tiff, entry, 2));
      EXPECT_GT(tag, previous) << "tags ascend";
      previous = tag;
      const int type = int(TiffRead(Tiff, entry + 2, 2));
      const quint32 n = TiffRead(Tiff, entry + 4, 4);
      entries[tag] = {n, type == 3 && n == 1 ? TiffRead(Tiff, entry + 8, 2) : TiffRead(Tiff, entry + 8, 4)};
    }
    directories.push_back(entries);
    at = TiffRead(Tiff, at + 2 + 12 * count, 4);
  }
  return directories;
}

// The pixels of an uncompressed RGB (8, 8, 8) or one-bit (zero is black)
// image of one strip.
inline QImage TiffImage(const QByteArray& Tiff, const TTiffDirectory& Dir) {
  const int width = int(Dir.at(256).second), height = int(Dir.at(257).second);
  const bool rgb = Dir.at(262).second == 2;
  const qsizetype rows = Dir.at(273).second;
  const int stride = rgb ? width * 3 : (width + 7) / 8;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const qsizetype at = rows + qsizetype(y) * stride;
      if (rgb) {
        image.setPixel(x, y, qRgb(uchar(Tiff[at + x * 3]), uchar(Tiff[at + x * 3 + 1]), uchar(Tiff[at + x * 3 + 2])));
      } else {
        const bool white = (uchar(Tiff[at + x / 8]) >> (7 - x % 8)) & 1;
        image.setPixel(x, y, white ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
      }
    }
  return image;
}
