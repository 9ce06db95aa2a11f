#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

#include "platform/exception.h"
#include "storage/xml_item.h"

// Raised for every syntax failure of the storage XML dialect.
class TfrxInvalidXMLException : public Exception {
 public:
  TfrxInvalidXMLException() : Exception(QStringLiteral("Invalid file format")) {}
};

// Owns one tree of items and the swap stream from which swapped-out items are
// read back: a swap file of its own, or the stream of a partial load.
class TfrxXMLDocument {
 public:
  TfrxXMLDocument();
  ~TfrxXMLDocument();
  TfrxXMLDocument(const TfrxXMLDocument&) = delete;
  TfrxXMLDocument& operator=(const TfrxXMLDocument&) = delete;

  TfrxXMLItem* Root() const { return FRoot.get(); }
  // Write line breaks and indentation.
  bool AutoIndent = false;
  // Folder for the swap file; empty means the system's temporary folder.
  QString TempDir;
  // The document was read from the old form of the dialect (attribute texts
  // in the system code page instead of UTF-8).
  bool OldVersion() const { return FOldVersion; }

  void Clear();
  // Loads the whole tree; the stream stays the caller's.
  void LoadFromStream(QIODevice& Stream);
  // With partial loading, items marked as swapped out keep only their name and
  // attributes, and the document keeps and owns the stream to read their
  // children back on demand. A document in the old form is read whole.
  void LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading);
  // Loads the whole tree as LoadFromStream(Stream) does, from a copy of the
  // stream's bytes that the document keeps: the children of items marked as
  // swappable stay unparsed in that copy, costing their bytes instead of
  // their items, until LoadItem reads them. Such items are neither loaded
  // nor swappable, and are written as if they had been read whole.
  void LoadKeepingSource(QIODevice& Stream);
  void SaveToStream(QIODevice& Stream);
  // Loads with partial loading.
  void LoadFromFile(const QString& FileName);
  // Writes FileName + ".tmp", then renames it over FileName, so a failed save
  // leaves FileName untouched; then loads the saved file again.
  void SaveToFile(const QString& FileName);
  // Reads the children of a swapped-out item back from the swap stream, or
  // those of an item kept in the source.
  void LoadItem(TfrxXMLItem* Item);
  // Moves the children of a loaded, swappable item to the swap file.
  void UnloadItem(TfrxXMLItem* Item);

 private:
  void ReleaseSwapStream();
  // An empty, nameless root.
  void ResetRoot();
  void CreateSwapFile();
  // True when items were left swapped out in Stream.
  bool ReadFrom(QIODevice& Stream, bool AllowPartialLoading, bool KeepInSource = false);
  // Reads Item with its children from Stream at the item's offset; its
  // attribute text stays as it is in memory.
  static void ReadBack(QIODevice& Stream, TfrxXMLItem& Item);

  std::unique_ptr<TfrxXMLItem> FRoot;
  std::unique_ptr<QIODevice> FSwapStream;
  // The bytes of a document loaded with LoadKeepingSource.
  std::unique_ptr<QIODevice> FSource;
  // The swap stream is a file the document created (not a loaded stream).
  bool FSwapFileCreated = false;
  bool FOldVersion = false;
};
