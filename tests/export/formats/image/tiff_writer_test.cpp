#include "export/formats/image/tiff_writer.h"

#include <gtest/gtest.h>

#include "export/formats/image/tiff_reading.h"

namespace {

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
  const auto dirs = TiffDirectories(tiff);
  ASSERT_EQ(dirs.size(), 2u);

  // RGB: 15 entries, three 8-bit samples, photometric 2, one strip.
  const auto& rgb = dirs[0];
  EXPECT_EQ(rgb.size(), 15u);
  EXPECT_EQ(rgb.at(256).second, 5u);
  EXPECT_EQ(rgb.at(257).second, 3u);
  EXPECT_EQ(rgb.at(258).first, 3u);
  EXPECT_EQ(TiffRead(tiff, rgb.at(258).second, 2), 8u);
  EXPECT_EQ(rgb.at(262).second, 2u);
  EXPECT_EQ(rgb.at(279).second, 45u);
  const quint32 rows = rgb.at(273).second;
  EXPECT_EQ(tiff.mid(rows, 3), QByteArray("\x0A\x14\x1E", 3));
  EXPECT_EQ(tiff.mid(rows + 42, 3), QByteArray("\xC8\x64\x32", 3));
  EXPECT_EQ(TiffRead(tiff, rgb.at(282).second, 4), 3000u);
  EXPECT_EQ(TiffRead(tiff, rgb.at(282).second + 4, 4), 10u);
  EXPECT_EQ(rgb.at(305).first, 11u);
  EXPECT_EQ(tiff.mid(rgb.at(305).second, 11), QByteArray("Folioforge", 11));
  EXPECT_EQ(rgb.at(296).second, 2u);

  // One bit: 14 entries, photometric 1 (black is zero), rows of two bytes.
  const auto& bw = dirs[1];
  EXPECT_EQ(bw.size(), 14u);
  EXPECT_EQ(bw.at(258).second, 1u);
  EXPECT_EQ(bw.at(262).second, 1u);
  EXPECT_EQ(bw.count(284), 0u);
  EXPECT_EQ(bw.at(279).second, 4u);
  const quint32 bits = bw.at(273).second;
  EXPECT_EQ(tiff.mid(bits, 4), QByteArray("\x7F\xFF\xFF\xFF", 4));
  // The low 16 bits of a large resolution.
  TfrxTIFFWriter wide(7000);
  wide.Add(colour);
  EXPECT_EQ(TiffRead(wide.Data(), TiffDirectories(wide.Data())[0].at(282).second, 4), quint32(70000 & 0xFFFF));
}

}  // namespace
