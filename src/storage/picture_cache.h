#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "platform/picture.h"
#include "storage/xml_item.h"

// A segment of the picture cache: a random-access stream that can be given a
// temporary end. While the temporary end is set (non-zero), size() and
// atEnd() take it for the end of the stream and reading stops there, so that
// a picture reader that reads "to the end" sees one picture only.
class TfrxSegmentStream : public QIODevice {
 public:
  ~TfrxSegmentStream() override;
  TfrxSegmentStream(const TfrxSegmentStream&) = delete;
  TfrxSegmentStream& operator=(const TfrxSegmentStream&) = delete;

  qint64 TemporaryEnd() const { return FTemporaryEnd; }
  // 0 removes the temporary end.
  void SetTemporaryEnd(qint64 Value) { FTemporaryEnd = Value; }
  // Size of the stored bytes, whatever the temporary end.
  virtual qint64 RealSize() const = 0;
  // Cuts the stored bytes to Size (or extends them with zeros); false on failure.
  virtual bool SetSize(qint64 Size) = 0;

  bool isSequential() const override { return false; }
  qint64 size() const override { return FTemporaryEnd != 0 ? FTemporaryEnd : RealSize(); }
  bool atEnd() const override { return pos() >= size(); }

 protected:
  // Opens the device for reading and writing without a read buffer of
  // QIODevice's own, which could hold bytes past a temporary end set later.
  TfrxSegmentStream();
  qint64 readData(char* Data, qint64 MaxSize) final;
  // Reads up to MaxSize stored bytes at Position.
  virtual qint64 ReadAt(qint64 Position, char* Data, qint64 MaxSize) = 0;

 private:
  qint64 FTemporaryEnd = 0;
};

// A segment held in memory.
class TfrxMemoryStream final : public TfrxSegmentStream {
 public:
  TfrxMemoryStream() = default;
  qint64 RealSize() const override { return FMemory.size(); }
  bool SetSize(qint64 Size) override;

 protected:
  qint64 ReadAt(qint64 Position, char* Data, qint64 MaxSize) override;
  qint64 writeData(const char* Data, qint64 Size) override;

 private:
  QByteArray FMemory;
};

// A segment held in a file, opened for reading and writing; the file stays
// where it is when the stream is destroyed.
class TfrxFileStream final : public TfrxSegmentStream {
 public:
  // EStreamError when the file cannot be opened.
  explicit TfrxFileStream(const QString& FileName);
  QString FileName() const { return FFile.fileName(); }
  qint64 RealSize() const override { return FFile.size(); }
  bool SetSize(qint64 Size) override { return FFile.resize(Size); }
  bool seek(qint64 Position) override;

 protected:
  qint64 ReadAt(qint64 Position, char* Data, qint64 MaxSize) override;
  qint64 writeData(const char* Data, qint64 Size) override;

 private:
  QFile FFile;
};

// Where one picture's bytes begin. Its length is not kept: it runs to the
// next entry's offset in the same segment, or to the end of the segment.
struct TfrxCacheItem {
  qint32 Segment = 0;
  qint32 Offset = 0;
};
using TfrxCacheList = std::vector<TfrxCacheItem>;

// The pictures of a prepared report, each stored once, back to back in a few
// large segment streams (memory, or "frPic" temporary files), and referred to
// from the pages by ImageIndex, the 1-based position of the entry.
class TfrxPictureCache {
 public:
  // A segment takes no new picture once it holds more than this many bytes;
  // keeping offsets below it keeps them within 32 bits.
  static constexpr qint64 DefaultSegmentLimit = 1789569705;

  // SegmentLimit other than the default only serves to exercise segmenting
  // with small pictures; it is kept between 0 and the default.
  explicit TfrxPictureCache(qint64 SegmentLimit = DefaultSegmentLimit);
  // Clears, so that temporary files go with the cache.
  ~TfrxPictureCache();
  TfrxPictureCache(const TfrxPictureCache&) = delete;
  TfrxPictureCache& operator=(const TfrxPictureCache&) = delete;

  // Segments are temporary files instead of memory. Settable only while the
  // cache has no segment; later changes are ignored.
  bool UseFileCache() const { return FUseFileCache; }
  void SetUseFileCache(bool Value);
  // Folder of the temporary files; empty means the system's temporary
  // folder. Settable only while the cache has no segment.
  QString TempDir() const { return FTempDir; }
  void SetTempDir(const QString& Value);

  int Count() const { return static_cast<int>(FItems.size()); }

  // Stores the picture's graphic in its file form and returns its ImageIndex;
  // 0, storing nothing, when the picture has no graphic. EStreamError when a
  // temporary file cannot be created or written (the cache then stays as it
  // was before the call).
  int AddPicture(const TPicture& Picture);
  // Gives Picture the picture that ImageIndex names, reading only that
  // entry's bytes; an index outside 1..Count(), an empty entry or data of no
  // known format leave Picture without graphic.
  void GetPicture(int ImageIndex, TPicture& Picture);

  // Replaces Item's children with one `item` per entry, in order, whose
  // attribute `stream` holds the entry's bytes as upper-case hexadecimal text.
  void SaveToXML(TfrxXMLItem* Item);
  // Clears, then takes one entry from the `stream` attribute of each child of
  // Item, in order. Text that is not hexadecimal gives an entry of half as
  // many bytes as digits (see HexToBytes).
  void LoadFromXML(TfrxXMLItem* Item);
  // Drops every picture, destroys the segments and deletes their files.
  void Clear();

 private:
  void AddSegment();
  // Appends an entry at the end of the last segment (a new one when there is
  // none or it is full) and leaves that segment positioned there.
  TfrxSegmentStream& StartEntry();
  // Drops the last entry and the bytes written for it.
  void CancelEntry();
  qint64 EntryLength(size_t Index) const;

  qint64 FSegmentLimit;
  bool FUseFileCache = false;
  QString FTempDir;
  TfrxCacheList FItems;
  std::vector<std::unique_ptr<TfrxSegmentStream>> FSegments;
  // One per segment while the cache uses files.
  QStringList FTempFiles;
};
