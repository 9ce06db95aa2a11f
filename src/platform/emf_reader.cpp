/*
 * Parses enhanced metafile bytes: TEmfReader's constructor reads and checks the header record,
 * then each Next() call cuts the following record out of the data by its stored size. TEmfRecord
 * reads little-endian fields from a record's parameters, with every read bounds-checked first so
 * that a short record raises EEmfRecordError. The reader's FEnded and FDamaged flags stop all
 * further reads once set.
 */
#include "platform/emf_reader.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr qsizetype kRecordHeaderSize = 8;
constexpr qsizetype kHeaderRecordMinSize = 88;
constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"

}  // namespace

// TEmfRecord

void TEmfRecord::Check(qsizetype Offset, qint64 Length) const {
  // Compares Length with the space left rather than adding Offset and Length, so huge values
  // cannot overflow. Example: with 10 parameter bytes, Int32(8) needs 4 but only 2 remain, and the
  // message reports a record of 18 bytes and offset 16.
  if (Offset < 0 || Length < 0 || Offset > FParams.size() || Length > FParams.size() - Offset)
    throw EEmfRecordError(QStringLiteral("Metafile record %1 of %2 bytes is too short for %3 bytes at offset %4")
                              .arg(FType)
                              .arg(FParams.size() + kRecordHeaderSize)
                              .arg(Length)
                              .arg(Offset + kRecordHeaderSize));
}

qint32 TEmfRecord::Int32(qsizetype Offset) const {
  Check(Offset, 4);
  return qFromLittleEndian<qint32>(FParams.data() + Offset);
}

qint16 TEmfRecord::Int16(qsizetype Offset) const {
  Check(Offset, 2);
  return qFromLittleEndian<qint16>(FParams.data() + Offset);
}

quint8 TEmfRecord::Byte(qsizetype Offset) const {
  Check(Offset, 1);
  return static_cast<quint8>(FParams[Offset]);
}

float TEmfRecord::Float(qsizetype Offset) const {
  // The bits are copied, not cast, to reinterpret them as a float without breaking aliasing rules.
  const quint32 Bits = UInt32(Offset);
  float Value;
  std::memcpy(&Value, &Bits, sizeof Value);
  return Value;
}

QRect TEmfRecord::Box(qsizetype Offset) const {
  return QRect(QPoint(Int32(Offset), Int32(Offset + 4)), QPoint(Int32(Offset + 8), Int32(Offset + 12)));
}

QByteArrayView TEmfRecord::Bytes(qsizetype Offset, qint64 Length) const {
  Check(Offset, Length);
  return FParams.sliced(Offset, static_cast<qsizetype>(Length));
}

QString TEmfRecord::Utf16(qsizetype Offset, qint64 Count) const {
  // The byte range is checked before the string is allocated, so a negative or oversized Count
  // throws first.
  const QByteArrayView Units = Bytes(Offset, 2 * Count);
  QString Text(static_cast<qsizetype>(Count), Qt::Uninitialized);
  for (qsizetype I = 0; I < Text.size(); ++I) Text[I] = QChar(qFromLittleEndian<quint16>(Units.data() + 2 * I));
  return Text;
}

// TEmfReader

TEmfReader::TEmfReader(QByteArrayView Data) : FData(Data) {
  TEmfRecord Header(0, {});
  // Size() counts only parameter bytes, so the minimum is 80, which also covers the signature read
  // at offset 32.
  if (!Next(Header) || Header.Type() != EMR_HEADER || Header.Size() < kHeaderRecordMinSize - kRecordHeaderSize ||
      Header.UInt32(32) != kEmfSignature) {
    FDamaged = true;
    return;
  }
  FHeader.Bounds = Header.Box(0);
  FHeader.Frame = Header.Box(16);
  FHeader.Device = QSize(Header.Int32(64), Header.Int32(68));
  FHeader.Millimeters = QSize(Header.Int32(72), Header.Int32(76));
  FValid = true;
}

bool TEmfReader::Next(TEmfRecord& Record) {
  if (FEnded || FDamaged || FData.size() - FPos < kRecordHeaderSize) return false;
  const quint32 Type = qFromLittleEndian<quint32>(FData.data() + FPos);
  const quint32 Size = qFromLittleEndian<quint32>(FData.data() + FPos + 4);
  // The earlier check keeps the remaining length non-negative, so widening it to compare with Size
  // is exact.
  if (Size < kRecordHeaderSize || Size % 4 != 0 || Size > quint64(FData.size() - FPos)) {
    FDamaged = true;
    return false;
  }
  Record = TEmfRecord(Type, FData.sliced(FPos + kRecordHeaderSize, Size - kRecordHeaderSize));
  FPos += Size;
  // The end-of-file record is consumed but not handed out: Next() returns false for it.
  if (Type == EMR_EOF) {
    FEnded = true;
    return false;
  }
  return true;
}
