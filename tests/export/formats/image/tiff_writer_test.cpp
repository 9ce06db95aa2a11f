#include "export/formats/image/tiff_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

// The rows of a strip stored with the directory's compression, as a reader
// unpacks them.
QByteArray UnpackedStrip(const QByteArray& Tiff, const TTiffDirectory& Dir) {
  const QByteArray strip = Tiff.mid(Dir.at(273).second, Dir.at(279).second);
  QByteArray rows;
  switch (Dir.at(259).second) {
    case 1:
      return strip;
    case 32773: {
      // Each row is packed on its own: no packet reaches past a row's end.
      const quint32 width = Dir.at(256).second;
      const qsizetype rowBytes = Dir.at(262).second == 2 ? width * 3 : (width + 7) / 8;
      for (qsizetype i = 0; i < strip.size();) {
        const int n = qint8(strip[i++]);
        const qsizetype before = rows.size();
        if (n >= 0) {
          rows += strip.mid(i, n + 1);
          i += n + 1;
        } else if (n != -128) {
          rows += QByteArray(1 - n, strip[i++]);
        }
        if (rows.size() > before) {
          EXPECT_EQ(before / rowBytes, (rows.size() - 1) / rowBytes) << "packet at " << i;
        }
      }
      return rows;
    }
    case 8: {
      uLongf size = 64 << 20;
      rows.resize(qsizetype(size));
      EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                           reinterpret_cast<const Bytef*>(strip.constData()), uLong(strip.size())),
                Z_OK);
      rows.truncate(qsizetype(size));
      return rows;
    }
  }
  ADD_FAILURE() << "compression " << Dir.at(259).second;
  return {};
}

TEST(TfrxTIFFWriter, CompressedStripsUnpackToTheSameRows) {
  // Rows with runs longer than PackBits' 128, literal stretches longer than
  // 128, pairs and runs of three that a row end cuts, in colour and in one
  // bit; a single pixel and an odd width.
  QImage colour(150, 4, QImage::Format_RGB32);
  colour.fill(Qt::white);
  for (int x = 0; x < 150; ++x) colour.setPixel(x, 1, qRgb(x * 37 % 256, x * 11 % 256, x));
  for (int x = 0; x < 150; x += 4) colour.setPixel(x, 2, qRgb(0, 0, 0));
  colour.setPixel(149, 3, qRgb(1, 1, 1));
  QImage mono = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  QImage dot(1, 1, QImage::Format_RGB32);
  dot.fill(qRgb(9, 8, 7));

  for (const QImage& image : {colour, mono, dot}) {
    TfrxTIFFWriter plain(96);
    plain.Add(image);
    const QByteArray expected = UnpackedStrip(plain.Data(), TiffDirectories(plain.Data())[0]);
    for (const auto& [compression, tag] : {std::pair{tcPackBits, 32773u}, std::pair{tcDeflate, 8u}}) {
      SCOPED_TRACE(testing::Message() << image.width() << "x" << image.depth() << " tag " << tag);
      TfrxTIFFWriter writer(96, compression);
      writer.Add(image);
      writer.Add(image);
      const auto dirs = TiffDirectories(writer.Data());
      ASSERT_EQ(dirs.size(), 2u);
      for (const TTiffDirectory& dir : dirs) {
        EXPECT_EQ(dir.at(259).second, tag);
        EXPECT_EQ(UnpackedStrip(writer.Data(), dir), expected);
      }
    }
  }
}

}  // namespace
