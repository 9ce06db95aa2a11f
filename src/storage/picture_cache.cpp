/*
 * Stores pictures back to back in segment streams. Each entry is kept as a segment index and an
 * offset, and its length comes from the next entry. StartEntry takes the last segment, or makes a
 * new one, and positions it at its end; AddPicture and LoadFromXML write there and call
 * CancelEntry on failure, so entries and bytes stay matched. GetPicture sets the segment's
 * temporary end to the end of the entry, so a reader stops after one picture. AddSegment makes
 * memory or temporary-file segments, and Clear deletes those files.
 */
#include "storage/picture_cache.h"

#include <QDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

#include "platform/exception.h"
#include "storage/property_records.h"

// TfrxSegmentStream

TfrxSegmentStream::TfrxSegmentStream() { QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

TfrxSegmentStream::~TfrxSegmentStream() = default;

// size() honours the temporary end. With pos 100, a temporary end of 150 and MaxSize 4096, it asks
// ReadAt for 50 bytes.
qint64 TfrxSegmentStream::readData(char* Data, qint64 MaxSize) {
  const qint64 Position = pos();
  const qint64 Available = size() - Position;
  // At or past the end it returns 0, which QIODevice takes as no more data.
  if (Available <= 0) return 0;
  return ReadAt(Position, Data, std::min(MaxSize, Available));
}

// TfrxMemoryStream

bool TfrxMemoryStream::SetSize(qint64 Size) {
  // Growing pads with zeros.
  if (Size < 0) return false;
  FMemory.resize(Size, '\0');
  return true;
}

qint64 TfrxMemoryStream::ReadAt(qint64 Position, char* Data, qint64 MaxSize) {
  // A Position past the end gives a negative count, and 0 bytes are read.
  const qint64 Count = std::min(MaxSize, FMemory.size() - Position);
  if (Count <= 0) return 0;
  std::memcpy(Data, FMemory.constData() + Position, static_cast<size_t>(Count));
  return Count;
}

qint64 TfrxMemoryStream::writeData(const char* Data, qint64 Size) {
  const qint64 Position = pos();
  if (Size <= 0) return 0;
  // Writing past the end grows the buffer; any gap before Position is zero-filled.
  if (FMemory.size() < Position + Size) FMemory.resize(Position + Size, '\0');
  std::memcpy(FMemory.data() + Position, Data, static_cast<size_t>(Size));
  return Size;
}

// TfrxFileStream

TfrxFileStream::TfrxFileStream(const QString& FileName) : FFile(FileName) {
  if (!FFile.open(QIODevice::ReadWrite))
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, FFile.errorString()));
}

// Moves both the device position and the file's own; fails if either fails.
bool TfrxFileStream::seek(qint64 Position) { return TfrxSegmentStream::seek(Position) && FFile.seek(Position); }

qint64 TfrxFileStream::ReadAt(qint64 Position, char* Data, qint64 MaxSize) {
  // Reads and writes share the file position, so it is moved only when it differs from the one
  // needed.
  if (FFile.pos() != Position && !FFile.seek(Position)) return -1;
  return FFile.read(Data, MaxSize);
}

qint64 TfrxFileStream::writeData(const char* Data, qint64 Size) {
  // Writes at the device's pos(), which the file position is brought to first.
  if (FFile.pos() != pos() && !FFile.seek(pos())) return -1;
  return FFile.write(Data, Size);
}

// TfrxPictureCache

TfrxPictureCache::TfrxPictureCache(qint64 SegmentLimit)
    : FSegmentLimit(std::clamp<qint64>(SegmentLimit, 0, DefaultSegmentLimit)) {}

TfrxPictureCache::~TfrxPictureCache() { Clear(); }

void TfrxPictureCache::SetUseFileCache(bool Value) {
  // Ignored once a segment exists, so all segments are of one kind.
  if (FSegments.empty()) FUseFileCache = Value;
}

void TfrxPictureCache::SetTempDir(const QString& Value) {
  if (FSegments.empty()) FTempDir = Value;
}

void TfrxPictureCache::AddSegment() {
  if (!FUseFileCache) {
    FSegments.push_back(std::make_unique<TfrxMemoryStream>());
    return;
  }
  const QString Folder = FTempDir.isEmpty() ? QDir::tempPath() : FTempDir;
  QTemporaryFile Temporary(QDir(Folder).filePath(QStringLiteral("frPicXXXXXX")));
  // The file must outlive Temporary; Clear deletes it by the name kept in FTempFiles.
  Temporary.setAutoRemove(false);
  if (!Temporary.open())
    throw EStreamError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(Temporary.fileTemplate(), Temporary.errorString()));
  const QString Name = Temporary.fileName();
  // Closed so that TfrxFileStream can open it again by name.
  Temporary.close();
  std::unique_ptr<TfrxFileStream> Segment;
  try {
    Segment = std::make_unique<TfrxFileStream>(Name);
  } catch (...) {
    // A file that could not be opened as a segment is deleted, not left behind.
    QFile::remove(Name);
    throw;
  }
  FTempFiles.append(Name);
  FSegments.push_back(std::move(Segment));
}

TfrxSegmentStream& TfrxPictureCache::StartEntry() {
  // A new segment starts only once the last one exceeds the limit, so an entry's offset is at most
  // FSegmentLimit. That is below 2^31, so it fits qint32.
  if (FSegments.empty() || FSegments.back()->RealSize() > FSegmentLimit) AddSegment();
  TfrxSegmentStream& Segment = *FSegments.back();
  const qint64 Offset = Segment.RealSize();
  // Recorded before the seek and dropped again if the seek fails.
  FItems.push_back({static_cast<qint32>(FSegments.size() - 1), static_cast<qint32>(Offset)});
  if (!Segment.seek(Offset)) {
    FItems.pop_back();
    throw EStreamError(QStringLiteral("Stream seek error: %1").arg(Segment.errorString()));
  }
  return Segment;
}

void TfrxPictureCache::CancelEntry() {
  // Called only right after StartEntry has added the entry. The segment is cut back to the entry's
  // offset but stays, even if it was just created.
  const TfrxCacheItem Item = FItems.back();
  FItems.pop_back();
  FSegments[Item.Segment]->SetSize(Item.Offset);
}

// Entries at offsets 0 and 300 of segment 0 give the first one 300 bytes; the last entry of a
// segment runs to RealSize.
qint64 TfrxPictureCache::EntryLength(size_t Index) const {
  const TfrxCacheItem& Item = FItems[Index];
  if (Index + 1 < FItems.size() && FItems[Index + 1].Segment == Item.Segment)
    return qint64(FItems[Index + 1].Offset) - Item.Offset;
  return FSegments[Item.Segment]->RealSize() - Item.Offset;
}

int TfrxPictureCache::AddPicture(const TPicture& Picture) {
  // No graphic: no entry is made, and 0 is returned.
  if (!Picture.HasGraphic()) return 0;
  TfrxSegmentStream& Segment = StartEntry();
  try {
    Picture.Graphic()->SaveToStream(Segment);
  } catch (...) {
    CancelEntry();
    throw;
  }
  // Count() is now the new entry's 1-based index.
  return Count();
}

void TfrxPictureCache::GetPicture(int ImageIndex, TPicture& Picture) {
  // Index 0 means no picture.
  if (ImageIndex <= 0 || ImageIndex > Count()) {
    Picture.Clear();
    return;
  }
  const size_t Index = static_cast<size_t>(ImageIndex - 1);
  const TfrxCacheItem& Item = FItems[Index];
  const qint64 Length = EntryLength(Index);
  // A temporary end of 0 means none: an empty first entry would otherwise
  // show the reader the whole segment.
  if (Length <= 0) {
    Picture.Clear();
    return;
  }
  TfrxSegmentStream& Segment = *FSegments[Item.Segment];
  if (!Segment.seek(Item.Offset))
    throw EStreamError(QStringLiteral("Stream seek error: %1").arg(Segment.errorString()));
  Segment.SetTemporaryEnd(Item.Offset + Length);
  // The guard removes the temporary end even when LoadFromStream throws.
  struct TEndGuard {
    TfrxSegmentStream& Stream;
    ~TEndGuard() { Stream.SetTemporaryEnd(0); }
  } Guard{Segment};
  Picture.LoadFromStream(Segment);
}

void TfrxPictureCache::SaveToXML(TfrxXMLItem* Item) {
  if (Item == nullptr) return;
  Item->Clear();
  for (size_t Index = 0; Index < FItems.size(); ++Index) {
    const TfrxCacheItem& Entry = FItems[Index];
    TfrxSegmentStream& Segment = *FSegments[Entry.Segment];
    const qint64 Length = EntryLength(Index);
    QByteArray Bytes;
    if (Length > 0) {
      if (!Segment.seek(Entry.Offset))
        throw EStreamError(QStringLiteral("Stream seek error: %1").arg(Segment.errorString()));
      // Each entry is read at exactly its own length; a short read raises.
      Bytes = Segment.read(Length);
      if (Bytes.size() != Length) throw EStreamError(QStringLiteral("Stream read error"));
    }
    // An empty entry gives stream="".
    QByteArray Text = "stream=\"" + BytesToHex(Bytes) + '"';
    // Frees the bytes before the next entry is read.
    Bytes.clear();
    TfrxXMLItem* Child = Item->Add();
    Child->SetNameAndText("item", std::string_view(Text.constData(), static_cast<size_t>(Text.size())));
  }
}

void TfrxPictureCache::LoadFromXML(TfrxXMLItem* Item) {
  // A null Item leaves the cache empty. Child i becomes ImageIndex i + 1.
  Clear();
  if (Item == nullptr) return;
  for (int I = 0; I < Item->Count(); ++I) {
    const QByteArray Bytes = HexToBytes(Item->ChildAt(I)->ReadProp(QStringLiteral("stream")));
    TfrxSegmentStream& Segment = StartEntry();
    if (Segment.write(Bytes) != Bytes.size()) {
      // The reason is taken before CancelEntry resizes the segment.
      const QString Reason = Segment.errorString();
      CancelEntry();
      throw EStreamError(QStringLiteral("Stream write error: %1").arg(Reason));
    }
  }
}

void TfrxPictureCache::Clear() {
  FItems.clear();
  while (!FSegments.empty()) FSegments.pop_back();
  for (const QString& Name : std::as_const(FTempFiles)) QFile::remove(Name);
  FTempFiles.clear();
}
