#include "export/formats/image/tiff_writer.h"

#include <zlib.h>

#include "platform/exception.h"

namespace {

enum TTiffType { ttShort = 3, ttLong = 4, ttAscii = 2, ttRational = 5 };

// The values of the Compression tag.
int CompressionTag(TfrxTIFFCompression Compression) {
  switch (Compression) {
    case tcPackBits:
      return 32773;
    case tcDeflate:
      return 8;
    default:
      return 1;
  }
}

// One row in PackBits runs: n + 1 literal bytes after a header n of 0..127,
// or one byte repeated 1 - n times after a header n of -127..-1. A literal
// stretch ends where three equal bytes begin, which pay off as a run.
void AppendPackBits(const uchar* Row, int Length, QByteArray& Out) {
  int i = 0;
  while (i < Length) {
    int run = 1;
    while (i + run < Length && run < 128 && Row[i + run] == Row[i]) ++run;
    if (run >= 2) {
      Out += char(1 - run);
      Out += char(Row[i]);
      i += run;
      continue;
    }
    const int start = i;
    while (i < Length && i - start < 128 && !(i + 2 < Length && Row[i] == Row[i + 1] && Row[i] == Row[i + 2])) ++i;
    Out += char(i - start - 1);
    Out.append(reinterpret_cast<const char*>(Row + start), i - start);
  }
}

QByteArray Deflated(const QByteArray& Rows) {
  uLongf size = compressBound(uLong(Rows.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Rows.constData()),
                uLong(Rows.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EStreamError(QStringLiteral("The TIFF image cannot be compressed"));
  out.truncate(qsizetype(size));
  return out;
}

}  // namespace

void TfrxTIFFWriter::Put16(int Value) {
  FData += char(Value & 0xFF);
  FData += char((Value >> 8) & 0xFF);
}

void TfrxTIFFWriter::Put32(quint32 Value) {
  for (int shift = 0; shift < 32; shift += 8) FData += char((Value >> shift) & 0xFF);
}

void TfrxTIFFWriter::Patch32(qsizetype At, quint32 Value) {
  for (int i = 0; i < 4; ++i) FData[At + i] = char((Value >> (8 * i)) & 0xFF);
}

void TfrxTIFFWriter::Entry(int Tag, int Type, quint32 Count, quint32 Value) {
  Put16(Tag);
  Put16(Type);
  Put32(Count);
  Put32(Value);
}

void TfrxTIFFWriter::Add(const QImage& Image) {
  if (FData.isEmpty()) {
    FData += "II";
    Put16(42);
    FNextIfd = FData.size();
    Put32(0);
  }
  const bool mono = Image.depth() == 1;
  const QImage source = mono ? Image.convertToFormat(QImage::Format_Mono) : Image.convertToFormat(QImage::Format_RGB32);
  const int width = source.width(), height = source.height();

  // The resolution as a rational: only the numerator's low 16 bits are kept.
  const qsizetype xResolution = FData.size();
  for (int i = 0; i < 2; ++i) {
    Put32(quint32(10 * FResolution) & 0xFFFF);
    Put32(10);
  }
  const qsizetype yResolution = xResolution + 8;
  qsizetype bitsPerSample = 0;
  if (!mono) {
    bitsPerSample = FData.size();
    for (int i = 0; i < 3; ++i) Put16(8);
  }
  // The software name ends in a zero byte, as TIFF's text values must
  // (readers warn about "Folioforge" without it).
  const qsizetype software = FData.size();
  FData += QByteArray("Folioforge", 11);

  // Uncompressed rows go straight into the file; the others are gathered
  // and compressed first. Each row is padded to whole bytes.
  const int rowBytes = mono ? (width + 7) / 8 : width * 3;
  const qsizetype rows = FData.size();
  QByteArray gathered;
  QByteArray& target = FCompression == tcNone ? FData : gathered;
  // The file says black is zero: each bit is the pixel's brightness,
  // whichever colour the image's own table puts first.
  const bool whiteIsOne = mono && qGray(source.color(1)) > qGray(source.color(0));
  QByteArray row(rowBytes, Qt::Uninitialized);
  for (int y = 0; y < height; ++y) {
    const uchar* line = source.constScanLine(y);
    if (mono) {
      for (int b = 0; b < rowBytes; ++b) row[b] = char(whiteIsOne ? line[b] : ~line[b]);
    } else {
      for (int x = 0; x < width; ++x) {
        const QRgb pixel = reinterpret_cast<const QRgb*>(line)[x];
        row[3 * x] = char(qRed(pixel));
        row[3 * x + 1] = char(qGreen(pixel));
        row[3 * x + 2] = char(qBlue(pixel));
      }
    }
    // PackBits runs never cross the end of a row.
    if (FCompression == tcPackBits)
      AppendPackBits(reinterpret_cast<const uchar*>(row.constData()), rowBytes, target);
    else
      target += row;
  }
  if (FCompression == tcPackBits) FData += gathered;
  if (FCompression == tcDeflate) FData += Deflated(gathered);
  const qsizetype stripBytes = FData.size() - rows;
  if (mono) Put32(0);
  // Directories start on a word boundary.
  if (FData.size() % 2 != 0) FData += char(0);

  const qsizetype ifd = FData.size();
  Patch32(FNextIfd, quint32(ifd));
  Put16(mono ? 14 : 15);
  Entry(254, ttLong, 1, 0);
  Entry(256, ttShort, 1, quint32(width));
  Entry(257, ttShort, 1, quint32(height));
  if (mono)
    Entry(258, ttShort, 1, 1);
  else
    Entry(258, ttShort, 3, quint32(bitsPerSample));
  Entry(259, ttShort, 1, quint32(CompressionTag(FCompression)));
  Entry(262, ttShort, 1, mono ? 1 : 2);
  Entry(273, ttLong, 1, quint32(rows));
  Entry(277, ttShort, 1, mono ? 1 : 3);
  Entry(278, ttLong, 1, quint32(height));
  Entry(279, ttLong, 1, quint32(stripBytes));
  Entry(282, ttRational, 1, quint32(xResolution));
  Entry(283, ttRational, 1, quint32(yResolution));
  if (!mono) Entry(284, ttShort, 1, 1);
  Entry(296, ttShort, 1, 2);
  Entry(305, ttAscii, 11, quint32(software));
  FNextIfd = FData.size();
  Put32(0);
}
