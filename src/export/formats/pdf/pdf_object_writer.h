#pragma once

#include <QByteArray>
#include <QIODevice>
#include <vector>

// Writes a PDF file object by object, straight to the output. Every object
// number is allocated at the current offset, so the cross-reference table
// comes out of the recorded offsets without a second pass; a number reserved
// early (the page tree, a font) has its offset moved when the object is
// really written.
class TfrxPDFObjectWriter {
 public:
  explicit TfrxPDFObjectWriter(QIODevice& Output) : FOutput(Output) {}
  TfrxPDFObjectWriter(const TfrxPDFObjectWriter&) = delete;
  TfrxPDFObjectWriter& operator=(const TfrxPDFObjectWriter&) = delete;

  qint64 Position() const { return FPosition; }
  void Write(const QByteArray& Bytes);
  // Bytes followed by CR LF.
  void Line(const QByteArray& Bytes);

  // A new object number whose offset is the current position.
  int Allocate();
  // The object Number is written from here on.
  void MoveOffsetHere(int Number);
  int ObjectCount() const { return int(FOffsets.size()); }
  qint64 Offset(int Number) const { return FOffsets.at(std::size_t(Number - 1)); }

  void BeginObject(int Number);
  void EndObject() { Line("endobj"); }
  // Dictionary line, "stream", the data, an end of line, "endstream", "endobj".
  void WriteStreamBody(const QByteArray& Dictionary, const QByteArray& Data);

  // The table of every allocated object; returns its offset for "startxref".
  qint64 WriteCrossReference();

 private:
  QIODevice& FOutput;
  qint64 FPosition = 0;
  std::vector<qint64> FOffsets;
};
