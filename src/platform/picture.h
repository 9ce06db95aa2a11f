#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

#include "platform/canvas.h"

// A graphic keeps its image in its own file form (a BMP, JPEG, PNG, GIF or
// icon file, an enhanced or placeable metafile) exactly as it was loaded, and
// decodes it only when asked to. Its size comes from the file's header, so
// that loading a prepared report with many pictures costs no decoding.
//
// Loading never fails for bad data: a graphic whose header cannot be read
// keeps the bytes but is Empty() and has a size of 0 x 0.
class TGraphic {
 public:
  virtual ~TGraphic();
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  // The graphic's class name as stored in a picture's "Data" record.
  virtual QString ClassName() const = 0;
  // A new graphic of the same class holding the same bytes.
  std::unique_ptr<TGraphic> Clone() const;

  // The graphic in its own file form.
  const QByteArray& Data() const { return FData; }
  void LoadFromData(QByteArray Data);
  // Writes the file form at the stream's position; EStreamError when the
  // stream takes fewer bytes.
  void SaveToStream(QIODevice& Stream) const;
  // Reads from the stream's position to its end.
  void LoadFromStream(QIODevice& Stream);

  // Natural size in pixels (96 per inch for metafiles), 0 when the header
  // cannot be read.
  int Width() const { return FSize.width(); }
  int Height() const { return FSize.height(); }
  // No bytes, or bytes whose header gives no image.
  bool Empty() const { return FSize.isEmpty(); }

  // The decoded image of a raster graphic, decoded on the first call and kept
  // until the data changes or the budget below drops it. A null image when the
  // data is damaged or truncated, when the image has more than MaxImagePixels
  // pixels, and for metafiles (those are played by TEmfPlayer). The cache,
  // shared by all graphics, makes this unsafe to call from two threads at once.
  QImage Image() const;
  static constexpr qint64 MaxImagePixels = 100'000'000;

  // Decoded images are kept within a budget that all graphics share: before
  // an image is decoded, and after, the images used least recently are
  // dropped until the budget holds (they are decoded again when asked for).
  // The image just decoded is kept even when it alone is over the budget.
  // A report whose pages show many large pictures thus holds a few of them
  // decoded, not all.
  static constexpr qint64 DefaultDecodedImageBudget = qint64(256) << 20;
  static qint64 DecodedImageBudget();
  static void SetDecodedImageBudget(qint64 Bytes);
  // Bytes of the decoded images that all graphics hold now.
  static qint64 DecodedImageBytes();

  // Stretches the graphic into Dest: the decoded image (Smooth: filtered
  // scaling), or the metafile played. Nothing for an image that does not
  // decode; a metafile drawn up to its first damaged record.
  virtual void Draw(Canvas& Target, const TRect& Dest, bool Smooth) const;

  // The graphic's part of a picture's "Data" record: its file form, with a
  // byte count in front for the classes that have one.
  virtual void WriteRecordData(QByteArray& Out) const;
  // Takes the graphic from that part; false (graphic left unchanged) when the
  // count does not fit the bytes that are there.
  virtual bool ReadRecordData(QByteArrayView Data);

 protected:
  TGraphic() = default;
  // The image size told by the header of Data, an empty size when there is none.
  virtual QSize ReadHeaderSize(const QByteArray& Data) const = 0;
  // Decodes Data() (not empty) for Image(); a null image by default.
  virtual QImage DecodeImage() const;

  // Record data that is a signed 32-bit little-endian count followed by that
  // many bytes of the file form.
  void WriteCountedRecordData(QByteArray& Out) const;
  bool ReadCountedRecordData(QByteArrayView Data);

 private:
  friend struct TDecodedImages;
  // Forgets the decoded image, which leaves the list of decoded images.
  void DropImage() const;

  QByteArray FData;
  QSize FSize;
  mutable QImage FImage;
  mutable bool FImageDecoded = false;
  // The list of graphics holding a decoded image, least recently used first.
  mutable const TGraphic* FOlder = nullptr;
  mutable const TGraphic* FNewer = nullptr;
  mutable qint64 FImageBytes = 0;  // counted in the budget; 0 when not listed
};

// Raster graphics that Qt's image readers size and decode.
class TRasterGraphic : public TGraphic {
 protected:
  explicit TRasterGraphic(const char* Format) : FFormat(Format) {}
  QSize ReadHeaderSize(const QByteArray& Data) const override;
  QImage DecodeImage() const override { return DecodeBytes(Data()); }
  // The image in Bytes, a file of the class's format.
  QImage DecodeBytes(const QByteArray& Bytes) const;

 private:
  const char* FFormat;  // Qt's image format name
};

// A BMP file (beginning "BM"), of any bit depth, stored bottom-up or
// top-down. Its record data is counted.
class TBitmap final : public TRasterGraphic {
 public:
  TBitmap() : TRasterGraphic("bmp") {}
  QString ClassName() const override { return QStringLiteral("TBitmap"); }
  void WriteRecordData(QByteArray& Out) const override { WriteCountedRecordData(Out); }
  bool ReadRecordData(QByteArrayView Data) override { return ReadCountedRecordData(Data); }

 protected:
  // Qt's reader fills the missing rows of a truncated uncompressed bitmap;
  // such a bitmap gives a null image here.
  QImage DecodeImage() const override;
};

// A JPEG file, read with libjpeg. Its record data is counted.
class TJPEGImage final : public TGraphic {
 public:
  QString ClassName() const override { return QStringLiteral("TJPEGImage"); }
  void WriteRecordData(QByteArray& Out) const override { WriteCountedRecordData(Out); }
  bool ReadRecordData(QByteArrayView Data) override { return ReadCountedRecordData(Data); }

 protected:
  QSize ReadHeaderSize(const QByteArray& Data) const override;
  QImage DecodeImage() const override;
};

// A PNG file; its record data is the file with no count.
class TPngImage final : public TRasterGraphic {
 public:
  TPngImage() : TRasterGraphic("png") {}
  QString ClassName() const override { return QStringLiteral("TPngImage"); }
};

// An icon file; its record data is the file with no count. The first image
// of the file gives the size; the largest image is the one decoded.
class TIcon final : public TRasterGraphic {
 public:
  TIcon() : TRasterGraphic("ico") {}
  QString ClassName() const override { return QStringLiteral("TIcon"); }

 protected:
  QImage DecodeImage() const override;
};

// A GIF file; its record data is the file with no count, and its image the
// first frame. Reading a picture
// from a stream never takes data for one (GIF pictures travel only in the
// "Data" record).
class TGIFImage final : public TRasterGraphic {
 public:
  TGIFImage() : TRasterGraphic("gif") {}
  QString ClassName() const override { return QStringLiteral("TGIFImage"); }

 protected:
  // Only the blocks up to the end of the first frame reach Qt's reader,
  // and only when they are all there: its work then stays bounded by one
  // frame, however many frames or stray image descriptors follow.
  QImage DecodeImage() const override;
};

// An enhanced metafile, or a placeable metafile (a Windows metafile behind
// the 22-byte header beginning D7 CD C6 9A).
//
// Size of an enhanced metafile: its header's frame rectangle (0.01 mm)
// converted at 96 pixels per inch, right - left by bottom - top, rounded;
// when the frame is empty or inverted, the bounds rectangle (device pixels,
// both edges inclusive). Size of a placeable metafile: its bounding box
// divided by its units per inch, at 96 pixels per inch.
//
// Its record data is a signed 32-bit count that includes its own four bytes,
// then the metafile.
class TMetafile final : public TGraphic {
 public:
  TMetafile() = default;
  QString ClassName() const override { return QStringLiteral("TMetafile"); }
  // Plays an enhanced metafile; placeable metafiles draw nothing yet.
  void Draw(Canvas& Target, const TRect& Dest, bool Smooth) const override;
  void WriteRecordData(QByteArray& Out) const override;
  bool ReadRecordData(QByteArrayView Data) override;

 protected:
  QSize ReadHeaderSize(const QByteArray& Data) const override;
};

// Owns at most one graphic: a picture of a picture view or a page background.
class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TGraphic* Graphic() const { return FGraphic.get(); }
  bool HasGraphic() const { return FGraphic != nullptr; }
  void SetGraphic(std::unique_ptr<TGraphic> Graphic);
  // Takes a copy of the source's graphic (none when the source has none).
  void Assign(const TPicture& Source);
  void Clear();
  // The graphic's size; 0 without graphic.
  int Width() const;
  int Height() const;

  // Tells the format from the data at the stream's position and reads the
  // graphic to the stream's end. Data of no known format, or whose header
  // does not give an image, leaves the picture without graphic; nothing is
  // raised for bad data, and the stream is then moved back to where it stood
  // (unless it is sequential).
  void LoadFromStream(QIODevice& Stream);
  // Writes the graphic's file form; nothing without graphic.
  void SaveToStream(QIODevice& Stream) const;

  // The value of the picture's "Data" record: the graphic's class name as a
  // length byte and UTF-8 bytes, then the graphic's record data. Empty
  // without graphic (no record is written then).
  QByteArray DataRecordValue() const;
  // Reads such a value. An unknown class name, a count that does not fit the
  // bytes that are there, or data whose header gives no image leave the
  // picture without graphic.
  void ReadDataRecordValue(QByteArrayView Value);

  // Called after every change of the graphic (load, assign, clear).
  std::function<void()> OnChange;

  // The class name of the graphic whose file form Head begins with, or an
  // empty text. In this order: at least 14 bytes beginning "BM" (bitmap);
  // FF D8 (JPEG); the 8-byte PNG signature; at least 22 bytes beginning
  // D7 CD C6 9A (placeable metafile); at least 100 bytes with " EMF" at
  // offset 40 (enhanced metafile); at least 6 bytes beginning 00 00 01 00
  // (icon: reserved word 0, type 1).
  static QString GraphicClassOf(QByteArrayView Head);
  // A new, empty graphic of a known class (letter case ignored), or none.
  static std::unique_ptr<TGraphic> CreateGraphic(QStringView ClassName);

 private:
  void Changed();

  std::unique_ptr<TGraphic> FGraphic;
};
