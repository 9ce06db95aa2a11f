#include "export/formats/image/gif_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include "platform/canvas_test_fonts.h"

namespace {

// The image Qt's GIF reader makes of our file.
QImage Decoded(const QByteArray& Gif) {
  QBuffer buffer;
  buffer.setData(Gif);
  QImageReader reader(&buffer, "gif");
  QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
  return image.convertToFormat(QImage::Format_RGB32);
}

// The blocks after the image descriptor: the code size, then sub-block
// lengths, each at most 254, ending with 0 and the trailer.
void ExpectFraming(const QByteArray& Gif, int Width, int Height) {
  ASSERT_GE(Gif.size(), 13 + 768 + 8 + 14 + 10);
  EXPECT_TRUE(Gif.startsWith("GIF89a"));
  EXPECT_EQ(uchar(Gif[6]) | uchar(Gif[7]) << 8, Width);
  EXPECT_EQ(uchar(Gif[8]) | uchar(Gif[9]) << 8, Height);
  EXPECT_EQ(uchar(Gif[10]), 231);
  const qsizetype extensions = 13 + 768;
  EXPECT_EQ(Gif.mid(extensions, 8), QByteArray("!\xF9\x04\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(Gif.mid(extensions + 8, 14), QByteArray("!\xFE\x0A"
                                                    "Folioforge\x00",
                                                    14));
  qsizetype at = extensions + 22;
  EXPECT_EQ(Gif[at], ',');
  at += 10;
  EXPECT_EQ(Gif[at++], 8);
  while (at < Gif.size() && Gif[at] != 0) {
    EXPECT_LE(uchar(Gif[at]), 254);
    at += uchar(Gif[at]) + 1;
  }
  EXPECT_EQ(at, Gif.size() - 2);
  EXPECT_EQ(Gif.back(), ';');
}

TEST(frxWriteGif, ReadsBackPixelForPixel) {
  EnsureFontDatabase();
  const struct {
    const char* Name;
    int Width, Height;
  } cases[] = {{"tiny", 3, 2}, {"stripes", 200, 120}, {"noise", 300, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Few colours, so that the reduction to 256 keeps them exactly; the
    // noise fills the code table many times over.
    QImage image(c.Width, c.Height, QImage::Format_RGB32);
    const QRgb palette[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QRandomGenerator random(7);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        image.setPixel(x, y, QLatin1String(c.Name) == "noise" ? palette[random.bounded(4)] : palette[(x / 7 + y) % 4]);
    const QByteArray gif = frxWriteGif(image);
    ExpectFraming(gif, c.Width, c.Height);
    EXPECT_EQ(Decoded(gif), image);
  }
}

TEST(frxGifLzw, StartsWithClearEndsWithEndAndClearsAFullTable) {
  // Reads the codes back with the widths the format prescribes.
  const auto codes = [](const QByteArray& Stream) {
    std::vector<int> out;
    int width = 9, next = 258, bits = 0, count = 0;
    bool first = true;
    for (char byte : Stream) {
      bits |= uchar(byte) << count;
      count += 8;
      while (count >= width) {
        const int code = bits & ((1 << width) - 1);
        bits >>= width;
        count -= width;
        out.push_back(code);
        if (code == 256) {
          width = 9, next = 258, first = true;
          continue;
        }
        if (code == 257) return out;
        // The decoder adds an entry for every code but the first after a clear.
        if (!first && ++next == (1 << width) && width < 12) ++width;
        first = false;
      }
    }
    return out;
  };
  EXPECT_EQ(codes(frxGifLzw(QByteArray())), (std::vector<int>{256, 257}));
  EXPECT_EQ(codes(frxGifLzw("ab")), (std::vector<int>{256, 'a', 'b', 257}));
  EXPECT_EQ(codes(frxGifLzw("aaaa")), (std::vector<int>{256, 'a', 258, 'a', 257}));
  // Random bytes assign a code for nearly every byte: the table fills and
  // a clear code follows once code 4095 was given out.
  QByteArray noise(20000, 0);
  QRandomGenerator random(3);
  for (char& c : noise) c = char(random.bounded(256));
  const std::vector<int> stream = codes(frxGifLzw(noise));
  EXPECT_EQ(stream.front(), 256);
  EXPECT_EQ(stream.back(), 257);
  EXPECT_GE(std::count(stream.begin(), stream.end(), 256), 3);
  // Read with the decoder's widths, every code names an entry that exists.
  int limit = 258;
  bool first = true;
  for (int code : stream) {
    if (code == 256) {
      limit = 258;
      first = true;
      continue;
    }
    if (code == 257) break;
    EXPECT_LE(code, limit) << "a code the decoder cannot know yet";
    if (!first) ++limit;
    first = false;
  }
}

}  // namespace
