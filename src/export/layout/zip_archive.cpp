#include "export/layout/zip_archive.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// The standard CRC-32 (reflected polynomial 0xEDB88320), zlib's fast form.
quint32 Crc32(const QByteArray& Data) {
  return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(Data.constData()), size_t(Data.size())));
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
    const QByteArray content = file.readAll();
    if (content.size() != file.size())
      throw EStreamError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    QByteArray data;
    if (content.size() <= kStoredLimit) {
      data = content;
      r.Method = 0;
    } else {
      QBuffer source;
      source.setData(content);
      source.open(QIODevice::ReadOnly);
      QBuffer zlib;
      zlib.open(QIODevice::WriteOnly);
      CompressStreamZlib(source, zlib, TZCompressionLevel::zcDefault);
      // The zip entry holds the raw deflate stream: without the zlib
      // header (2 bytes) and the Adler-32 trailer (4 bytes).
      data = zlib.data().mid(2, zlib.data().size() - 6);
      r.Method = 8;
    }
    r.Crc = Crc32(content);
    r.CompressedSize = quint32(data.size());
    r.Size = quint32(content.size());
    r.Offset = quint32(Stream.pos());
    DosDateTime(QFileInfo(path), r.Time, r.Date);

    TRecordWriter header;
    header.U32(0x04034B50);
    header.U16(20);  // version needed
    header.Shared(r);
    header.Bytes(r.Name);
    header.WriteTo(Stream);
    if (Stream.write(data) != data.size())
      throw EStreamError(QStringLiteral("Cannot write the archive: %1").arg(Stream.errorString()));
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
