/*
 * Tests the binary property records: a name-length byte, the UTF-8 name, a value-type byte (0x0A
 * for binary), a four-byte little-endian count, then the value bytes. Write runs the writer over a
 * QBuffer, and ReadAll collects what the reader passes to its callback. The tests round-trip
 * records and check that reading stops at the first damaged record while keeping the earlier ones.
 * They also check the writer's name limits, the BytesToHex and HexToBytes conversions, and a
 * picture carried end to end as a hex "Data" record.
 */
#include "storage/property_records.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <vector>

#include "platform/exception.h"
#include "platform/picture.h"
#include "test_printers.h"

namespace {

// Defaulting == lets EXPECT_EQ compare whole records.
struct TRecord {
  QString Name;
  quint8 ValueType;
  QByteArray Value;
  bool operator==(const TRecord&) const = default;
};

// Prints a failing record as name, type number and hex value.
void PrintTo(const TRecord& Record, std::ostream* Out) {
  *Out << Record.Name.toStdString() << ":" << int(Record.ValueType) << ":" << Record.Value.toHex().toStdString();
}

// Reads every record; Complete tells whether all bytes were whole records.
std::vector<TRecord> ReadAll(const QByteArray& Data, bool* Complete = nullptr) {
  std::vector<TRecord> Records;
  const bool Result =
      TfrxPropertyRecordReader(Data).ReadProperties([&](const QString& Name, quint8 ValueType, QByteArrayView Value) {
        // The value arrives as a view, so it is copied into the stored record.
        Records.push_back({Name, ValueType, Value.toByteArray()});
      });
  if (Complete != nullptr) *Complete = Result;
  return Records;
}

QByteArray Write(const std::vector<std::pair<QString, QByteArray>>& Records) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  TfrxPropertyRecordWriter Writer(Buffer);
  for (const auto& [Name, Value] : Records) Writer.WriteBinaryProperty(Name, Value);
  return Bytes;
}

QByteArray Hex(const char* Text) { return QByteArray::fromHex(Text); }

}  // namespace

TEST(PropertyRecordsTest, WriterLaysOutNameTypeCountAndBytes) {
  // "Data" is 4 bytes, giving 04 44617461, then type 0A, then count 03000000 for "xyz".
  EXPECT_EQ(Write({{"Data", "xyz"}}), Hex("0444617461"
                                          "0A"
                                          "03000000") +
                                          "xyz");
  // The count is little-endian and the name is UTF-8, its length in bytes.
  const QByteArray Long(0x0102, 'v');
  // "Größe" is 5 characters but 7 UTF-8 bytes, since ö and ß take two each, so the length byte is
  // 07. The length 0x0102 (258) is written as 02 01 00 00.
  EXPECT_EQ(Write({{QString::fromUtf8("Größe"), Long}}), Hex("07") + QByteArray("Größe") +
                                                             Hex("0A"
                                                                 "02010000") +
                                                             Long);
}

TEST(PropertyRecordsTest, RecordsReadBackInOrder) {
  const QByteArray Binary = Hex("00FF0A0D1A");
  const std::vector<std::pair<QString, QByteArray>> Written = {
      {"Data", Binary}, {"Empty", QByteArray()}, {QString::fromUtf8("Größe"), QByteArray(300, 'z')}};
  bool Complete = false;
  const std::vector<TRecord> Read = ReadAll(Write(Written), &Complete);
  EXPECT_TRUE(Complete);
  ASSERT_EQ(Read.size(), Written.size());
  for (size_t I = 0; I < Read.size(); ++I) {
    EXPECT_EQ(Read[I], (TRecord{Written[I].first, vaBinary, Written[I].second}));
  }
  // Zero bytes are zero whole records, so empty input reports complete.
  EXPECT_TRUE(ReadAll(QByteArray(), &Complete).empty());
  EXPECT_TRUE(Complete);
}

TEST(PropertyRecordsTest, DamagedRecordsEndTheReadingAfterTheWholeOnes) {
  const QByteArray Good = Write({{"A", "1"}});
  const TRecord GoodRecord{"A", vaBinary, "1"};
  const struct {
    const char* Name;
    QByteArray Tail;
  } Cases[] = {
      {"name cut short", Hex("0544617461")},
      {"no value type", Hex("0144")},
      {"count cut short", Hex("01440A0300")},
      {"value of another type", Hex("0144060141") + Good},
      {"negative count", Hex("01440AFFFFFFFF") + Good},
      {"count larger than the bytes left", Hex("01440A04000000") + "abc"},
      {"count near 2^31", Hex("01440AFFFFFF7F") + "abc"},
      {"empty name", Hex("000A01000000") + "x" + Good},
  };
  // Each tail follows one good record. The reader must keep that record and report incomplete.
  // Where a Good record follows the damage, it must still not be read, so reading stops instead of
  // skipping ahead. For example, FFFFFF7F is 0x7FFFFFFF little-endian, far more than the three
  // bytes left, and "name cut short" announces 5 bytes but supplies 4.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    bool Complete = true;
    const std::vector<TRecord> Read = ReadAll(Good + Case.Tail, &Complete);
    EXPECT_FALSE(Complete);
    ASSERT_EQ(Read.size(), 1u);
    EXPECT_EQ(Read[0], GoodRecord);
  }
}

TEST(PropertyRecordsTest, WriterRejectsWhatCannotBeARecord) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  TfrxPropertyRecordWriter Writer(Buffer);
  // A name must be 1 to 255 bytes, because its length fits in one byte.
  EXPECT_THROW(Writer.WriteBinaryProperty(QString(), "x"), EStreamError);
  EXPECT_THROW(Writer.WriteBinaryProperty(QString(256, 'n'), "x"), EStreamError);
  EXPECT_NO_THROW(Writer.WriteBinaryProperty(QString(255, 'n'), "x"));
  // Only the accepted record was written: 1 + 255 + 1 + 4 + 1 = 262 bytes, so the rejected calls
  // wrote nothing.
  EXPECT_EQ(Bytes.size(), 1 + 255 + 1 + 4 + 1);

  QBuffer ReadOnly;
  ReadOnly.open(QIODevice::ReadOnly);
  // A buffer opened only for reading makes the write fail, and that failure surfaces as
  // EStreamError.
  TfrxPropertyRecordWriter Failing(ReadOnly);
  EXPECT_THROW(Failing.WriteBinaryProperty(QStringLiteral("Data"), "x"), EStreamError);
}

TEST(PropertyRecordsTest, HexTextOfEveryByteReadsBackFromEitherCase) {
  QByteArray All;
  for (int B = 0; B < 256; ++B) All.append(static_cast<char>(B));
  const QByteArray Hex = BytesToHex(All);
  // Output is uppercase, two characters per byte.
  EXPECT_EQ(Hex, All.toHex().toUpper());
  EXPECT_EQ(HexToBytes(QByteArrayView(Hex)), All);
  EXPECT_EQ(HexToBytes(QByteArrayView(Hex.toLower())), All);
  EXPECT_EQ(HexToBytes(QString::fromLatin1(Hex.toLower())), All);
  EXPECT_EQ(BytesToHex(QByteArray()), QByteArray());
}

TEST(PropertyRecordsTest, InvalidHexKeepsHalfTheLengthWithZerosFromTheFirstBadPair) {
  const struct {
    QString Text;
    QByteArray Bytes;
  } Cases[] = {
      {"4142", "AB"},
      {"41G24243", QByteArray("A\0\0\0", 4)},
      {"414", "A"},
      {"4", ""},
      {"", ""},
      {" 41", QByteArray("\0", 1)},
      // A character outside Latin-1 whose low byte is a digit is no digit.
      {QString::fromUtf8("41") + QChar(0x0141) + "142", QByteArray("A\0\0", 3)},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(HexToBytes(QStringView(Case.Text)), Case.Bytes) << Case.Text.toStdString();
    // Only texts whose UTF-8 size equals their length are pure ASCII. Those also run through the
    // byte-view overload, which skips the case containing 0x0141.
    if (Case.Text.size() == Case.Text.toUtf8().size()) {
      EXPECT_EQ(HexToBytes(QByteArrayView(Case.Text.toLatin1())), Case.Bytes) << Case.Text.toStdString();
    }
  }
}

// The way a picture travels as an object's custom data: a "Data" record in
// the hexadecimal text of a PropData attribute.
TEST(PropertyRecordsTest, PictureTravelsAsDataRecordInHexText) {
  QImage Image(6, 3, QImage::Format_RGB32);
  Image.fill(qRgb(10, 200, 30));
  QByteArray Jpeg;
  QBuffer JpegBuffer(&Jpeg);
  JpegBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(Image.save(&JpegBuffer, "jpeg"));
  JpegBuffer.close();
  TPicture Picture;
  JpegBuffer.open(QIODevice::ReadOnly);
  Picture.LoadFromStream(JpegBuffer);
  ASSERT_TRUE(Picture.HasGraphic());

  // The picture's value becomes a "Data" record, and the record bytes become the hex text.
  const QString PropData = QString::fromLatin1(BytesToHex(Write({{"Data", Picture.DataRecordValue()}})));

  TPicture Copy;
  const QByteArray Bytes = HexToBytes(QStringView(PropData));
  EXPECT_TRUE(TfrxPropertyRecordReader(Bytes).ReadProperties([&](const QString& Name, quint8, QByteArrayView Value) {
    // Only the "Data" record is handed to the copy, and any other name is ignored.
    if (Name == "Data") Copy.ReadDataRecordValue(Value);
  }));
  ASSERT_TRUE(Copy.HasGraphic());
  EXPECT_EQ(Copy.Graphic()->ClassName(), "TJPEGImage");
  // The copy holds the same JPEG bytes that were saved, and its 6 by 3 size comes from them.
  EXPECT_EQ(Copy.Graphic()->Data(), Jpeg);
  EXPECT_EQ(Copy.Width(), 6);
  EXPECT_EQ(Copy.Height(), 3);
}
