#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>

// The property-record stream behind `PropData` attributes: the custom data
// of an object as a sequence of records, with no start or end marker. One
// record is the property name (a length byte, then that many UTF-8 bytes),
// one value-type byte and the value. The only value type in use is binary:
// type byte 10, a signed 32-bit little-endian byte count, then the bytes.

// Value-type byte of a binary record.
constexpr quint8 vaBinary = 10;

// Appends records at the stream's position.
class TfrxPropertyRecordWriter {
 public:
  explicit TfrxPropertyRecordWriter(QIODevice& Stream) : FStream(Stream) {}
  TfrxPropertyRecordWriter(const TfrxPropertyRecordWriter&) = delete;
  TfrxPropertyRecordWriter& operator=(const TfrxPropertyRecordWriter&) = delete;

  // Writes one binary record. EStreamError when the stream takes fewer bytes,
  // when the name is empty or longer than 255 UTF-8 bytes, or when the value
  // does not fit a signed 32-bit count.
  void WriteBinaryProperty(QStringView Name, QByteArrayView Value);

 private:
  void Write(QByteArrayView Bytes);

  QIODevice& FStream;
};

// Walks the records of a block of bytes, which must outlive the reader.
class TfrxPropertyRecordReader {
 public:
  // Receives each record's name, value-type byte and value bytes; the value
  // view points into the reader's data.
  using THandler = std::function<void(const QString& Name, quint8 ValueType, QByteArrayView Value)>;

  explicit TfrxPropertyRecordReader(QByteArrayView Data) : FData(Data) {}

  // Hands every record to Handler, in order, until the bytes end. A record
  // that is cut short, has an empty name, a value type other than binary or
  // a count that is negative or larger than the bytes left ends the reading
  // there: the records before it have been handed over, and the result is
  // false. True when every byte belonged to a whole record. Whatever Handler
  // raises passes through.
  bool ReadProperties(const THandler& Handler) const;

 private:
  QByteArrayView FData;
};

// Bytes as upper-case hexadecimal text, two digits per byte.
QByteArray BytesToHex(QByteArrayView Bytes);

// Hexadecimal text (digits of either letter case) to bytes. The result
// always has Hex.size() / 2 bytes (a lone last digit is dropped). Pairs are
// converted from the start up to the first pair that holds anything other
// than a hexadecimal digit; that byte and every later one are 0.
QByteArray HexToBytes(QByteArrayView Hex);
QByteArray HexToBytes(QStringView Hex);
