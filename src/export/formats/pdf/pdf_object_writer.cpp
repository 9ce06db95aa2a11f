/*
 * Writes PDF bytes to a device while counting them, so each allocated object number records its
 * byte offset; the cross-reference table is then built from those offsets in allocation order.
 */
#include "export/formats/pdf/pdf_object_writer.h"

#include <cstdio>

#include "platform/exception.h"

void TfrxPDFObjectWriter::Write(const QByteArray& Bytes) {
  // A short write throws, so FPosition only counts bytes that reached the device.
  if (FOutput.write(Bytes) != Bytes.size())
    throw Exception(QStringLiteral("Cannot write the PDF file: %1").arg(FOutput.errorString()));
  FPosition += Bytes.size();
}

void TfrxPDFObjectWriter::Line(const QByteArray& Bytes) {
  Write(Bytes);
  Write(QByteArrayLiteral("\r\n"));
}

int TfrxPDFObjectWriter::Allocate() {
  FOffsets.push_back(FPosition);
  // Numbers start at 1: object n keeps its offset at index n - 1.
  return int(FOffsets.size());
}

void TfrxPDFObjectWriter::MoveOffsetHere(int Number) { FOffsets.at(std::size_t(Number - 1)) = FPosition; }

void TfrxPDFObjectWriter::BeginObject(int Number) { Line(QByteArray::number(Number) + " 0 obj"); }

void TfrxPDFObjectWriter::WriteStreamBody(const QByteArray& Dictionary, const QByteArray& Data) {
  Line(Dictionary);
  Line("stream");
  Write(Data);
  // Readers look for "endstream" on a line of its own.
  if (!Data.endsWith('\n')) Write(QByteArrayLiteral("\r\n"));
  Line("endstream");
  EndObject();
}

qint64 TfrxPDFObjectWriter::WriteCrossReference() {
  const qint64 start = FPosition;
  Line("xref");
  Line("0 " + QByteArray::number(ObjectCount() + 1));
  QByteArray table = "0000000000 65535 f\r\n";
  char entry[32];
  for (qint64 offset : FOffsets) {
    // Each entry takes twenty bytes, CR LF included, and follows the free entry for object 0.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(offset));
    table += entry;
  }
  Write(table);
  return start;
}
