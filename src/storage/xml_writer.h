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

 private:
  void WriteLine(std::string_view Line);
  void Flush();
  void OpenTag(TfrxXMLItem& Item, int Level);
  void CloseTag(const TfrxXMLItem& Item, int Level);

  QIODevice& FStream;
  std::string FBuffer;
  std::string FLine;
};
