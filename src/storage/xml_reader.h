#pragma once

#include <QIODevice>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/xml_item.h"

// Streaming reader of the storage XML dialect. It understands what
// TfrxXMLWriter produces, plus comments; character content between tags is
// skipped. Nesting is read without recursion, so depth costs no stack.
class TfrxXMLReader {
 public:
  explicit TfrxXMLReader(QIODevice& Stream);
  // Puts the stream right after the last byte the reader consumed.
  ~TfrxXMLReader();
  TfrxXMLReader(const TfrxXMLReader&) = delete;
  TfrxXMLReader& operator=(const TfrxXMLReader&) = delete;

  // Logical position: the stream position at creation plus every byte consumed.
  qint64 Position() const { return FBufferPos + qint64(FBufferRead); }
  // Moves the stream and empties the buffer.
  void SetPosition(qint64 Value);
  qint64 Size() const { return FSize; }
  // The header said version 1.0 without "standalone": attribute texts are in
  // the system code page.
  bool OldFormat() const { return FOldFormat; }

  void ReadHeader();
  // Reads one item with its children into Item. With ReadChildren false, an
  // item carrying the swap marker keeps no children, becomes swappable and
  // remembers where it starts.
  void ReadRootItem(TfrxXMLItem& Item, bool ReadChildren = true);
  // With ReadChildren false: a marked item keeps its children in the stream
  // without becoming swappable (not loaded, not unloadable), for a document
  // that keeps its source in memory.
  bool KeepInSource = false;
  [[noreturn]] void RaiseException();

 private:
  enum class TagKind { Closing, Empty, Open };
  bool FillBuffer();
  // Reads the next tag's bytes (FTagView); false at the end of input before a tag.
  bool ReadTag();
  void SkipComment();
  // Splits FTag into FName and FText (UTF-8, left empty when DecodeText is
  // false) and tells what kind of tag it is.
  TagKind SplitTag(bool DecodeText = true);
  // Removes the swap marker from FText; true when it was there.
  bool TakeSwapMarker();

  QIODevice& FStream;
  qint64 FSize;
  bool FOldFormat = false;
  // Grows from 4 KiB as reading goes on, so that fetching one small item
  // back from a large stream reads little more than the item.
  std::unique_ptr<char[]> FBuffer;
  size_t FBufferSize = 0;
  qint64 FBufferPos;  // logical position of FBuffer[0]
  size_t FBufferFill = 0;
  size_t FBufferRead = 0;
  std::string FTag;           // a tag that ran over the buffer's end
  std::string_view FTagView;  // the tag's bytes, in the buffer or in FTag
  std::string_view FName;
  std::string_view FText;  // into FTag, or into FConverted
  std::string FConverted;
};
