#include "storage/xml_document.h"

#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "storage/xml_reader.h"
#include "storage/xml_writer.h"

TfrxXMLDocument::TfrxXMLDocument() : FRoot(std::make_unique<TfrxXMLItem>()) {}

TfrxXMLDocument::~TfrxXMLDocument() = default;

void TfrxXMLDocument::Clear() {
  ResetRoot();
  ReleaseSwapStream();
}

void TfrxXMLDocument::ResetRoot() {
  FRoot->Clear();
  FRoot->SetNameAndText({}, {});
  FRoot->SetOffset(0);
  FSource.reset();
}

void TfrxXMLDocument::ReleaseSwapStream() {
  // A swap file of our own is a QTemporaryFile that deletes itself.
  FSwapStream.reset();
  FSwapFileCreated = false;
}

bool TfrxXMLDocument::ReadFrom(QIODevice& Stream, bool AllowPartialLoading, bool KeepInSource) {
  ReleaseSwapStream();
  ResetRoot();
  try {
    TfrxXMLReader reader(Stream);
    reader.KeepInSource = KeepInSource;
    reader.ReadHeader();
    FOldVersion = reader.OldFormat();
    // Items fetched back later are read as UTF-8, so a document in the old
    // form (code page texts) is always read whole.
    const bool partial = AllowPartialLoading && !FOldVersion;
    reader.ReadRootItem(*FRoot, !partial);
    return partial;
  } catch (...) {
    ResetRoot();  // leave no half-read tree behind
    throw;
  }
}

void TfrxXMLDocument::LoadFromStream(QIODevice& Stream) { ReadFrom(Stream, false); }

void TfrxXMLDocument::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading) {
  if (ReadFrom(*Stream, AllowPartialLoading)) FSwapStream = std::move(Stream);
}

void TfrxXMLDocument::LoadKeepingSource(QIODevice& Stream) {
  ReleaseSwapStream();
  ResetRoot();
  const qint64 start = Stream.pos();
  const qint64 size = Stream.size() - start;
  QByteArray bytes(qsizetype(std::max<qint64>(size, 0)), Qt::Uninitialized);
  qint64 read = 0;
  while (read < size) {
    const qint64 n = Stream.read(bytes.data() + read, size - read);
    if (n < 0) throw EStreamError(QStringLiteral("Stream read error: %1").arg(Stream.errorString()));
    if (n == 0) break;  // the stream is shorter than it said
    read += n;
  }
  bytes.truncate(qsizetype(read));
  auto source = std::make_unique<QBuffer>();
  source->setData(std::move(bytes));
  source->open(QIODevice::ReadOnly);
  const bool kept = ReadFrom(*source, true, true);
  // As after any load, the stream stands right after what was read.
  Stream.seek(start + source->pos());
  if (kept) FSource = std::move(source);
}

void TfrxXMLDocument::SaveToStream(QIODevice& Stream) {
  TfrxXMLWriter writer(Stream);
  writer.AutoIndent = AutoIndent;
  writer.TempStream = FSwapStream.get();
  writer.SourceStream = FSource.get();
  writer.WriteHeader();
  writer.WriteRootItem(*FRoot);
}

void TfrxXMLDocument::LoadFromFile(const QString& FileName) {
  auto file = std::make_unique<QFile>(FileName);
  if (!file->open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file->errorString()));
  LoadFromStream(std::move(file), true);
}

void TfrxXMLDocument::SaveToFile(const QString& FileName) {
  const QString temporary = FileName + ".tmp";
  {
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(temporary, file.errorString()));
    try {
      SaveToStream(file);
      // On disk before the rename, so that a crash leaves the old file or the new one.
      if (!file.flush() || ::fsync(file.handle()) != 0)
        throw EStreamError(QStringLiteral("Stream write error: %1").arg(file.errorString()));
    } catch (...) {
      file.close();
      QFile::remove(temporary);
      throw;
    }
  }
  ReleaseSwapStream();
  // rename(2) replaces the old file in one step, so FileName is never missing.
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(FileName).constData()) != 0) {
    QFile::remove(temporary);
    throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, qt_error_string(errno)));
  }
  LoadFromFile(FileName);
}

void TfrxXMLDocument::CreateSwapFile() {
  const QString folder = !TempDir.isEmpty() && QFileInfo(TempDir).isDir() ? TempDir : QDir::tempPath();
  auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath("frXXXXXX"));
  if (!file->open())
    throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(file->fileTemplate(), file->errorString()));
  // Items swapped out by a partial load point into the loaded stream; the
  // swap file starts as a copy of it so that their offsets stay valid.
  if (FSwapStream) {
    FSwapStream->seek(0);
    while (!FSwapStream->atEnd()) {
      const QByteArray chunk = FSwapStream->read(1 << 20);
      if (chunk.isEmpty() || file->write(chunk) != chunk.size())
        throw EStreamError(QStringLiteral("Stream write error: %1").arg(file->errorString()));
    }
  }
  FSwapStream = std::move(file);
  FSwapFileCreated = true;
}

void TfrxXMLDocument::UnloadItem(TfrxXMLItem* Item) {
  if (!Item->Loaded() || !Item->Unloadable()) return;
  if (!FSwapFileCreated || !FSwapStream) CreateSwapFile();
  const qint64 offset = FSwapStream->size();
  FSwapStream->seek(offset);
  TfrxXMLWriter writer(*FSwapStream);
  writer.WriteRootItem(*Item);
  Item->SetOffset(offset);
  Item->Clear();
}

void TfrxXMLDocument::ReadBack(QIODevice& Stream, TfrxXMLItem& Item) {
  const std::string text(Item.TextUtf8());
  {
    TfrxXMLReader reader(Stream);
    reader.SetPosition(Item.Offset());
    reader.ReadRootItem(Item, true);
  }
  Item.SetTextUtf8(text);
}

void TfrxXMLDocument::LoadItem(TfrxXMLItem* Item) {
  if (Item->Loaded()) return;
  QIODevice* stream = Item->Unloadable() ? FSwapStream.get() : FSource.get();
  if (!stream) return;
  ReadBack(*stream, *Item);
  Item->SetLoaded(true);
}
