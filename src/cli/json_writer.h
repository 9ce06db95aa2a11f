#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON text to a file as it is produced, four spaces of indent a
// level. The inspection commands print reports of hundreds of thousands of
// pages or objects, which a document tree held in memory first would make
// many times larger and slower than the text itself.
class TJsonWriter {
 public:
  // A compact writer puts the whole text on one line (JSON lines, one per file).
  explicit TJsonWriter(std::FILE* Out, bool Compact = false);
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next value inside an object.
  TJsonWriter& Key(std::string_view Name);

  void Value(const QString& Text);
  void Value(qint64 Number);
  void Value(int Number) { Value(qint64(Number)); }
  // Not finite numbers, which JSON cannot hold, are written as null.
  void Value(double Number);
  void Value(bool Flag);
  void Null();

  // Ends the line and writes what is still buffered; a writer abandoned on a
  // failure leaves that part out rather than end the text in the middle.
  void Finish();

 private:
  struct TLevel {
    bool Empty = true;
    char Close = '}';
  };
  void BeforeValue();
  void Open(char Bracket, char Close);
  void Close();
  void NewLine();
  void FlushIfFull();

  std::FILE* FOut;
  bool FCompact;
  std::string FBuffer;
  std::vector<TLevel> FLevels;
  bool FAfterKey = false;
};
