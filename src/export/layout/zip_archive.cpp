#include "export/layout/zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/exception.h"
#include "storage/code_page.h"
#include "storage/compressed_streams.h"

namespace {

// Larger files are deflated; storing costs less than deflating the small
// ones.
constexpr qint64 kStoredLimit = 128;

// Files are read and copied in pieces of this size: an archive of large
// files holds no file whole.
constexpr qint64 kPiece = 1 << 16;

// The standard CRC-32 (reflected polynomial 0xEDB88320), zlib's fast form.
quint32 Crc32(const QByteArray& Data, quint32 Crc = 0) {
  return quint32(crc32_z(Crc, reinterpret_cast<const Bytef*>(Data.constData()), size_t(Data.size())));
}

void CheckWritten(QIODevice& Stream, qint64 Written, qint64 Size) {
  if (Written != Size) throw EStreamError(QStringLiteral("Cannot write the archive: %1").arg(Stream.errorString()));
}

// Copies Size bytes of Source from its position to Stream.
void CopyPart(QIODevice& Source, qint64 Size, QIODevice& Stream) {
  QByteArray piece;
  while (Size > 0) {
    piece = Source.read(std::min(Size, kPiece));
    if (piece.isEmpty()) throw EStreamError(QStringLiteral("Cannot read the compressed data"));
    CheckWritten(Stream, Stream.write(piece), piece.size());
    Size -= piece.size();
  }
}

// What the central directory repeats of a local header.
struct TLocalRecord {
  std::string Name;
  quint16 Method = 0;
  quint16 Time = 0, Date = 0;
  quint32 Crc = 0;
  quint32 CompressedSize = 0, Size = 0;
  quint32 Offset = 0;
};

class TRecordWriter {
 public:
  void U16(quint32 Value) {
    FBytes += char(Value & 0xFF);
    FBytes += char((Value >> 8) & 0xFF);
  }
  void U32(quint32 Value) {
    U16(Value & 0xFFFF);
    U16(Value >> 16);
  }
  // The fields a local header and its central directory entry share, from
  // the flags to the extra field's length.
  void Shared(const TLocalRecord& R) {
    U16(0);  // flags
    U16(R.Method);
    U16(R.Time);
    U16(R.Date);
    U32(R.Crc);
    U32(R.CompressedSize);
    U32(R.Size);
    U16(quint32(R.Name.size()));
    U16(0);  // extra field
  }
  void Bytes(const std::string& Value) { FBytes.append(Value.data(), qsizetype(Value.size())); }
  void WriteTo(QIODevice& Stream) {
    if (Stream.write(FBytes) != FBytes.size())
      throw EStreamError(QStringLiteral("Cannot write the archive: %1").arg(Stream.errorString()));
    FBytes.clear();
  }

 private:
  QByteArray FBytes;
};

// The time stamp the archive gives a file: when it was made, in local time;
// file systems that keep no birth time give the last modification instead.
void DosDateTime(const QFileInfo& Info, quint16& Time, quint16& Date) {
  QDateTime when = Info.birthTime();
  if (!when.isValid()) when = Info.lastModified();
  when = when.toLocalTime();
  const QDate d = when.date();
  const QTime t = when.time();
  // The DOS date starts in 1980.
  const int year = std::clamp(d.year(), 1980, 2107);
  Date = quint16(((year - 1980) << 9) | (d.month() << 5) | d.day());
  Time = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

}  // namespace

void TfrxZipArchive::AddFile(const QString& FileName) {
  const QFileInfo info(FileName);
  if (!info.exists() || info.isDir()) {
    Errors << QStringLiteral("File %1 not found!").arg(FileName);
    return;
  }
  FFiles << FileName;
  if (RootFolder.isEmpty()) RootFolder = FileName.left(FileName.lastIndexOf(QLatin1Char('/')) + 1);
}

void TfrxZipArchive::AddDir(const QString& DirName) {
  const QDir dir(DirName);
  if (!dir.exists()) return;
  const QString prefix = DirName.endsWith(QLatin1Char('/')) ? DirName : DirName + QLatin1Char('/');
  // Name order: the listing of a folder is otherwise the file system's.
  const QStringList entries =
      dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    const QString path = prefix + entry;
    if (QFileInfo(path).isDir())
      AddDir(path);
    else
      AddFile(path);
  }
}

void TfrxZipArchive::SaveToStream(QIODevice& Stream) {
  std::vector<TLocalRecord> records;
  records.reserve(size_t(FFiles.size()));
  for (const QString& path : FFiles) {
    TLocalRecord r;
    QString name = path;
    if (!RootFolder.isEmpty()) {
      const qsizetype at = name.indexOf(RootFolder);
      if (at >= 0) name.remove(at, RootFolder.size());
    }
    r.Name = EncodeCodePage(name);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    const auto readError = [&] {
      return EStreamError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    };
    quint32 crc = 0;
    qint64 read = 0;
    for (QByteArray piece; !(piece = file.read(kPiece)).isEmpty(); read += piece.size()) crc = Crc32(piece, crc);
    if (read != size || !file.seek(0)) throw readError();
    // Small files are stored; larger ones deflated into a temporary file
    // first, since the local header before the data gives their size.
    QByteArray stored;
    QTemporaryFile zlib;
    qint64 dataSize = 0;
    if (size <= kStoredLimit) {
      stored = file.readAll();
      if (stored.size() != size) throw readError();
      dataSize = size;
      r.Method = 0;
    } else {
      if (!zlib.open()) throw EStreamError(QStringLiteral("Cannot compress \"%1\": %2").arg(path, zlib.errorString()));
      CompressStreamZlib(file, zlib, TZCompressionLevel::zcDefault);
      // The zip entry holds the raw deflate stream: without the zlib
      // header (2 bytes) and the Adler-32 trailer (4 bytes).
      dataSize = zlib.size() - 6;
      if (!zlib.flush() || !zlib.seek(2)) throw readError();
      r.Method = 8;
    }
    r.Crc = crc;
    r.CompressedSize = quint32(dataSize);
    r.Size = quint32(size);
    r.Offset = quint32(Stream.pos());
    DosDateTime(QFileInfo(path), r.Time, r.Date);

    TRecordWriter header;
    header.U32(0x04034B50);
    header.U16(20);  // version needed
    header.Shared(r);
    header.Bytes(r.Name);
    header.WriteTo(Stream);
    if (r.Method == 0)
      CheckWritten(Stream, Stream.write(stored), stored.size());
    else
      CopyPart(zlib, dataSize, Stream);
    records.push_back(std::move(r));
    if (OnProgress) OnProgress(*this);
  }

  const qint64 start = Stream.pos();
  TRecordWriter directory;
  for (const TLocalRecord& r : records) {
    directory.U32(0x02014B50);
    directory.U16(20);  // version made by
    directory.U16(20);  // version needed
    directory.Shared(r);
    directory.U16(0);  // comment
    directory.U16(0);  // disk number
    directory.U16(0);  // internal attributes
    directory.U32(0);  // external attributes
    directory.U32(r.Offset);
    directory.Bytes(r.Name);
  }
  directory.WriteTo(Stream);
  const qint64 end = Stream.pos();

  TRecordWriter last;
  last.U32(0x06054B50);
  last.U16(0);
  last.U16(0);
  last.U16(quint32(records.size()) & 0xFFFF);
  last.U16(quint32(records.size()) & 0xFFFF);
  last.U32(quint32(end - start));
  last.U32(quint32(start));
  last.U16(0);
  last.WriteTo(Stream);
}

void TfrxZipArchive::SaveToFile(const QString& FileName) {
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EStreamError(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, file.errorString()));
  SaveToStream(file);
  if (!file.commit())
    throw EStreamError(QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, file.errorString()));
}

void TfrxZipArchive::Clear() {
  FFiles.clear();
  Errors.clear();
  RootFolder.clear();
}
