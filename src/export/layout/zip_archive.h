#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// Packs files into one single-disk zip archive: for each file a local
// header and its data, then the central directory and its end record.
// Files of at most 128 bytes are stored, larger ones deflated. Archives of
// 65536 files or more, or of 4 GB or more, are beyond this writer: the
// record fields are 16 and 32 bits wide and no extension is written.
class TfrxZipArchive {
 public:
  TfrxZipArchive() = default;
  TfrxZipArchive(const TfrxZipArchive&) = delete;
  TfrxZipArchive& operator=(const TfrxZipArchive&) = delete;

  // Removed from the front of every path to form the names in the archive;
  // set by the first AddFile when still empty (the file's folder with its
  // trailing "/").
  QString RootFolder;
  // One line per file that did not exist when it was added.
  QStringList Errors;
  // Called after each file has been written.
  std::function<void(TfrxZipArchive&)> OnProgress;

  // Adds an existing file to the list, or notes the missing one in Errors.
  void AddFile(const QString& FileName);
  // Adds every file under the folder, depth first. Entries are taken in
  // name order (sub-folders where their names fall), so the same folder
  // always gives the same archive.
  void AddDir(const QString& DirName);
  int FileCount() const { return int(FFiles.size()); }
  const QStringList& Files() const { return FFiles; }

  // Writes the archive at the stream's position. A file that cannot be
  // opened any more raises EStreamError; what was written so far stays.
  void SaveToStream(QIODevice& Stream);
  // Writes the archive to FileName, replacing it only when the whole
  // archive was written (the old file stays as it was on failure).
  void SaveToFile(const QString& FileName);
  void Clear();

 private:
  QStringList FFiles;
};
