#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include "platform/exception.h"

// A record whose parameters are shorter than its type needs, or that points
// outside itself.
class EEmfRecordError : public Exception {
 public:
  using Exception::Exception;
};

// Record types of an enhanced metafile that the player interprets.
enum TEmfRecordType : quint32 {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_EXTCREATEPEN = 95,
};

// One record: its type and its bytes after the 8-byte type and size. Reads
// of the parameters are checked against the record and raise
// EEmfRecordError when they go past its end.
class TEmfRecord {
 public:
  TEmfRecord(quint32 Type, QByteArrayView Params) : FType(Type), FParams(Params) {}
  quint32 Type() const { return FType; }
  qsizetype Size() const { return FParams.size(); }

  qint32 Int32(qsizetype Offset) const;
  quint32 UInt32(qsizetype Offset) const { return static_cast<quint32>(Int32(Offset)); }
  qint16 Int16(qsizetype Offset) const;
  quint8 Byte(qsizetype Offset) const;
  float Float(qsizetype Offset) const;
  QPoint Point(qsizetype Offset) const { return QPoint(Int32(Offset), Int32(Offset + 4)); }
  QPoint Point16(qsizetype Offset) const { return QPoint(Int16(Offset), Int16(Offset + 2)); }
  // Left, top, right, bottom as stored, right and bottom included or not as
  // the record type says.
  QRect Box(qsizetype Offset) const;
  // Length bytes at Offset (offsets that the record itself stores count from
  // the record's start: subtract 8).
  QByteArrayView Bytes(qsizetype Offset, qint64 Length) const;
  // Count UTF-16 units at Offset.
  QString Utf16(qsizetype Offset, qint64 Count) const;

 private:
  void Check(qsizetype Offset, qint64 Length) const;

  quint32 FType;
  QByteArrayView FParams;
};

// What the header record tells about the picture.
struct TEmfHeader {
  QRect Bounds;       // device pixels of the reference device, edges included
  QRect Frame;        // 0.01 mm, edges included
  QSize Device;       // reference device in pixels
  QSize Millimeters;  // reference device in millimetres
};

// Walks the records of an enhanced metafile. The first record must be a
// valid header. Next() stops at the end-of-file record, at the end of the
// data, and at the first record whose size is below 8, not a multiple of 4
// or past the data; Damaged() tells the last case apart.
class TEmfReader {
 public:
  explicit TEmfReader(QByteArrayView Data);
  TEmfReader(const TEmfReader&) = delete;
  TEmfReader& operator=(const TEmfReader&) = delete;

  bool Valid() const { return FValid; }
  const TEmfHeader& Header() const { return FHeader; }
  // The record after the previous one; false at the end.
  bool Next(TEmfRecord& Record);
  bool Damaged() const { return FDamaged; }

 private:
  QByteArrayView FData;
  qsizetype FPos = 0;
  bool FValid = false;
  bool FDamaged = false;
  bool FEnded = false;
  TEmfHeader FHeader;
};
