#include "platform/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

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

QByteArray Encode(const QImage& Image, const char* Format) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&Buffer, Format)) << Format;
  return Bytes;
}

void PutInt32(QByteArray& Bytes, qsizetype Offset, qint32 Value) { qToLittleEndian(Value, Bytes.data() + Offset); }
void PutInt16(QByteArray& Bytes, qsizetype Offset, qint16 Value) { qToLittleEndian(Value, Bytes.data() + Offset); }

// An enhanced metafile of a header record and an end record, with the given
// frame rectangle (0.01 mm) and bounds (device pixels, inclusive).
QByteArray Emf(QRect Frame, QRect Bounds) {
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
  PutInt32(Bytes, 48, static_cast<qint32>(Bytes.size()));
  PutInt32(Bytes, 52, 2);  // records
  PutInt32(Bytes, 56, 1);  // handles
  PutInt32(Bytes, 72, 1920);
  PutInt32(Bytes, 76, 1080);
  PutInt32(Bytes, 80, 508);
  PutInt32(Bytes, 84, 286);
  PutInt32(Bytes, 108, 14);  // EMR_EOF
  PutInt32(Bytes, 112, 20);
  PutInt32(Bytes, 120, 16);
  PutInt32(Bytes, 124, 20);
  return Bytes;
}

// A placeable metafile header with the given box, followed by a minimal
// Windows metafile (header and end record).
QByteArray PlaceableWmf(QRect Box, int UnitsPerInch) {
  QByteArray Bytes(22 + 18 + 6, '\0');
  qToLittleEndian<quint32>(0x9AC6CDD7, Bytes.data());
  PutInt16(Bytes, 6, static_cast<qint16>(Box.left()));
  PutInt16(Bytes, 8, static_cast<qint16>(Box.top()));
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
  return QByteArray(reinterpret_cast<const char*>(Bytes), sizeof Bytes);
}

struct TSample {
  const char* Name;
  QByteArray Bytes;
  QString ClassName;
  int Width, Height;
};

std::vector<TSample> Samples() {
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

QByteArray SaveToBytes(const TPicture& Picture) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  Picture.SaveToStream(Buffer);
  return Bytes;
}

void LoadFromBytes(TPicture& Picture, const QByteArray& Bytes) {
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  Picture.LoadFromStream(Buffer);
}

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

TEST(PictureTest, RasterGraphicsDecodeToTheirImage) {
  const QImage Image = SampleImage(7, 5);
  for (const char* Format : {"bmp", "png", "ico"}) {
    SCOPED_TRACE(Format);
    TPicture Picture;
    LoadFromBytes(Picture, Encode(Image, Format));
    ASSERT_TRUE(Picture.HasGraphic());
    const QImage Decoded = Picture.Graphic()->ToImage();
    ASSERT_EQ(Decoded.size(), Image.size());
    EXPECT_EQ(Decoded.pixel(6, 4), Image.pixel(6, 4));
    EXPECT_EQ(Decoded.pixel(3, 1), Image.pixel(3, 1));
  }
  TPicture Metafile;
  LoadFromBytes(Metafile, Emf(QRect(0, 0, 2540, 2540), QRect()));
  EXPECT_TRUE(Metafile.Graphic()->ToImage().isNull());
}

TEST(PictureTest, GraphicClassOfNeedsTheWholeSignature) {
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
    LoadFromBytes(Picture, Png);
    ASSERT_TRUE(Picture.HasGraphic());
    QBuffer Buffer;
    Buffer.setData("xx" + Case.Bytes);
    Buffer.open(QIODevice::ReadOnly);
    Buffer.seek(2);
    EXPECT_NO_THROW(Picture.LoadFromStream(Buffer));
    EXPECT_FALSE(Picture.HasGraphic());
    EXPECT_EQ(Picture.Width(), 0);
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
  Target.OnChange = [&] { ++Changes; };
  Target.Assign(Source);
  ASSERT_TRUE(Target.HasGraphic());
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
  EXPECT_THROW(Picture.SaveToStream(ReadOnly), EStreamError);
}
