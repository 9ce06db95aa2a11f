/*
 * Parses the bytes TfrxTIFFWriter produces by walking its chain of image directories, then checks
 * the tags, pixel strips and resolution of an RGB image followed by a one-bit image. Read and
 * Directories give raw little-endian access, and the test looks each value up by its TIFF tag
 * number.
 */
#include "export/tiff_writer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

quint32 Read(const QByteArray& Data, qsizetype At, int Bytes) {
  quint32 value = 0;
  // Little-endian: the last byte is read first and shifted up, so the bytes 2A 00 with Bytes 2
  // give 0x002A.
  for (int i = Bytes - 1; i >= 0; --i) value = value << 8 | uchar(Data[At + i]);
  return value;
}

// The entries of each image directory: tag -> (count, value).
std::vector<std::map<int, std::pair<quint32, quint32>>> Directories(const QByteArray& Tiff) {
  std::vector<std::map<int, std::pair<quint32, quint32>>> directories;
  // Starts at the first directory offset in bytes 4 to 7 and stops at a zero next-offset or at one
  // pointing past the data.
  for (quint32 at = Read(Tiff, 4, 4); at != 0 && at + 2 <= quint32(Tiff.size());) {
    std::map<int, std::pair<quint32, quint32>> entries;
    const int count = int(Read(Tiff, at, 2));
    int previous = 0;
    for (int e = 0; e < count; ++e) {
      // Each entry is 12 bytes: tag, type, count, then a 4-byte value or offset.
      const qsizetype entry = at + 2 + 12 * e;
      const int tag = int(Read(Tiff, entry, 2));
      EXPECT_GT(tag, previous) << "tags ascend";
      previous = tag;
      const int type = int(Read(Tiff, entry + 2, 2));
      const quint32 n = Read(Tiff, entry + 4, 4);
      // A single SHORT (type 3) sits in the first two bytes of the value field; anything else
      // keeps all four bytes, which for larger data is an offset into the file.
      entries[tag] = {n, type == 3 && n == 1 ? Read(Tiff, entry + 8, 2) : Read(Tiff, entry + 8, 4)};
    }
    directories.push_back(entries);
    at = Read(Tiff, at + 2 + 12 * count, 4);
  }
  return directories;
}

TEST(TfrxTIFFWriter, RgbAndMonochromeImagesFollowEachOther) {
  QImage colour(5, 3, QImage::Format_RGB32);
  colour.fill(qRgb(10, 20, 30));
  colour.setPixel(4, 2, qRgb(200, 100, 50));
  QImage mono(10, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // index 1 is black here
  mono.fill(0);
  mono.setPixel(0, 0, 1);

  TfrxTIFFWriter writer(300);
  writer.Add(colour);
  writer.Add(mono);
  const QByteArray tiff = writer.Data();
  EXPECT_EQ(tiff.left(4), QByteArray("II\x2A\x00", 4));
  const auto dirs = Directories(tiff);
  ASSERT_EQ(dirs.size(), 2u);

  // RGB: 15 entries, three 8-bit samples, photometric 2, one strip.
  const auto& rgb = dirs[0];
  EXPECT_EQ(rgb.size(), 15u);
  EXPECT_EQ(rgb.at(256).second, 5u);
  EXPECT_EQ(rgb.at(257).second, 3u);
  EXPECT_EQ(rgb.at(258).first, 3u);
  EXPECT_EQ(Read(tiff, rgb.at(258).second, 2), 8u);
  EXPECT_EQ(rgb.at(262).second, 2u);
  // 5 × 3 pixels × 3 samples gives 45 strip bytes.
  EXPECT_EQ(rgb.at(279).second, 45u);
  const quint32 rows = rgb.at(273).second;
  EXPECT_EQ(tiff.mid(rows, 3), QByteArray("\x0A\x14\x1E", 3));
  // Pixel (4, 2) starts at (2 × 5 + 4) × 3 = 42 in the strip.
  EXPECT_EQ(tiff.mid(rows + 42, 3), QByteArray("\xC8\x64\x32", 3));
  // XResolution is the rational 3000/10, the 300 given to the writer.
  EXPECT_EQ(Read(tiff, rgb.at(282).second, 4), 3000u);
  EXPECT_EQ(Read(tiff, rgb.at(282).second + 4, 4), 10u);
  EXPECT_EQ(rgb.at(305).first, 11u);
  EXPECT_EQ(tiff.mid(rgb.at(305).second, 11), QByteArray("Folioforge", 11));
  EXPECT_EQ(rgb.at(296).second, 2u);

  // One bit: 14 entries, photometric 1 (black is zero), rows of two bytes.
  const auto& bw = dirs[1];
  EXPECT_EQ(bw.size(), 14u);
  EXPECT_EQ(bw.at(258).second, 1u);
  EXPECT_EQ(bw.at(262).second, 1u);
  EXPECT_EQ(bw.count(284), 0u);
  // 10 pixels pad to 2 bytes per row, over 2 rows.
  EXPECT_EQ(bw.at(279).second, 4u);
  const quint32 bits = bw.at(273).second;
  // With black as zero, only the first bit, pixel (0, 0), is clear; the white pixels and the six
  // padding bits of each row are set.
  EXPECT_EQ(tiff.mid(bits, 4), QByteArray("\x7F\xFF\xFF\xFF", 4));
  // The low 16 bits of a large resolution.
  TfrxTIFFWriter wide(7000);
  wide.Add(colour);
  // The numerator is ten times the resolution, so 7000 gives 70000, cut to its low 16 bits.
  EXPECT_EQ(Read(wide.Data(), Directories(wide.Data())[0].at(282).second, 4), quint32(70000 & 0xFFFF));
}

}  // namespace
