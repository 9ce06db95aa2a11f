/*
 * Writes one property record at a time to a device, walks the records of a byte block, and
 * converts bytes to and from hexadecimal. The writer checks the name and the value size, builds
 * the whole header in a stack buffer and writes it before the value. The reader checks each length
 * against the bytes left before slicing, so it never reads past the block.
 */
#include "storage/property_records.h"

#include <QtEndian>
#include <limits>

#include "platform/exception.h"

void TfrxPropertyRecordWriter::Write(QByteArrayView Bytes) {
  if (FStream.write(Bytes.data(), Bytes.size()) != Bytes.size())
    throw EStreamError(QStringLiteral("Stream write error: %1").arg(FStream.errorString()));
}

void TfrxPropertyRecordWriter::WriteBinaryProperty(QStringView Name, QByteArrayView Value) {
  const QByteArray NameBytes = Name.toUtf8();
  if (NameBytes.isEmpty() || NameBytes.size() > 255)
    throw EStreamError(QStringLiteral("Invalid property name \"%1\"").arg(Name));
  if (Value.size() > std::numeric_limits<qint32>::max()) throw EStreamError(QStringLiteral("Stream write error"));
  // Sized for the largest header the checks allow. Name "Data" with 3 value bytes gives a 10-byte
  // header: 04, the four name bytes, 0A, 03 00 00 00.
  char Header[1 + 255 + 1 + 4];
  qsizetype Length = 0;
  Header[Length++] = static_cast<char>(NameBytes.size());
  for (char Byte : NameBytes) Header[Length++] = Byte;
  Header[Length++] = static_cast<char>(vaBinary);
  qToLittleEndian(static_cast<qint32>(Value.size()), Header + Length);
  Length += 4;
  Write(QByteArrayView(Header, Length));
  Write(Value);
}

bool TfrxPropertyRecordReader::ReadProperties(const THandler& Handler) const {
  qsizetype Position = 0;
  const qsizetype Size = FData.size();
  while (Position < Size) {
    const qsizetype NameLength = static_cast<quint8>(FData[Position]);
    // No property has an empty name; such a byte is not the start of a record.
    if (NameLength == 0 || Size - Position - 1 < NameLength + 1 + 4) return false;
    const QString Name = QString::fromUtf8(FData.sliced(Position + 1, NameLength));
    Position += 1 + NameLength;
    const quint8 ValueType = static_cast<quint8>(FData[Position++]);
    // Only binary values carry their own length; after any other type the
    // next record cannot be found.
    if (ValueType != vaBinary) return false;
    const qint32 Count = qFromLittleEndian<qint32>(FData.data() + Position);
    Position += 4;
    // The check before the name already proved the count's four bytes present; comparing Count
    // with Size - Position instead of adding to Position cannot overflow.
    if (Count < 0 || Count > Size - Position) return false;
    Handler(Name, ValueType, FData.sliced(Position, Count));
    Position += Count;
  }
  return true;
}

QByteArray BytesToHex(QByteArrayView Bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  // Left uninitialised because the loop writes both digits of every byte; 0xA5 gives "A5".
  QByteArray Hex(Bytes.size() * 2, Qt::Uninitialized);
  char* Out = Hex.data();
  for (char Byte : Bytes) {
    const auto Value = static_cast<quint8>(Byte);
    *Out++ = Digits[Value >> 4];
    *Out++ = Digits[Value & 0x0F];
  }
  return Hex;
}

namespace {

int HexDigit(char16_t Ch) {
  if (Ch >= '0' && Ch <= '9') return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}

// Going through quint8 makes a byte above 127 a code from 128 to 255, which HexDigit rejects,
// instead of a negative value.
char16_t CodeOf(char Ch) { return static_cast<quint8>(Ch); }
char16_t CodeOf(QChar Ch) { return Ch.unicode(); }

template <class TView>
QByteArray HexToBytesOf(TView Hex) {
  // Starts zeroed, so after the break the rest stays 0; "41ZZ42" gives 41 00 00.
  QByteArray Bytes(Hex.size() / 2, '\0');
  for (qsizetype I = 0; I < Bytes.size(); ++I) {
    const int High = HexDigit(CodeOf(Hex[2 * I]));
    const int Low = HexDigit(CodeOf(Hex[2 * I + 1]));
    if (High < 0 || Low < 0) break;
    Bytes[I] = static_cast<char>(High << 4 | Low);
  }
  return Bytes;
}

}  // namespace

QByteArray HexToBytes(QByteArrayView Hex) { return HexToBytesOf(Hex); }
QByteArray HexToBytes(QStringView Hex) { return HexToBytesOf(Hex); }
