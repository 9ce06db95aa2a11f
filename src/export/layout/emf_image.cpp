#include "export/layout/emf_image.h"

#include <QtEndian>

namespace {

constexpr quint32 EMR_HEADER = 1;
constexpr quint32 EMR_EOF = 14;
constexpr quint32 EMR_STRETCHDIBITS = 81;
constexpr quint32 kHeaderSize = 88;
constexpr quint32 kStretchSize = 80;  // without the bitmap header and bits
constexpr quint32 kBitmapInfoSize = 40;
constexpr quint32 kEofSize = 20;

void Put32(QByteArray& Out, quint32 Value) {
  char bytes[4];
  qToLittleEndian(Value, bytes);
  Out.append(bytes, 4);
}

void Put16(QByteArray& Out, quint16 Value) {
  char bytes[2];
  qToLittleEndian(Value, bytes);
  Out.append(bytes, 2);
}

void PutRect(QByteArray& Out, qint32 Left, qint32 Top, qint32 Right, qint32 Bottom) {
  Put32(Out, quint32(Left));
  Put32(Out, quint32(Top));
  Put32(Out, quint32(Right));
  Put32(Out, quint32(Bottom));
}

}  // namespace

QByteArray frxImageAsEmf(const QImage& Image) {
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
  const qint32 w = rgb.width(), h = rgb.height();
  const quint32 stride = (quint32(w) * 3 + 3) & ~3u;
  const quint32 bitsSize = stride * quint32(h);
  const quint32 stretchSize = kStretchSize + kBitmapInfoSize + bitsSize;
  const quint32 total = kHeaderSize + stretchSize + kEofSize;

  QByteArray out;
  out.reserve(qsizetype(total));
  // Header: bounds in pixels, frame in hundredths of a millimetre.
  Put32(out, EMR_HEADER);
  Put32(out, kHeaderSize);
  PutRect(out, 0, 0, w - 1, h - 1);
  PutRect(out, 0, 0, qint32(qRound((w - 1) * 2540.0 / 96)), qint32(qRound((h - 1) * 2540.0 / 96)));
  Put32(out, 0x464D4520);  // " EMF"
  Put32(out, 0x00010000);
  Put32(out, total);
  Put32(out, 3);  // records
  Put16(out, 1);  // handles: only the reserved one
  Put16(out, 0);
  Put32(out, 0);  // description
  Put32(out, 0);
  Put32(out, 0);  // palette entries
  // The reference device: an A4 sheet at 96 pixels per inch.
  Put32(out, 794);
  Put32(out, 1123);
  Put32(out, 210);
  Put32(out, 297);

  Put32(out, EMR_STRETCHDIBITS);
  Put32(out, stretchSize);
  PutRect(out, 0, 0, w - 1, h - 1);
  Put32(out, 0);  // destination x, y
  Put32(out, 0);
  Put32(out, 0);  // source x, y
  Put32(out, 0);
  Put32(out, quint32(w));  // source size
  Put32(out, quint32(h));
  Put32(out, kStretchSize);  // bitmap header offset and size
  Put32(out, kBitmapInfoSize);
  Put32(out, kStretchSize + kBitmapInfoSize);  // bits offset and size
  Put32(out, bitsSize);
  Put32(out, 0);           // DIB_RGB_COLORS
  Put32(out, 0x00CC0020);  // SRCCOPY
  Put32(out, quint32(w));  // destination size
  Put32(out, quint32(h));
  // BITMAPINFOHEADER of a bottom-up 24-bit bitmap.
  Put32(out, kBitmapInfoSize);
  Put32(out, quint32(w));
  Put32(out, quint32(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, bitsSize);
  Put32(out, 3780);  // 96 pixels per inch in pixels per metre
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  const QByteArray padding(qsizetype(stride - quint32(w) * 3), '\0');
  for (qint32 y = h - 1; y >= 0; --y) {
    const uchar* line = rgb.constScanLine(y);
    for (qint32 x = 0; x < w; ++x) {
      out += char(line[x * 3 + 2]);
      out += char(line[x * 3 + 1]);
      out += char(line[x * 3]);
    }
    out += padding;
  }

  Put32(out, EMR_EOF);
  Put32(out, kEofSize);
  Put32(out, 0);  // palette entries
  Put32(out, 16);
  Put32(out, kEofSize);
  return out;
}
