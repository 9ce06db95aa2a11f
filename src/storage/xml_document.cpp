#include "storage/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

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
}

void TfrxXMLDocument::ReleaseSwapStream() {
  // A swap file of our own is a QTemporaryFile that deletes itself.
  FSwapStream.reset();
  FSwapFileCreated = false;
}

bool TfrxXMLDocument::ReadFrom(QIODevice& Stream, bool AllowPartialLoading) {
  ReleaseSwapStream();
  ResetRoot();
  try {
    TfrxXMLReader reader(Stream);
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

void TfrxXMLDocument::SaveToStream(QIODevice& Stream) {
  TfrxXMLWriter writer(Stream);
  writer.AutoIndent = AutoIndent;
  writer.TempStream = FSwapStream.get();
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

void TfrxXMLDocument::LoadItem(TfrxXMLItem* Item) {
  if (!FSwapStream || !Item->Unloadable() || Item->Loaded()) return;
  const std::string text(Item->TextUtf8());
  {
    TfrxXMLReader reader(*FSwapStream);
    reader.SetPosition(Item->Offset());
    reader.ReadRootItem(*Item, true);
  }
  Item->SetTextUtf8(text);
  Item->SetLoaded(true);
}
