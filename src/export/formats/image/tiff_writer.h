#pragma once

#include <QByteArray>
#include <QImage>

// How the rows of a TIFF image are stored: as they are, each row in
// PackBits runs, or all rows through zlib's deflate.
enum TfrxTIFFCompression { tcNone, tcPackBits, tcDeflate };

// A little-endian TIFF file written one image after another: a one-bit
// image (QImage::Format_Mono or MonoLSB) as black and white, anything else
// as 8-bit RGB. Each image carries its resolution (dots per inch, stored
// as 10 x Resolution over 10; only the numerator's low 16 bits are kept),
// the software name "Folioforge" and one strip holding all its rows,
// compressed as asked.
class TfrxTIFFWriter {
 public:
  explicit TfrxTIFFWriter(int Resolution, TfrxTIFFCompression Compression = tcNone)
      : FResolution(Resolution), FCompression(Compression) {}

  // Appends one image; the first one starts the file.
  void Add(const QImage& Image);
  const QByteArray& Data() const { return FData; }

 private:
  void Put16(int Value);
  void Put32(quint32 Value);
  void Patch32(qsizetype At, quint32 Value);
  void Entry(int Tag, int Type, quint32 Count, quint32 Value);

  int FResolution;
  TfrxTIFFCompression FCompression;
  QByteArray FData;
  // Where the offset of the next image directory goes.
  qsizetype FNextIfd = 0;
};
