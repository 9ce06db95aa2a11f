#pragma once

#include <QIODevice>
#include <string>

#include "storage/xml_item.h"

// Streaming writer of the storage XML dialect.
class TfrxXMLWriter {
 public:
  explicit TfrxXMLWriter(QIODevice& Stream);
  TfrxXMLWriter(const TfrxXMLWriter&) = delete;
  TfrxXMLWriter& operator=(const TfrxXMLWriter&) = delete;

  // Write line breaks and two blanks of indentation per level.
  bool AutoIndent = false;
  // Stream from which swapped-out items are fetched while writing.
  QIODevice* TempStream = nullptr;
  // Stream from which items kept in their source (not loaded, not
  // unloadable) are fetched while writing.
  QIODevice* SourceStream = nullptr;

  void WriteHeader();
  void WriteRootItem(TfrxXMLItem& RootItem);

  // For documents whose bulk is made elsewhere and written as it is made:
  // BeginItem writes the start tag of Item (open even without children) and
  // its children, Depth levels deep; lines of markup follow with WriteLine;
  // EndItem closes the item. Flush hands what is buffered to the stream.
  void BeginItem(TfrxXMLItem& Item, int Depth);
  void EndItem(const TfrxXMLItem& Item, int Depth);
  // A line written as it stands (followed by a line break when indenting).
  void WriteLine(std::string_view Line);
  void Flush();

 private:
  void WriteItem(TfrxXMLItem& Item, int Level);
  void OpenTag(TfrxXMLItem& Item, int Level, bool KeepOpen = false);
  void CloseTag(const TfrxXMLItem& Item, int Level);
  int Step() const { return AutoIndent ? 2 : 0; }

  QIODevice& FStream;
  std::string FBuffer;
  std::string FLine;
};
