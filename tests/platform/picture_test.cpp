/*
 * Tests TPicture and its TGraphic classes against data built in memory. Raster files come from
 * Qt's image writers, while metafiles, bitmaps of chosen depth, GIFs and multi-image icons are
 * assembled byte by byte by the helpers. Data reaches a graphic either through
 * TPicture::LoadFromStream, which picks the class from the leading bytes via GraphicClassOf, or
 * through GraphicOf, which names the class directly. The tests then check the class, the size,
 * decoded pixels, bytes saved back, the data-record layout, rejection of damaged input, the shared
 * decoded-image budget and what Draw sends to a logging canvas.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

#include "platform/emf_log_canvas.h"
#include "platform/exception.h"
#include "test_printers.h"

namespace {

// A small image with a different colour in every pixel, so that decoding
// errors show.
QImage SampleImage(int Width, int Height) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Image.setPixel(X, Y, qRgb(30 * X, 40 * Y, 200 - 10 * X));
  return Image;
}

// A failed save is recorded as a test failure, but the bytes written so far are still returned.
QByteArray Encode(const QImage& Image, const char* Format) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&Buffer, Format)) << Format;
  return Bytes;
}

// Writes into an existing array, so the caller must have sized it to hold Offset plus 4 (or 2)
// bytes.
void PutInt32(QByteArray& Bytes, qsizetype Offset, qint32 Value) { qToLittleEndian(Value, Bytes.data() + Offset); }
void PutInt16(QByteArray& Bytes, qsizetype Offset, qint16 Value) { qToLittleEndian(Value, Bytes.data() + Offset); }

// An enhanced metafile of a header record and an end record, with the given
// frame rectangle (0.01 mm) and bounds (device pixels, inclusive).
QByteArray Emf(QRect Frame, QRect Bounds) {
  // 108 bytes of header followed by the 20-byte end record: bounds go at 8..20, the frame at
  // 24..36, the total size at 48, and the record count at 52.
  QByteArray Bytes(108 + 20, '\0');
  PutInt32(Bytes, 0, 1);  // EMR_HEADER
  PutInt32(Bytes, 4, 108);
  PutInt32(Bytes, 8, Bounds.left());
  PutInt32(Bytes, 12, Bounds.top());
  PutInt32(Bytes, 16, Bounds.right());
  PutInt32(Bytes, 20, Bounds.bottom());
  PutInt32(Bytes, 24, Frame.left());
  PutInt32(Bytes, 28, Frame.top());
  PutInt32(Bytes, 32, Frame.right());
  PutInt32(Bytes, 36, Frame.bottom());
  PutInt32(Bytes, 40, 0x464D4520);
  PutInt32(Bytes, 44, 0x10000);
  // The size field must cover the whole buffer, here 128 bytes.
  PutInt32(Bytes, 48, static_cast<qint32>(Bytes.size()));
  PutInt32(Bytes, 52, 2);  // records
  PutInt32(Bytes, 56, 1);  // handles
  PutInt32(Bytes, 72, 1920);
  PutInt32(Bytes, 76, 1080);
  PutInt32(Bytes, 80, 508);
  PutInt32(Bytes, 84, 286);
  // The end record's 20-byte size is written both at 112 and, as its last field, at 124.
  PutInt32(Bytes, 108, 14);  // EMR_EOF
  PutInt32(Bytes, 112, 20);
  PutInt32(Bytes, 120, 16);
  PutInt32(Bytes, 124, 20);
  return Bytes;
}

// A placeable metafile header with the given box, followed by a minimal
// Windows metafile (header and end record).
QByteArray PlaceableWmf(QRect Box, int UnitsPerInch) {
  // 22 bytes of placeable header, an 18-byte metafile header and a 6-byte end record make 46
  // bytes, which is the 23 words written at offset 28.
  QByteArray Bytes(22 + 18 + 6, '\0');
  qToLittleEndian<quint32>(0x9AC6CDD7, Bytes.data());
  PutInt16(Bytes, 6, static_cast<qint16>(Box.left()));
  PutInt16(Bytes, 8, static_cast<qint16>(Box.top()));
  // The box is stored as left, top, right, bottom; QRect(10, 20, 1440, 720) is written as 10, 20,
  // 1450, 740.
  PutInt16(Bytes, 10, static_cast<qint16>(Box.left() + Box.width()));
  PutInt16(Bytes, 12, static_cast<qint16>(Box.top() + Box.height()));
  PutInt16(Bytes, 14, static_cast<qint16>(UnitsPerInch));
  PutInt16(Bytes, 22, 1);  // memory metafile
  PutInt16(Bytes, 24, 9);  // header words
  PutInt16(Bytes, 26, 0x300);
  PutInt32(Bytes, 28, 23);  // file size in words
  PutInt32(Bytes, 40, 3);   // end record: size 3 words, function 0
  return Bytes;
}

// A 1 x 1 GIF (Qt writes no GIF files).
QByteArray Gif() {
  static const unsigned char Bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  // sizeof gives the array length, so the returned array is exactly the listed bytes.
  return QByteArray(reinterpret_cast<const char*>(Bytes), sizeof Bytes);
}

// Bytes of one picture file, with the graphic class and pixel size that loading it must produce.
struct TSample {
  const char* Name;
  QByteArray Bytes;
  QString ClassName;
  int Width, Height;
};

std::vector<TSample> Samples() {
  // The emf sample expects 100 × 50, taken from its frame (26.46 mm / 25.4 × 96 ≈ 100.006), not
  // from its 10 × 10 bounds; the placeable one expects 96 × 48.
  const QImage Image = SampleImage(7, 5);
  return {
      {"bmp", Encode(Image, "bmp"), "TBitmap", 7, 5},
      {"png", Encode(Image, "png"), "TPngImage", 7, 5},
      {"jpeg", Encode(Image, "jpeg"), "TJPEGImage", 7, 5},
      {"ico", Encode(Image, "ico"), "TIcon", 7, 5},
      // 2646 x 1323 hundredths of a millimetre are 100.006 x 50.003 pixels.
      {"emf", Emf(QRect(QPoint(0, 0), QPoint(2646, 1323)), QRect(0, 0, 10, 10)), "TMetafile", 100, 50},
      // 1440 x 720 units at 1440 per inch: one by half an inch.
      {"placeable wmf", PlaceableWmf(QRect(10, 20, 1440, 720), 1440), "TMetafile", 96, 48},
  };
}

// The buffer owns no copy; it writes straight into Bytes, which is returned once SaveToStream is
// done.
QByteArray SaveToBytes(const TPicture& Picture) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Picture.SaveToStream(Buffer);
  return Bytes;
}

// setData must come before open; reading starts at position 0.
void LoadFromBytes(TPicture& Picture, const QByteArray& Bytes) {
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  Picture.LoadFromStream(Buffer);
}

// Names the class directly instead of detecting it from the signature, so a class can be given
// data of another format; the result is dereferenced, so ClassName must be a known class.
std::unique_ptr<TGraphic> GraphicOf(const char* ClassName, const QByteArray& Bytes) {
  auto Graphic = TPicture::CreateGraphic(QString::fromLatin1(ClassName));
  Graphic->LoadFromData(Bytes);
  return Graphic;
}

}  // namespace

TEST(PictureTest, LoadFromStreamTellsTheFormatAndSizeAndSavesTheSameBytes) {
  for (const TSample& Sample : Samples()) {
    SCOPED_TRACE(Sample.Name);
    // Preceded by bytes that are not part of the picture: reading starts at
    // the stream's position.
    QBuffer Buffer;
    // "junk" is 4 bytes, so seeking to 4 puts the stream at the picture's first byte.
    Buffer.setData("junk" + Sample.Bytes);
    Buffer.open(QIODevice::ReadOnly);
    Buffer.seek(4);
    TPicture Picture;
    Picture.LoadFromStream(Buffer);
    ASSERT_TRUE(Picture.HasGraphic());
    EXPECT_EQ(Picture.Graphic()->ClassName(), Sample.ClassName);
    EXPECT_EQ(Picture.Width(), Sample.Width);
    EXPECT_EQ(Picture.Height(), Sample.Height);
    EXPECT_FALSE(Picture.Graphic()->Empty());
    EXPECT_TRUE(Buffer.atEnd());
    EXPECT_EQ(SaveToBytes(Picture), Sample.Bytes);
  }
}

// A BMP file with a BITMAPINFOHEADER, BI_RGB, rows padded to 4 bytes;
// Rows[y] holds row y from the top, already packed at BitCount bits per
// pixel. Stored top-down (negative height) when asked.
QByteArray Bmp(int Width, int BitCount, const std::vector<QRgb>& Palette, const std::vector<QByteArray>& Rows,
               bool TopDown) {
  const int Height = static_cast<int>(Rows.size());
  // Rows are padded to whole 32-bit words: 3 pixels at 1 bit give (3 + 31) / 32 × 4 = 4 bytes, and
  // at 24 bits give (72 + 31) / 32 × 4 = 12 bytes, three of them padding.
  const int Stride = (Width * BitCount + 31) / 32 * 4;
  // The 14-byte file header, the 40-byte info header, then 4 bytes per palette entry.
  const int PixelOffset = 14 + 40 + 4 * static_cast<int>(Palette.size());
  QByteArray Bytes(PixelOffset, '\0');
  Bytes[0] = 'B';
  Bytes[1] = 'M';
  PutInt32(Bytes, 2, PixelOffset + Stride * Height);
  PutInt32(Bytes, 10, PixelOffset);
  PutInt32(Bytes, 14, 40);
  PutInt32(Bytes, 18, Width);
  PutInt32(Bytes, 22, TopDown ? -Height : Height);
  PutInt16(Bytes, 26, 1);
  PutInt16(Bytes, 28, static_cast<qint16>(BitCount));
  // The palette count is 0 for the 16-, 24- and 32-bit cases, which have no palette.
  PutInt32(Bytes, 46, static_cast<qint32>(Palette.size()));
  for (std::size_t I = 0; I < Palette.size(); ++I)
    PutInt32(Bytes, 54 + 4 * static_cast<qsizetype>(I), static_cast<qint32>(Palette[I] & 0xFFFFFF));
  for (int Row = 0; Row < Height; ++Row) {
    // A bottom-up file stores its last row first, so file row 0 takes Rows[Height - 1].
    QByteArray Line = Rows[TopDown ? Row : Height - 1 - Row];
    // Pads each row with zeros up to Stride.
    Line.resize(Stride, '\0');
    Bytes += Line;
  }
  return Bytes;
}

// A GIF of at most four colours. Every pixel code follows a clear code, so
// the LZW code width stays at 3 bits and no table is needed to write it.
QByteArray Gif(int Width, int Height, const std::vector<QRgb>& Palette, const std::vector<std::vector<int>>& Frames) {
  QByteArray Bytes("GIF89a");
  // Appends a 16-bit little-endian value.
  auto Word = [&](int Value) {
    Bytes.append(static_cast<char>(Value & 0xFF));
    Bytes.append(static_cast<char>(Value >> 8));
  };
  Word(Width);
  Word(Height);
  Bytes.append("\xF1\x00\x00", 3);  // global table of 4 entries
  for (int I = 0; I < 4; ++I) {
    // Table entries without a palette colour are black.
    const QRgb C = I < int(Palette.size()) ? Palette[I] : 0;
    Bytes.append(char(qRed(C))).append(char(qGreen(C))).append(char(qBlue(C)));
  }
  for (const std::vector<int>& Pixels : Frames) {
    Bytes.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 0.1 s, no transparency
    Bytes.append('\x2C');
    Word(0);
    Word(0);
    Word(Width);
    Word(Height);
    Bytes.append('\0');
    // With a minimum code size of 2, the clear code is 4, the end code is 5 and codes start 3 bits
    // wide.
    Bytes.append('\x02');  // minimum code size
    std::vector<int> Codes;
    // Pixels {1, 2, 3, 0} become the codes 4, 1, 4, 2, 4, 3, 4, 0, 5.
    for (int P : Pixels) Codes.insert(Codes.end(), {4, P});
    Codes.push_back(5);
    QByteArray Packed;
    int Bits = 0, Count = 0;
    for (int Code : Codes) {
      // Codes are packed least significant bit first: 4 then 1 give Bits = 4 | 1 << 3 = 12 (6
      // bits); the next 4 makes Bits 268 with 9 bits, which emits 0x0C and keeps 1 bit.
      Bits |= Code << Count;
      Count += 3;
      while (Count >= 8) {
        Packed.append(static_cast<char>(Bits & 0xFF));
        Bits >>= 8;
        Count -= 8;
      }
    }
    // Leftover bits form a final partial byte.
    if (Count > 0) Packed.append(static_cast<char>(Bits));
    for (qsizetype At = 0; At < Packed.size(); At += 255) {
      const QByteArray Block = Packed.mid(At, 255);
      Bytes.append(static_cast<char>(Block.size())).append(Block);
    }
    Bytes.append('\0');
  }
  // 0x3B is the GIF trailer byte that ends the file.
  return Bytes.append('\x3B');
}

// An icon file of the images of the given single-image icon files, in order.
QByteArray IconOf(const std::vector<QByteArray>& Icons) {
  // For two icons the directory is 6 + 2 × 16 = 38 bytes, so the first image starts at 38 and the
  // second at 38 plus the first image's size.
  const int Count = static_cast<int>(Icons.size());
  QByteArray Directory(6, '\0'), Images;
  PutInt16(Directory, 2, 1);
  PutInt16(Directory, 4, static_cast<qint16>(Count));
  for (const QByteArray& Icon : Icons) {
    // The 16-byte directory entry that follows the input icon's 6-byte header; each input is taken
    // to hold one image.
    QByteArray Entry = Icon.mid(6, 16);
    // Byte 12 of the entry is its image offset, rewritten to point past the new directory and the
    // images already appended.
    PutInt32(Entry, 12, 6 + 16 * Count + static_cast<qint32>(Images.size()));
    Directory += Entry;
    // Byte 18 of the input file is its entry's image offset (6 + 12), so this copies the input's
    // image data.
    Images += Icon.mid(qFromLittleEndian<qint32>(Icon.constData() + 18));
  }
  return Directory + Images;
}

TEST(PictureTest, RasterGraphicsDecodeToTheirImage) {
  const QImage Image = SampleImage(7, 5);
  // JPEG is lossy, so exact pixels are compared only for these formats; JPEG has its own test.
  for (const char* Format : {"bmp", "png", "ico"}) {
    SCOPED_TRACE(Format);
    TPicture Picture;
    LoadFromBytes(Picture, Encode(Image, Format));
    ASSERT_TRUE(Picture.HasGraphic());
    const QImage Decoded = Picture.Graphic()->Image();
    ASSERT_EQ(Decoded.size(), Image.size());
    EXPECT_EQ(Decoded.pixel(6, 4), Image.pixel(6, 4));
    EXPECT_EQ(Decoded.pixel(3, 1), Image.pixel(3, 1));
  }
  TPicture Metafile;
  // A metafile yields no raster image.
  LoadFromBytes(Metafile, Emf(QRect(0, 0, 2540, 2540), QRect()));
  EXPECT_TRUE(Metafile.Graphic()->Image().isNull());
}

TEST(PictureTest, JpegDecodesThroughTheJpegLibrary) {
  // Two flat halves, so that compression keeps the colours close.
  QImage Image(32, 16, QImage::Format_RGB32);
  Image.fill(qRgb(200, 30, 40));
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 16; X < 32; ++X) Image.setPixel(X, Y, qRgb(20, 60, 220));
  // The grey source is compared with its own pixels, so both colour and greyscale JPEGs are
  // checked.
  QImage Grey = Image.convertToFormat(QImage::Format_Grayscale8);
  for (const QImage& Source : {Image, Grey}) {
    auto Jpeg = GraphicOf("TJPEGImage", Encode(Source, "jpeg"));
    EXPECT_EQ(Jpeg->Width(), 32);
    EXPECT_EQ(Jpeg->Height(), 16);
    const QImage Decoded = Jpeg->Image();
    ASSERT_EQ(Decoded.size(), QSize(32, 16));
    for (QPoint At : {QPoint(4, 8), QPoint(27, 3)}) {
      const QRgb Want = Source.pixel(At), Got = Decoded.pixel(At);
      // Per-channel tolerance of 6 absorbs JPEG compression error on flat areas.
      EXPECT_NEAR(qRed(Got), qRed(Want), 6) << At.x();
      EXPECT_NEAR(qGreen(Got), qGreen(Want), 6) << At.x();
      EXPECT_NEAR(qBlue(Got), qBlue(Want), 6) << At.x();
    }
  }
}

TEST(PictureTest, BitmapsOfEveryDepthDecodeBottomUpAndTopDown) {
  const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), White = qRgb(255, 255, 255);
  // Each bitmap is 3 x 2: top row red, green, blue; bottom row white, red, red.
  const struct {
    const char* Name;
    int BitCount;
    std::vector<QRgb> Palette;
    std::vector<QByteArray> Rows;
  } Cases[] = {
      {"1 bit", 1, {Red, White}, {QByteArray("\x00", 1), QByteArray("\x9F", 1)}},
      {"4 bits", 4, {Red, Green, Blue, White}, {QByteArray("\x01\x20", 2), QByteArray("\x30\x00", 2)}},
      {"8 bits", 8, {Red, Green, Blue, White}, {QByteArray("\x00\x01\x02", 3), QByteArray("\x03\x00\x00", 3)}},
      {"16 bits (5-5-5)",
       16,
       {},
       {QByteArray("\x00\x7C\xE0\x03\x1F\x00", 6), QByteArray("\xFF\x7F\x00\x7C\x00\x7C", 6)}},
      {"24 bits",
       24,
       {},
       {QByteArray("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00", 9), QByteArray("\xFF\xFF\xFF\x00\x00\xFF\x00\x00\xFF", 9)}},
      {"32 bits",
       32,
       {},
       {QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12),
        QByteArray("\xFF\xFF\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00", 12)}},
  };
  for (const auto& Case : Cases) {
    for (bool TopDown : {false, true}) {
      SCOPED_TRACE(std::string(Case.Name) + (TopDown ? ", top-down" : ", bottom-up"));
      const QByteArray Bytes = Bmp(3, Case.BitCount, Case.Palette, Case.Rows, TopDown);
      auto Bitmap = GraphicOf("TBitmap", Bytes);
      const QImage Decoded = Bitmap->Image();
      ASSERT_EQ(Decoded.size(), QSize(3, 2));
      const QRgb Want[2][3] = {{Red, Green, Blue}, {White, Red, Red}};
      // The 1-bit case has only red and white; 16 bits keep 5 bits a channel.
      const QRgb Mask = Case.BitCount == 16 ? 0xF8F8F8 : 0xFFFFFF;
      for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X) {
          // The 1-bit palette has only red and white, so the top row's green and blue were written
          // as index 0 and must decode as red.
          const QRgb Expected = Case.BitCount == 1 && Want[Y][X] != White ? Red : Want[Y][X];
          EXPECT_EQ(Decoded.pixel(X, Y) & Mask, Expected & Mask) << X << "," << Y;
        }
    }
  }
}

TEST(PictureTest, GifGivesItsFirstFrameAndIconItsLargestImage) {
  const QRgb Black = qRgb(0, 0, 0), Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255);
  // Two frames with pixels in row order; the first, {1, 2, 3, 0}, must decode to red, green, blue
  // and black, and the second frame must be ignored.
  auto Animation = GraphicOf("TGIFImage", Gif(2, 2, {Black, Red, Green, Blue}, {{1, 2, 3, 0}, {3, 3, 3, 3}}));
  EXPECT_EQ(Animation->Width(), 2);
  const QImage Frame = Animation->Image();
  ASSERT_EQ(Frame.size(), QSize(2, 2));
  EXPECT_EQ(Frame.pixel(0, 0), Red);
  EXPECT_EQ(Frame.pixel(1, 0), Green);
  EXPECT_EQ(Frame.pixel(0, 1), Blue);
  EXPECT_EQ(Frame.pixel(1, 1), Black);

  QImage Small(4, 4, QImage::Format_ARGB32), Large(9, 6, QImage::Format_ARGB32);
  Small.fill(Red);
  Large.fill(Blue);
  Large.setPixel(8, 5, Green);
  QByteArray LargePng = Encode(Large, "png");
  // The same large image stored as a PNG file inside the icon.
  QByteArray PngIcon = Encode(Large, "ico").left(22);
  PutInt32(PngIcon, 6 + 8, static_cast<qint32>(LargePng.size()));
  PngIcon += LargePng;
  for (const QByteArray& LargeIcon : {Encode(Large, "ico"), PngIcon}) {
    SCOPED_TRACE(LargeIcon.contains("PNG") ? "PNG image" : "bitmap image");
    auto Icon = GraphicOf("TIcon", IconOf({Encode(Small, "ico"), LargeIcon}));
    // Width comes from the 4 × 4 first image, while Image() decodes the 9 × 6 largest one.
    EXPECT_EQ(Icon->Width(), 4);  // the first image gives the size
    const QImage Decoded = Icon->Image();
    ASSERT_EQ(Decoded.size(), QSize(9, 6));
    EXPECT_EQ(Decoded.pixel(0, 0), Blue);
    EXPECT_EQ(Decoded.pixel(8, 5), Green);
  }
}

TEST(PictureTest, DamagedOrOversizedImagesDecodeToNothing) {
  const QImage Image = SampleImage(40, 30);
  const QByteArray Bmp24 = Encode(Image, "bmp"), Png = Encode(Image, "png"), Jpeg = Encode(Image, "jpeg");
  const QByteArray Ico = Encode(Image, "ico");
  const QByteArray Gif4 = Gif(2, 2, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {{1, 0, 0, 1}});
  // Headers that claim more pixels than a picture may have (50000 x 50000)
  // over the same small data.
  QByteArray HugeBmp = Bmp24;
  // The BMP info header's width is at 18 and its height at 22.
  PutInt32(HugeBmp, 18, 50000);
  PutInt32(HugeBmp, 22, 50000);
  QByteArray HugePng = Png;
  // The PNG header chunk's big-endian width and height start at 16 and 20, after the 8-byte
  // signature and the chunk's length and type.
  qToBigEndian<quint32>(50000, HugePng.data() + 16);
  qToBigEndian<quint32>(50000, HugePng.data() + 20);
  QByteArray HugeJpeg = Jpeg;
  // Finds the baseline start-of-frame marker; its big-endian height is at +5 and its width at +7.
  const qsizetype Sof = HugeJpeg.indexOf("\xFF\xC0");
  ASSERT_GT(Sof, 0);
  qToBigEndian<quint16>(50000, HugeJpeg.data() + Sof + 5);
  qToBigEndian<quint16>(50000, HugeJpeg.data() + Sof + 7);
  QByteArray HugeGif = Gif4;
  // -15536 as a 16-bit value is 65536 - 15536 = 50000 read unsigned.
  PutInt16(HugeGif, 6, -15536);  // 50000
  PutInt16(HugeGif, 8, -15536);
  // A small frame placed 50000 pixels right and down of a small screen: the
  // reader would make the image reach it.
  QByteArray FarGif = Gif4;
  // The search starts at 13, past the signature and screen descriptor; Gif4's colour table and
  // control extension hold no comma byte, so the first match is the image descriptor, whose left
  // and top follow it.
  const qsizetype Descriptor = FarGif.indexOf(',', 13);
  ASSERT_GT(Descriptor, 0);
  PutInt16(FarGif, Descriptor + 1, -15536);
  PutInt16(FarGif, Descriptor + 3, -15536);
  const struct {
    const char* Name;
    const char* ClassName;
    QByteArray Bytes;
  } Cases[] = {
      {"bitmap cut in its rows", "TBitmap", Bmp24.left(Bmp24.size() * 2 / 3)},
      {"bitmap of huge size", "TBitmap", HugeBmp},
      {"PNG cut in its data", "TPngImage", Png.left(Png.size() * 2 / 3)},
      {"PNG of huge size", "TPngImage", HugePng},
      {"JPEG cut in its data", "TJPEGImage", Jpeg.left(Jpeg.size() * 2 / 3)},
      {"JPEG cut after the header", "TJPEGImage", Jpeg.left(Sof + 20)},
      {"JPEG of huge size", "TJPEGImage", HugeJpeg},
      {"icon cut in its image", "TIcon", Ico.left(Ico.size() / 2)},
      {"GIF cut in its frame", "TGIFImage", Gif4.left(Gif4.size() - 6)},
      {"GIF of huge size", "TGIFImage", HugeGif},
      {"GIF of a frame far off its screen", "TGIFImage", FarGif},
      {"GIF without its signature", "TGIFImage", "GIF00a" + Gif4.mid(6)},
      {"GIF of stray image descriptors", "TGIFImage", Gif4.left(13 + 12) + QByteArray(300, ',')},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Graphic = GraphicOf(Case.ClassName, Case.Bytes);
    // Any exception from these cases would also fail the test, so damaged input must decode to a
    // null image without throwing.
    EXPECT_TRUE(Graphic->Image().isNull());
  }
}

// Pictures decoded one after the other stay within the shared budget: the
// least recently used images go first and decode again, unchanged, when asked
// for; the image just decoded stays even when it alone is over the budget.
TEST(PictureTest, DecodedImagesStayWithinTheSharedBudget) {
  // The budget is shared by every graphic, so it is restored at the end.
  const qint64 SavedBudget = TGraphic::DecodedImageBudget();
  // 100 × 100 pixels × 4 bytes = 40,000 bytes.
  const QImage Image = SampleImage(100, 100);  // 40,000 bytes decoded
  const QByteArray Png = Encode(Image, "png");
  std::vector<std::unique_ptr<TGraphic>> Graphics;
  for (int I = 0; I < 5; ++I) Graphics.push_back(GraphicOf("TPngImage", Png));
  // Loading decodes nothing; images are decoded only when Image() is called.
  ASSERT_EQ(TGraphic::DecodedImageBytes(), 0);  // no graphic of another test is alive

  // 100,000 bytes hold two 40,000-byte images but not three.
  TGraphic::SetDecodedImageBudget(100000);  // room for two
  for (const auto& Graphic : Graphics) EXPECT_EQ(Graphic->Image().pixel(99, 99), Image.pixel(99, 99));
  // After five decodes only the last two, graphics 3 and 4, are held.
  EXPECT_EQ(TGraphic::DecodedImageBytes(), 80000);
  // The first is decoded again: the least recently used of the two held goes.
  EXPECT_EQ(Graphics[0]->Image().pixel(10, 20), Image.pixel(10, 20));
  EXPECT_EQ(TGraphic::DecodedImageBytes(), 80000);
  Graphics[4]->Image();  // used last: kept when the budget shrinks
  // With a budget of 0 everything but the most recently used image, graphic 4, is dropped.
  TGraphic::SetDecodedImageBudget(0);
  EXPECT_EQ(TGraphic::DecodedImageBytes(), 40000);
  Graphics.pop_back();  // a destroyed graphic gives its image back
  EXPECT_EQ(TGraphic::DecodedImageBytes(), 0);
  // Over the budget on its own, and still drawn.
  EXPECT_EQ(Graphics[1]->Image().size(), Image.size());
  EXPECT_EQ(TGraphic::DecodedImageBytes(), 40000);
  TGraphic::SetDecodedImageBudget(SavedBudget);
}

TEST(PictureTest, GraphicClassOfNeedsTheWholeSignature) {
  // Builds a header from the listed bytes and pads it with zeros to PadTo.
  auto Bytes = [](std::initializer_list<int> List, int PadTo = 0) {
    QByteArray Out;
    for (int B : List) Out.append(static_cast<char>(B));
    while (Out.size() < PadTo) Out.append('\0');
    return Out;
  };
  QByteArray Emf100 = Emf(QRect(0, 0, 100, 100), QRect()).left(100);
  const struct {
    const char* Name;
    QByteArray Head;
    QString ClassName;
  } Cases[] = {
      {"BM, 14 bytes", Bytes({'B', 'M'}, 14), "TBitmap"},
      {"BM, 13 bytes", Bytes({'B', 'M'}, 13), ""},
      {"FF D8", Bytes({0xFF, 0xD8}), "TJPEGImage"},
      {"FF alone", Bytes({0xFF}), ""},
      {"PNG signature", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "TPngImage"},
      {"PNG signature cut", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}), ""},
      {"placeable, 22 bytes", Bytes({0xD7, 0xCD, 0xC6, 0x9A}, 22), "TMetafile"},
      {"placeable, 21 bytes", Bytes({0xD7, 0xCD, 0xC6, 0x9A}, 21), ""},
      {"EMF, 100 bytes", Emf100, "TMetafile"},
      {"EMF, 99 bytes", Emf100.left(99), ""},
      {"icon", Bytes({0, 0, 1, 0, 1, 0}), "TIcon"},
      {"cursor", Bytes({0, 0, 2, 0, 1, 0}), ""},
      {"icon, 5 bytes", Bytes({0, 0, 1, 0, 1}), ""},
      {"GIF", Gif(), ""},
      {"nothing", QByteArray(), ""},
  };
  // Each format needs a minimum length: 14 bytes for BM, 22 for a placeable metafile, 100 for an
  // EMF and 6 for an icon. A cursor type and a GIF give no class, and neither does an empty
  // header.
  for (const auto& Case : Cases) EXPECT_EQ(TPicture::GraphicClassOf(Case.Head), Case.ClassName) << Case.Name;
}

TEST(PictureTest, DataOfNoKnownFormatOrWithABadHeaderLeavesThePictureEmpty) {
  const QByteArray Png = Encode(SampleImage(3, 3), "png");
  const struct {
    const char* Name;
    QByteArray Bytes;
  } Cases[] = {
      {"text", "hello, world"},
      {"one byte", "B"},
      {"nothing", ""},
      {"BM and noise", "BM" + QByteArray(40, '\x7F')},
      {"PNG signature only", Png.left(8)},
      {"metafile signature, no frame or bounds", Emf(QRect(), QRect(0, 0, -5, -5))},
      {"placeable metafile of 0 units per inch", PlaceableWmf(QRect(0, 0, 100, 100), 0)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPicture Picture;
    // The picture starts with a graphic, so the test shows that a failed load clears it.
    LoadFromBytes(Picture, Png);
    ASSERT_TRUE(Picture.HasGraphic());
    QBuffer Buffer;
    Buffer.setData("xx" + Case.Bytes);
    Buffer.open(QIODevice::ReadOnly);
    Buffer.seek(2);
    EXPECT_NO_THROW(Picture.LoadFromStream(Buffer));
    EXPECT_FALSE(Picture.HasGraphic());
    EXPECT_EQ(Picture.Width(), 0);
    // A failed load puts the stream back at the position it started from.
    EXPECT_EQ(Buffer.pos(), 2);
    EXPECT_TRUE(SaveToBytes(Picture).isEmpty());
  }
}

TEST(PictureTest, DataRecordHasTheLayoutOfEachGraphicClass) {
  const QImage Image = SampleImage(4, 6);
  const QByteArray Bmp = Encode(Image, "bmp"), Jpeg = Encode(Image, "jpeg"), Png = Encode(Image, "png");
  const QByteArray Ico = Encode(Image, "ico"), Gif89 = Gif();
  const QByteArray Metafile = Emf(QRect(0, 0, 1000, 500), QRect());
  auto Count = [](qint32 Value) {
    QByteArray Out(4, '\0');
    qToLittleEndian(Value, Out.data());
    return Out;
  };
  const struct {
    const char* ClassName;
    QByteArray Bytes;
    QByteArray GraphicData;  // what follows the class name in the record
  } Cases[] = {
      {"TBitmap", Bmp, Count(qint32(Bmp.size())) + Bmp},
      {"TJPEGImage", Jpeg, Count(qint32(Jpeg.size())) + Jpeg},
      {"TMetafile", Metafile, Count(qint32(Metafile.size() + 4)) + Metafile},
      {"TPngImage", Png, Png},
      {"TIcon", Ico, Ico},
      {"TGIFImage", Gif89, Gif89},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.ClassName);
    TPicture Picture;
    Picture.SetGraphic(GraphicOf(Case.ClassName, Case.Bytes));
    const QByteArray Name(Case.ClassName);
    const QByteArray Value = Picture.DataRecordValue();
    // A record is one length byte, the class name, then the graphic data: bitmaps and JPEGs prefix
    // a 4-byte little-endian length of the data, metafiles a length that counts its own 4 bytes
    // (128 + 4 = 132 here), and PNG, icon and GIF data follow raw.
    EXPECT_EQ(Value, char(Name.size()) + Name + Case.GraphicData);

    TPicture Copy;
    Copy.ReadDataRecordValue(Value);
    ASSERT_TRUE(Copy.HasGraphic());
    EXPECT_EQ(Copy.Graphic()->ClassName(), Case.ClassName);
    EXPECT_EQ(Copy.Graphic()->Data(), Case.Bytes);
    EXPECT_EQ(Copy.Width(), Picture.Width());
    EXPECT_GT(Copy.Width(), 0);
  }
  EXPECT_TRUE(TPicture().DataRecordValue().isEmpty());
}

TEST(PictureTest, DamagedDataRecordsLeaveThePictureEmpty) {
  const QByteArray Bmp = Encode(SampleImage(2, 2), "bmp");
  const QByteArray Png = Encode(SampleImage(2, 2), "png");
  // A Count of INT64_MIN leaves the 4-byte count out of the record.
  auto Record = [](const QByteArray& Name, qint64 Count, const QByteArray& Data) {
    QByteArray Out = char(Name.size()) + Name;
    if (Count != INT64_MIN) {
      QByteArray C(4, '\0');
      qToLittleEndian(static_cast<qint32>(Count), C.data());
      Out += C;
    }
    return Out + Data;
  };
  const struct {
    const char* Name;
    QByteArray Value;
  } Cases[] = {
      {"empty", QByteArray()},
      {"name longer than the data", QByteArray("\x10TBit")},
      {"unknown class", Record("TFoo", INT64_MIN, Png)},
      {"bitmap count larger than the data", Record("TBitmap", Bmp.size() + 1, Bmp)},
      {"bitmap count near 2^31", Record("TBitmap", 0x7FFFFFFF, Bmp)},
      {"bitmap count negative", Record("TBitmap", -1, Bmp)},
      {"bitmap without count", Record("TBitmap", INT64_MIN, QByteArray("BM"))},
      {"bitmap count 0", Record("TBitmap", 0, Bmp)},
      {"bitmap cut short by its count", Record("TBitmap", 20, Bmp)},
      {"metafile count below its own size", Record("TMetafile", 3, QByteArray(200, 'x'))},
      {"metafile count past the data", Record("TMetafile", 500, Emf(QRect(0, 0, 99, 99), QRect()))},
      {"PNG that is not one", Record("TPngImage", INT64_MIN, QByteArray("not a png"))},
      {"bitmap class with PNG data", Record("TBitmap", Png.size(), Png)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPicture Picture;
    // Each case starts from a picture with a graphic, so the test checks that a bad record clears
    // it and does not throw.
    Picture.SetGraphic(GraphicOf("TPngImage", Png));
    EXPECT_NO_THROW(Picture.ReadDataRecordValue(Case.Value));
    EXPECT_FALSE(Picture.HasGraphic());
  }
}

TEST(PictureTest, DataRecordClassNamesMatchWithoutRegardToCaseAndIgnoreBytesPastTheCount) {
  const QByteArray Bmp = Encode(SampleImage(3, 2), "bmp");
  QByteArray Count(4, '\0');
  qToLittleEndian(static_cast<qint32>(Bmp.size()), Count.data());
  TPicture Picture;
  // 7 is the length of "tbitmap"; the bytes after the counted bitmap are not part of the graphic.
  Picture.ReadDataRecordValue("\x07tbitmap" + Count + Bmp + "trailing");
  ASSERT_TRUE(Picture.HasGraphic());
  EXPECT_EQ(Picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(Picture.Graphic()->Data(), Bmp);
  EXPECT_EQ(Picture.Width(), 3);
}

TEST(PictureTest, AssignCopiesTheGraphicAndEveryChangeIsReported) {
  const QByteArray Png = Encode(SampleImage(5, 4), "png");
  TPicture Source;
  LoadFromBytes(Source, Png);
  TPicture Target;
  int Changes = 0;
  // The five changes are the two Assign calls, LoadFromBytes, reading an empty record and Clear on
  // a picture that is already empty; Source.Clear is not counted, since the handler belongs to
  // Target.
  Target.OnChange = [&] { ++Changes; };
  Target.Assign(Source);
  ASSERT_TRUE(Target.HasGraphic());
  // Assign gives Target its own graphic, so clearing Source leaves Target's picture intact.
  EXPECT_NE(Target.Graphic(), Source.Graphic());
  EXPECT_EQ(Target.Graphic()->Data(), Png);
  EXPECT_EQ(Target.Width(), 5);
  Source.Clear();
  EXPECT_TRUE(Target.HasGraphic());
  Target.Assign(Source);
  EXPECT_FALSE(Target.HasGraphic());
  LoadFromBytes(Target, Png);
  Target.ReadDataRecordValue(QByteArray());
  Target.Clear();
  EXPECT_EQ(Changes, 5);
}

TEST(PictureTest, SavingToAStreamThatTakesNothingRaises) {
  TPicture Picture;
  LoadFromBytes(Picture, Encode(SampleImage(2, 2), "png"));
  QBuffer ReadOnly;
  ReadOnly.open(QIODevice::ReadOnly);
  // A read-only buffer takes no bytes, and SaveToStream must report that as EStreamError.
  EXPECT_THROW(Picture.SaveToStream(ReadOnly), EStreamError);
}

TEST(PictureTest, DrawStretchesTheImageOrPlaysTheMetafile) {
  const QImage Image = SampleImage(7, 5);
  // A metafile of a 1 x 1 inch frame (96 x 96 pixels of its reference
  // device) holding one rectangle over the whole frame.
  QByteArray Metafile = Emf(QRect(0, 0, 2540, 2540), QRect());
  QByteArray Rectangle(24, '\0');
  PutInt32(Rectangle, 0, 43);  // EMR_RECTANGLE
  PutInt32(Rectangle, 4, 24);
  // Rectangle from 0,0 (left zeroed) to 96,96, covering the whole frame; it is inserted at 108,
  // between the header and the end record.
  PutInt32(Rectangle, 16, 96);
  PutInt32(Rectangle, 20, 96);
  Metafile.insert(108, Rectangle);
  const struct {
    const char* Name;
    const char* ClassName;
    QByteArray Bytes;
    std::vector<std::string> Drawn;
  } Cases[] = {
      {"bitmap", "TBitmap", Encode(Image, "bmp"), {"StretchDraw 5,6,45,26"}},
      {"damaged PNG", "TPngImage", Encode(Image, "png").left(60), {}},
      {"metafile",
       "TMetafile",
       Metafile,
       {"SaveClip", "IntersectClipRect 5,6,45,26", "Rectangle 5,6,45,26 pen=000000 brush=FFFFFF", "RestoreClip"}},
      {"placeable metafile", "TMetafile", PlaceableWmf(QRect(0, 0, 1440, 1440), 1440), {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLogCanvas Target;
    // The metafile plays inside a clip to the target, and its 96 × 96 rectangle maps onto 5,6 to
    // 45,26; the damaged PNG and the placeable metafile log nothing.
    GraphicOf(Case.ClassName, Case.Bytes)->Draw(Target, TRect{5, 6, 45, 26}, false);
    EXPECT_EQ(Target.Log, Case.Drawn);
  }
  TLogCanvas Target;
  GraphicOf("TPngImage", Encode(Image, "png"))->Draw(Target, TRect{0, 0, 70, 50}, true);
  // The canvas receives the 7 × 5 source image, not one scaled to 70 × 50.
  ASSERT_EQ(Target.LastImage.size(), Image.size());
  EXPECT_EQ(Target.LastImage.pixel(6, 4), Image.pixel(6, 4));
}
