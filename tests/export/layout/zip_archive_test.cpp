/*
 * Checks the zip writer by writing real files into a temporary folder, packing them into memory
 * and reading the bytes back with the separate reader in zip_reading, which parses the end record,
 * the central directory and the local headers. Files are only listed by AddFile and AddDir and are
 * read when the archive is saved, so a file removed in between makes saving throw. Entry names are
 * relative to RootFolder, the folder of the first file found. Empty archives, ordering, error
 * notes and the untouched target of a failed SaveToFile are covered as well.
 */
#include "export/layout/zip_archive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

#include "export/layout/zip_reading.h"
#include "platform/exception.h"

namespace {

using namespace zip_reading;

void Write(const QString& Path, const std::string& Content) {
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Content.data(), qint64(Content.size()));
}

// Packing into a QBuffer lets the archive bytes be compared without another file on disk.
std::string Pack(TfrxZipArchive& Zip) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Zip.SaveToStream(buffer);
  return buffer.data().toStdString();
}

// Repetitive text of a given length, so that deflating pays.
std::string Text(size_t Length) {
  std::string s;
  while (s.size() < Length) s += "Factura 2026, importe 1.234,50 EUR. ";
  return s.substr(0, Length);
}

TEST(ZipArchive, SmallFilesAreStoredLargerOnesDeflatedAndAllReadBack) {
  QTemporaryDir dir;
  const QString root = dir.path() + '/';
  QDir(root).mkpath("Pictures");
  // The 128 and 129 byte files sit on either side of the size at which the writer starts to
  // deflate; the empty file and the file in a subfolder check the edge cases and relative names.
  const struct {
    const char* Name;
    size_t Length;
    uint32_t Method;
  } cases[] = {{"a128.txt", 128, 0}, {"b129.txt", 129, 8}, {"empty", 0, 0}, {"Pictures/pic1.txt", 5000, 8}};
  TfrxZipArchive zip;
  int progress = 0;
  // The count is only checked after packing, where it must be one per file.
  zip.OnProgress = [&](TfrxZipArchive& Sender) {
    EXPECT_EQ(&Sender, &zip);
    ++progress;
  };
  for (const auto& c : cases) {
    Write(root + c.Name, Text(c.Length));
    zip.AddFile(root + c.Name);
  }
  // The first file's folder becomes the root, with its trailing slash, so the later
  // "Pictures/pic1.txt" keeps its subfolder in its name.
  EXPECT_EQ(zip.RootFolder, root);
  EXPECT_EQ(zip.FileCount(), 4);
  const std::string bytes = Pack(zip);
  EXPECT_EQ(progress, 4);

  const std::vector<TEntry> entries = ReadArchive(bytes);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(entries[i].Name, cases[i].Name);
    EXPECT_EQ(entries[i].Method, cases[i].Method);
    EXPECT_EQ(entries[i].Size, cases[i].Length);
    // A stored entry is copied unchanged, so its compressed size must equal its size.
    if (cases[i].Method == 0) {
      EXPECT_EQ(entries[i].CompressedSize, entries[i].Size);
    }
    EXPECT_EQ(entries[i].Content, Text(cases[i].Length));
    // The reader computes the CRC bit by bit, so a wrong table in the writer cannot go unseen.
    EXPECT_EQ(entries[i].Crc, Crc32(Text(cases[i].Length)));
  }
  // The 5000 bytes of repeated text must really shrink, not just be marked as deflated.
  EXPECT_LT(entries[3].CompressedSize, 1000u);
  // Files made just now carry today's local date.
  const QDate today = QDate::currentDate();
  // MS-DOS date layout: years since 1980 from bit 9, the month from bit 5, the day in the low five
  // bits.
  EXPECT_EQ(entries[0].Date, uint32_t((today.year() - 1980) << 9 | today.month() << 5 | today.day()));
}

TEST(ZipArchive, EmptyListWritesOnlyTheEndRecord) {
  TfrxZipArchive zip;
  const std::string bytes = Pack(zip);
  // A 4-byte signature followed by zero counts, zero directory size and offset and no comment make
  // up the whole 22-byte end record.
  const std::string expected = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  EXPECT_EQ(bytes, expected);
}

TEST(ZipArchive, FoldersAreListedDepthFirstInNameOrder) {
  QTemporaryDir dir;
  const QString root = dir.path() + '/';
  QDir(root).mkpath("b/sub");
  for (const char* name : {"c.xml", "a.xml", "b/sub/z.bin", "b/y.txt", "b/sub/x.bin"}) Write(root + name, name);
  TfrxZipArchive zip;
  // The path is given without a slash, yet the root still ends in one.
  zip.AddDir(dir.path());
  EXPECT_EQ(zip.RootFolder, root);
  std::vector<std::string> names;
  for (const TEntry& e : ReadArchive(Pack(zip))) names.push_back(e.Name);
  // Each level is sorted by name and a subfolder is entered where its name falls, so "sub" comes
  // before "y.txt" and "b/..." before "c.xml".
  EXPECT_EQ(names, (std::vector<std::string>{"a.xml", "b/sub/x.bin", "b/sub/z.bin", "b/y.txt", "c.xml"}));

  // A folder that does not exist adds nothing.
  zip.AddDir(root + "missing");
  EXPECT_EQ(zip.FileCount(), 5);
  zip.Clear();
  EXPECT_EQ(zip.FileCount(), 0);
  EXPECT_TRUE(zip.RootFolder.isEmpty());
}

TEST(ZipArchive, MissingFilesAreNotedAndVanishedOnesRaise) {
  QTemporaryDir dir;
  const QString present = dir.path() + "/present.txt", missing = dir.path() + "/missing.txt";
  Write(present, Text(300));
  TfrxZipArchive zip;
  // A missing file adds no entry and does not set the root; it only leaves a message in Errors.
  zip.AddFile(missing);
  EXPECT_TRUE(zip.RootFolder.isEmpty());
  zip.AddFile(present);
  EXPECT_EQ(zip.Errors, QStringList{"File " + missing + " not found!"});
  ASSERT_EQ(ReadArchive(Pack(zip)).size(), 1u);

  // Gone between listing and writing: the archive cannot be complete.
  QFile::remove(present);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Saving throws EStreamError instead of writing an archive without the file.
  EXPECT_THROW(zip.SaveToStream(buffer), EStreamError);
}

TEST(ZipArchive, SaveToFileReplacesTheTargetOnlyWhenComplete) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/data.txt", target = dir.path() + "/out.zip";
  Write(source, Text(500));
  Write(target, "old");
  TfrxZipArchive zip;
  zip.AddFile(source);
  QFile::remove(source);
  // The failed save must leave the old target's content "old" in place.
  EXPECT_THROW(zip.SaveToFile(target), EStreamError);
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  old.close();

  Write(source, Text(500));
  zip.SaveToFile(target);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const std::vector<TEntry> entries = ReadArchive(written.readAll().toStdString());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Content, Text(500));
  // Only data.txt and out.zip remain in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left
}

}  // namespace
