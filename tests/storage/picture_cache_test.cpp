/*
 * Checks TfrxPictureCache, which stores picture bytes under indexes starting at 1 and writes them
 * to and reads them from a "picturecache" XML section as hex streams. Helpers encode solid-colour
 * images with QImage, wrap the bytes in a TPicture, and read back the bytes that GetPicture hands
 * out, so each test compares bytes exactly. With the file cache on, entries live in segment files
 * named frPic* in the temporary directory. A segment is created on first use and deleted by Clear
 * or by the cache's destruction. The last test drives the two segment stream classes directly
 * through their temporary end.
 */
#include "storage/picture_cache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/exception.h"
#include "storage/property_records.h"
#include "test_printers.h"

namespace {

// Encodes a Width x Height image of one colour in Format. The EXPECT_TRUE makes a missing image
// format plugin show up as a failure instead of as empty bytes that would still compare equal.
QByteArray Encode(int Width, int Height, QRgb Color, const char* Format) {
  QImage Image(Width, Height, QImage::Format_RGB32);
  Image.fill(Color);
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&Buffer, Format));
  return Bytes;
}

// The picture must end up with a graphic; without one, AddPicture would return 0 and the tests
// that follow would misread the index.
std::unique_ptr<TPicture> PictureOf(const QByteArray& Bytes) {
  auto Picture = std::make_unique<TPicture>();
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  Picture->LoadFromStream(Buffer);
  EXPECT_TRUE(Picture->HasGraphic());
  return Picture;
}

// The bytes of the picture that the cache hands out for ImageIndex, empty
// when the picture has no graphic.
QByteArray Fetch(TfrxPictureCache& Cache, int ImageIndex) {
  TPicture Picture;
  Cache.GetPicture(ImageIndex, Picture);
  // Data() gives the stored bytes unchanged, so they can be compared with what Encode produced.
  return Picture.HasGraphic() ? Picture.Graphic()->Data() : QByteArray();
}

// A picturecache section of items with the given stream texts.
std::unique_ptr<TfrxXMLItem> Section(const QStringList& Streams) {
  auto Item = std::make_unique<TfrxXMLItem>();
  Item->SetName("picturecache");
  for (const QString& Stream : Streams) {
    TfrxXMLItem* Child = Item->Add();
    Child->SetName("item");
    // The text holds the attribute as it appears in the XML, quotes included, and
    // ReadProp("stream") later reads it back.
    Child->SetText("stream=\"" + Stream + "\"");
  }
  return Item;
}

// Every child must be named "item", and each one gives its stream attribute in order.
QStringList StreamsOf(const TfrxXMLItem& Section) {
  QStringList Streams;
  for (int I = 0; I < Section.Count(); ++I) {
    EXPECT_EQ(Section.ChildAt(I)->Name(), "item");
    Streams.append(Section.ChildAt(I)->ReadProp("stream"));
  }
  return Streams;
}

// Only files matching frPic* count, so the check ignores anything else in the directory.
QStringList TempFiles(const QTemporaryDir& Dir) {
  return QDir(Dir.path()).entryList(QStringList{"frPic*"}, QDir::Files);
}

}  // namespace

// Three pictures of different formats and sizes.
class PictureCacheTest : public ::testing::Test {
 protected:
  // The pictures differ in format (PNG, BMP, JPEG) and size, so a wrong index or a read past an
  // entry's end gives visibly different bytes. Red.size() later serves as a segment limit.
  const QByteArray Red = Encode(5, 4, qRgb(255, 0, 0), "png");
  const QByteArray Green = Encode(3, 7, qRgb(0, 255, 0), "bmp");
  const QByteArray Blue = Encode(8, 2, qRgb(0, 0, 255), "jpeg");
};

// Fetching index 1 three times must not add entries. SaveToXML replaces the section's "stale"
// child instead of appending to it, so exactly one upper-case hex stream is saved.
TEST_F(PictureCacheTest, APictureStoredOnceIsOneItemWhateverTheReferences) {
  TfrxPictureCache Cache;
  const auto Logo = PictureOf(Red);
  EXPECT_EQ(Cache.AddPicture(*Logo), 1);
  for (int Page = 0; Page < 3; ++Page) EXPECT_EQ(Fetch(Cache, 1), Red);
  TfrxXMLItem Section;
  Section.Add()->SetName("stale");
  Cache.SaveToXML(&Section);
  EXPECT_EQ(StreamsOf(Section), QStringList{QString::fromLatin1(Red.toHex().toUpper())});
}

// A picture without a graphic uses up no index: Green gets 1, the next empty picture gets 0, and
// Blue gets 2 rather than 3.
TEST_F(PictureCacheTest, APictureWithoutGraphicGetsIndexZeroAndStoresNothing) {
  TfrxPictureCache Cache;
  EXPECT_EQ(Cache.AddPicture(TPicture()), 0);
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_EQ(Cache.AddPicture(*PictureOf(Green)), 1);
  EXPECT_EQ(Cache.AddPicture(TPicture()), 0);
  EXPECT_EQ(Cache.AddPicture(*PictureOf(Blue)), 2);
  TfrxXMLItem Section;
  Cache.SaveToXML(&Section);
  EXPECT_EQ(Section.Count(), 2);
}

// The streams are lower-case hex. Green decodes as a bitmap 3 pixels wide, matching Encode(3, 7,
// ...).
TEST_F(PictureCacheTest, EachIndexGivesOnlyItsOwnPicture) {
  TfrxPictureCache Cache;
  const auto Section1 = Section({QString::fromLatin1(Red.toHex()), QString::fromLatin1(Green.toHex())});
  Cache.LoadFromXML(Section1.get());
  ASSERT_EQ(Cache.Count(), 2);
  // Entries lie back to back; a reader that reads "to the end" must stop at
  // the next entry.
  EXPECT_EQ(Fetch(Cache, 2), Green);
  EXPECT_EQ(Fetch(Cache, 1), Red);
  TPicture Picture;
  Cache.GetPicture(2, Picture);
  EXPECT_EQ(Picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(Picture.Width(), 3);
}

// Indexes start at 1, so 0, -1, one past Count (3 with two entries) and 1000 are all outside the
// cache. The picture holds Blue beforehand, which shows that GetPicture clears it rather than
// leaving it alone.
TEST_F(PictureCacheTest, IndexesOutsideTheCacheClearThePicture) {
  TfrxPictureCache Cache;
  Cache.AddPicture(*PictureOf(Red));
  Cache.AddPicture(*PictureOf(Green));
  for (int ImageIndex : {3, 0, -1, 1000}) {
    TPicture Picture;
    Picture.Assign(*PictureOf(Blue));
    Cache.GetPicture(ImageIndex, Picture);
    EXPECT_FALSE(Picture.HasGraphic()) << ImageIndex;
  }
}

// The loaded streams mix lower and upper case, and all of them come out upper case. Index 3 still
// gives Green after the round trip.
TEST_F(PictureCacheTest, SavingAfterLoadingWritesTheSameHexUpperCased) {
  const QStringList Loaded = {QString::fromLatin1(Blue.toHex()), QString::fromLatin1(Red.toHex()).toUpper(),
                              QString::fromLatin1(Green.toHex())};
  TfrxPictureCache Cache;
  Cache.LoadFromXML(Section(Loaded).get());
  TfrxXMLItem Saved;
  Cache.SaveToXML(&Saved);
  QStringList Expected;
  for (const QString& Stream : Loaded) Expected.append(Stream.toUpper());
  EXPECT_EQ(StreamsOf(Saved), Expected);
  EXPECT_EQ(Saved.ChildAt(0)->Text(), "stream=\"" + Expected[0] + "\"");
  EXPECT_EQ(Fetch(Cache, 3), Green);
}

// LoadFromXML drops the two added pictures, so numbering restarts and the next AddPicture returns
// 2. After Clear, index 1 gives an empty picture.
TEST_F(PictureCacheTest, LoadingReplacesWhatTheCacheHeld) {
  TfrxPictureCache Cache;
  Cache.AddPicture(*PictureOf(Red));
  Cache.AddPicture(*PictureOf(Green));
  Cache.LoadFromXML(Section({QString::fromLatin1(Blue.toHex())}).get());
  EXPECT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Fetch(Cache, 1), Blue);
  EXPECT_EQ(Cache.AddPicture(*PictureOf(Red)), 2);
  EXPECT_EQ(Fetch(Cache, 2), Red);
  Cache.Clear();
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_TRUE(Fetch(Cache, 1).isEmpty());
}

TEST_F(PictureCacheTest, StreamsThatAreNotHexGiveEmptyPicturesOfHalfTheLength) {
  TfrxPictureCache Cache;
  // "BM" and then no hex digits: the picture cannot be read. The empty
  // first entry must not hand out the entry behind it.
  Cache.LoadFromXML(Section({"", QString::fromLatin1(Red.toHex()), "424D" + QString(40, 'Z') + "7"}).get());
  ASSERT_EQ(Cache.Count(), 3);
  EXPECT_TRUE(Fetch(Cache, 1).isEmpty());
  EXPECT_EQ(Fetch(Cache, 2), Red);
  EXPECT_TRUE(Fetch(Cache, 3).isEmpty());
  TfrxXMLItem Saved;
  Cache.SaveToXML(&Saved);
  // The empty stream saves as empty. The third stream has 45 characters and gives 45 / 2 = 22
  // bytes: two from "424D" and twenty that the non-hex digits leave zero. It saves as "424D"
  // followed by 40 zeros, and the odd final digit is dropped.
  EXPECT_EQ(StreamsOf(Saved), (QStringList{"", QString::fromLatin1(Red.toHex().toUpper()), "424D" + QString(40, '0')}));
}

// Segment files appear lazily: none after SetTempDir, then one after two adds, because the default
// limit holds both pictures. Clear deletes the file, and loading creates a new one.
TEST_F(PictureCacheTest, FileCacheKeepsSegmentsInTemporaryFilesUntilCleared) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  {
    TfrxPictureCache Cache;
    Cache.SetUseFileCache(true);
    Cache.SetTempDir(Dir.path());
    EXPECT_TRUE(TempFiles(Dir).isEmpty());
    Cache.AddPicture(*PictureOf(Red));
    Cache.AddPicture(*PictureOf(Blue));
    EXPECT_EQ(TempFiles(Dir).size(), 1);
    // Settings no longer change once there is a segment.
    Cache.SetUseFileCache(false);
    Cache.SetTempDir(QDir::tempPath());
    EXPECT_TRUE(Cache.UseFileCache());
    EXPECT_EQ(Cache.TempDir(), Dir.path());
    EXPECT_EQ(Fetch(Cache, 1), Red);
    EXPECT_EQ(Fetch(Cache, 2), Blue);

    Cache.Clear();
    EXPECT_TRUE(TempFiles(Dir).isEmpty());
    Cache.LoadFromXML(Section({QString::fromLatin1(Green.toHex())}).get());
    EXPECT_EQ(TempFiles(Dir).size(), 1);
    EXPECT_EQ(Fetch(Cache, 1), Green);
  }
  // Destroying the cache deletes its files too.
  EXPECT_TRUE(TempFiles(Dir).isEmpty());
}

TEST_F(PictureCacheTest, AFullSegmentTakesNoMorePictures) {
  const QByteArray Pictures[] = {Red, Green, Blue, Red};
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // Holding exactly the limit, a segment still takes the next picture; once
  // past it, a new segment starts. The first two pictures share a segment,
  // the third and fourth each start one.
  TfrxPictureCache Cache(Red.size());
  Cache.SetUseFileCache(true);
  Cache.SetTempDir(Dir.path());
  for (const QByteArray& Bytes : Pictures) Cache.AddPicture(*PictureOf(Bytes));
  EXPECT_EQ(TempFiles(Dir).size(), 3);
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Fetch(Cache, I + 1), Pictures[I]) << I + 1;

  TfrxXMLItem Saved;
  Cache.SaveToXML(&Saved);
  QStringList Expected;
  for (const QByteArray& Bytes : Pictures) Expected.append(QString::fromLatin1(Bytes.toHex().toUpper()));
  EXPECT_EQ(StreamsOf(Saved), Expected);

  // Memory segments follow the same rule.
  TfrxPictureCache Memory(1);
  Memory.LoadFromXML(&Saved);
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Fetch(Memory, I + 1), Pictures[I]) << I + 1;
}

// The temporary directory names a subdirectory that does not exist, so creating the segment file
// fails. Neither the add nor the load leaves an entry behind.
TEST_F(PictureCacheTest, AFileThatCannotBeCreatedRaisesAndStoresNothing) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TfrxPictureCache Cache;
  Cache.SetUseFileCache(true);
  Cache.SetTempDir(Dir.filePath("missing"));
  EXPECT_THROW(Cache.AddPicture(*PictureOf(Red)), EStreamError);
  EXPECT_EQ(Cache.Count(), 0);
  EXPECT_THROW(Cache.LoadFromXML(Section({"00"}).get()), EStreamError);
  EXPECT_EQ(Cache.Count(), 0);
}

// The memory stream and the file stream must behave the same, so both are built from one list and
// go through the same steps.
TEST_F(PictureCacheTest, SegmentStreamsEndAtTheTemporaryEndWhileItIsSet) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString FileName = Dir.filePath("segment");
  {
    QFile Create(FileName);
    ASSERT_TRUE(Create.open(QIODevice::WriteOnly));
  }
  const std::function<std::unique_ptr<TfrxSegmentStream>()> Makers[] = {
      [] { return std::make_unique<TfrxMemoryStream>(); },
      [&] { return std::make_unique<TfrxFileStream>(FileName); },
  };
  for (const auto& Make : Makers) {
    std::unique_ptr<TfrxSegmentStream> Stream = Make();
    ASSERT_EQ(Stream->write("0123456789"), 10);
    ASSERT_TRUE(Stream->seek(2));
    // A temporary end of 6 caps size() and all reads at byte 6, so reading everything from
    // position 2 gives "2345". Setting it to 0 removes the cap, and RealSize always reports the
    // full length.
    Stream->SetTemporaryEnd(6);
    EXPECT_EQ(Stream->size(), 6);
    EXPECT_FALSE(Stream->atEnd());
    EXPECT_EQ(Stream->readAll(), "2345");
    EXPECT_TRUE(Stream->atEnd());
    EXPECT_EQ(Stream->read(10), "");
    // Small reads stop at the end as well.
    ASSERT_TRUE(Stream->seek(4));
    char Byte = 0;
    EXPECT_TRUE(Stream->getChar(&Byte));
    EXPECT_TRUE(Stream->getChar(&Byte));
    EXPECT_EQ(Byte, '5');
    EXPECT_FALSE(Stream->getChar(&Byte));
    Stream->SetTemporaryEnd(0);
    EXPECT_EQ(Stream->size(), 10);
    EXPECT_EQ(Stream->RealSize(), 10);
    EXPECT_EQ(Stream->readAll(), "6789");
    // SetSize truncates the underlying data to three bytes, and the temporary end is already off.
    ASSERT_TRUE(Stream->SetSize(3));
    ASSERT_TRUE(Stream->seek(0));
    EXPECT_EQ(Stream->readAll(), "012");
  }
  // Opening a file in a directory that does not exist throws EStreamError from the constructor.
  EXPECT_THROW(TfrxFileStream(Dir.filePath("no/such/file")), EStreamError);
}
