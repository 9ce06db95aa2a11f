#include "platform/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/emf_player.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"

namespace {

qint32 ReadInt32(const char* Bytes) { return qFromLittleEndian<qint32>(Bytes); }
qint16 ReadInt16(const char* Bytes) { return qFromLittleEndian<qint16>(Bytes); }
quint16 ReadWord(const char* Bytes) { return qFromLittleEndian<quint16>(Bytes); }

void AppendInt32(QByteArray& Out, qint32 Value) {
  char Bytes[4];
  qToLittleEndian(Value, Bytes);
  Out.append(Bytes, 4);
}

// The record counts are signed 32-bit; a graphic too large for one cannot be
// stored in a record.
qint32 RecordCount(qsizetype Size) {
  if (Size > std::numeric_limits<qint32>::max()) throw EStreamError(QStringLiteral("Stream write error"));
  return static_cast<qint32>(Size);
}

// Rounds a length converted between units, half away from zero.
int ScaledLength(double Length) {
  const double Rounded = std::round(Length);
  if (!(Rounded > 0) || Rounded > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(Rounded);
}

constexpr char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
constexpr qsizetype kPlaceableHeaderSize = 22;
constexpr qsizetype kEmfHeaderMinSize = 88;

// The class fixes the format: a bitmap holding PNG bytes is no bitmap.
std::unique_ptr<QImageReader> OpenReader(QBuffer& Buffer, const char* Format) {
  auto Reader = std::make_unique<QImageReader>(&Buffer, Format);
  Reader->setAutoDetectImageFormat(false);
  // Room for MaxImagePixels pixels of 32 bits, above Qt's default limit.
  Reader->setAllocationLimit(512);
  return Reader;
}

// Reads the reader's current image unless its header declares more pixels
// than a picture may have; reading a damaged image gives a null image.
QImage ReadBoundedImage(QImageReader& Reader) {
  const QSize Size = Reader.size();
  const qint64 Pixels = qint64(std::abs(Size.width())) * std::abs(Size.height());
  if (Pixels == 0 || Pixels > TGraphic::MaxImagePixels) return QImage();
  QImage Image;
  if (!Reader.read(&Image)) return QImage();
  return Image;
}

}  // namespace

// The graphics that hold a decoded image, least recently used first, and the
// bytes those images take.
struct TDecodedImages {
  const TGraphic* Oldest = nullptr;
  const TGraphic* Newest = nullptr;
  qint64 Bytes = 0;
  qint64 Budget = TGraphic::DefaultDecodedImageBudget;

  static TDecodedImages& Get() {
    static TDecodedImages Images;
    return Images;
  }

  void Unlink(const TGraphic& Graphic) {
    (Graphic.FOlder ? Graphic.FOlder->FNewer : Oldest) = Graphic.FNewer;
    (Graphic.FNewer ? Graphic.FNewer->FOlder : Newest) = Graphic.FOlder;
    Graphic.FOlder = Graphic.FNewer = nullptr;
    Bytes -= Graphic.FImageBytes;
    Graphic.FImageBytes = 0;
  }

  // Adds the graphic's image as the most recently used (or moves it there).
  void Use(const TGraphic& Graphic, qint64 ImageBytes) {
    if (Graphic.FImageBytes > 0) Unlink(Graphic);
    if (ImageBytes <= 0) return;
    Graphic.FOlder = Newest;
    (Newest ? Newest->FNewer : Oldest) = &Graphic;
    Newest = &Graphic;
    Graphic.FImageBytes = ImageBytes;
    Bytes += ImageBytes;
  }

  // Drops the least recently used images, never Keep's, until Extra more
  // bytes fit in the budget.
  void MakeRoom(qint64 Extra, const TGraphic* Keep) {
    for (const TGraphic* Graphic = Oldest; Graphic && Bytes + Extra > Budget;) {
      const TGraphic* Next = Graphic->FNewer;
      if (Graphic != Keep) Graphic->DropImage();
      Graphic = Next;
    }
  }
};

// TGraphic

TGraphic::~TGraphic() { DropImage(); }

void TGraphic::DropImage() const {
  if (FImageBytes > 0) TDecodedImages::Get().Unlink(*this);
  FImage = QImage();
  FImageDecoded = false;
}

qint64 TGraphic::DecodedImageBudget() { return TDecodedImages::Get().Budget; }

void TGraphic::SetDecodedImageBudget(qint64 Bytes) {
  TDecodedImages& Images = TDecodedImages::Get();
  Images.Budget = std::max<qint64>(Bytes, 0);
  Images.MakeRoom(0, Images.Newest);
}

qint64 TGraphic::DecodedImageBytes() { return TDecodedImages::Get().Bytes; }

std::unique_ptr<TGraphic> TGraphic::Clone() const {
  std::unique_ptr<TGraphic> Copy = TPicture::CreateGraphic(ClassName());
  Copy->FData = FData;
  Copy->FSize = FSize;
  return Copy;
}

void TGraphic::LoadFromData(QByteArray Data) {
  FSize = Data.isEmpty() ? QSize() : ReadHeaderSize(Data);
  if (FSize.isEmpty()) FSize = QSize(0, 0);
  FData = std::move(Data);
  DropImage();
}

void TGraphic::SaveToStream(QIODevice& Stream) const {
  if (FData.isEmpty()) return;
  if (Stream.write(FData) != FData.size())
    throw EStreamError(QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

void TGraphic::LoadFromStream(QIODevice& Stream) { LoadFromData(Stream.readAll()); }

QImage TGraphic::Image() const {
  TDecodedImages& Images = TDecodedImages::Get();
  if (!FImageDecoded) {
    // Room first for the image at 32 bits a pixel, as its header tells it.
    Images.MakeRoom(qint64(Width()) * Height() * 4, nullptr);
    FImage = Empty() ? QImage() : DecodeImage();
    // Whatever a reader made of the data, no picture is larger than this.
    if (qint64(FImage.width()) * FImage.height() > MaxImagePixels) FImage = QImage();
    FImageDecoded = true;
  }
  Images.Use(*this, FImage.sizeInBytes());
  Images.MakeRoom(0, this);
  return FImage;
}

QImage TGraphic::DecodeImage() const { return QImage(); }

void TGraphic::Draw(Canvas& Target, const TRect& Dest, bool Smooth) const {
  const QImage Decoded = Image();
  if (!Decoded.isNull()) Target.StretchDraw(Dest, Decoded, Smooth);
}

void TGraphic::WriteRecordData(QByteArray& Out) const { Out.append(FData); }

bool TGraphic::ReadRecordData(QByteArrayView Data) {
  LoadFromData(Data.toByteArray());
  return true;
}

void TGraphic::WriteCountedRecordData(QByteArray& Out) const {
  AppendInt32(Out, RecordCount(FData.size()));
  Out.append(FData);
}

bool TGraphic::ReadCountedRecordData(QByteArrayView Data) {
  if (Data.size() < 4) return false;
  const qint32 Count = ReadInt32(Data.data());
  if (Count < 0 || Count > Data.size() - 4) return false;
  LoadFromData(Data.sliced(4, Count).toByteArray());
  return true;
}

// TRasterGraphic

QSize TRasterGraphic::ReadHeaderSize(const QByteArray& Data) const {
  QBuffer Buffer;
  Buffer.setData(Data);
  Buffer.open(QIODevice::ReadOnly);
  // Qt's reader tells a top-down 1-bit bitmap's height as negative.
  const QSize Size = OpenReader(Buffer, FFormat)->size();
  return Size.width() > 0 ? QSize(Size.width(), std::abs(Size.height())) : QSize();
}

QImage TRasterGraphic::DecodeBytes(const QByteArray& Bytes) const {
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  return ReadBoundedImage(*OpenReader(Buffer, FFormat));
}

// TBitmap

namespace {

// Whether an uncompressed (BI_RGB or bit-field) bitmap holds all the rows
// its header declares. Run-length encoded bitmaps have no fixed length and
// are left to the reader.
bool BitmapRowsComplete(const QByteArray& Data) {
  constexpr qsizetype kFileHeaderSize = 14, kCoreHeaderSize = 12, kInfoHeaderMinSize = 16;
  const char* Bytes = Data.constData();
  if (Data.size() < kFileHeaderSize + kInfoHeaderMinSize) return false;
  const qint64 PixelOffset = qFromLittleEndian<quint32>(Bytes + 10);
  const quint32 InfoSize = qFromLittleEndian<quint32>(Bytes + 14);
  qint64 Width, Height, BitCount;
  quint32 Compression = 0;
  if (InfoSize == kCoreHeaderSize) {
    Width = ReadWord(Bytes + 18);
    Height = ReadWord(Bytes + 20);
    BitCount = ReadWord(Bytes + 24);
  } else {
    if (Data.size() < kFileHeaderSize + 20) return false;
    Width = ReadInt32(Bytes + 18);
    Height = ReadInt32(Bytes + 22);
    BitCount = ReadWord(Bytes + 28);
    Compression = qFromLittleEndian<quint32>(Bytes + 30);
  }
  if (std::abs(Width) * std::abs(Height) > TGraphic::MaxImagePixels) return false;
  constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  if (Compression != kRgb && Compression != kBitFields && Compression != kAlphaBitFields) return true;
  const qint64 Stride = (std::abs(Width) * BitCount + 31) / 32 * 4;
  return PixelOffset + Stride * std::abs(Height) <= Data.size();
}

}  // namespace

QImage TBitmap::DecodeImage() const {
  if (!BitmapRowsComplete(Data())) return QImage();
  return TRasterGraphic::DecodeImage();
}

// TGIFImage

namespace {

// The bytes of a GIF file up to the end of its first frame, followed by the
// trailer; empty when the structure is damaged or ends before the frame does,
// or when the screen or the frame has more pixels than a picture may have.
QByteArray FirstGifFrame(const QByteArray& Data) {
  constexpr qsizetype kHeaderSize = 6, kScreenSize = 7, kDescriptorSize = 9;
  if (Data.size() < kHeaderSize + kScreenSize || !(Data.startsWith("GIF87a") || Data.startsWith("GIF89a")))
    return QByteArray();
  const char* Bytes = Data.constData();
  auto TooLarge = [](const char* Size) {
    return qint64(ReadWord(Size)) * ReadWord(Size + 2) > TGraphic::MaxImagePixels;
  };
  auto ColorTableSize = [](quint8 Flags) { return Flags & 0x80 ? 3 * (qsizetype(2) << (Flags & 7)) : 0; };
  if (TooLarge(Bytes + kHeaderSize)) return QByteArray();
  qsizetype Pos = kHeaderSize + kScreenSize + ColorTableSize(quint8(Bytes[kHeaderSize + 4]));
  // Sub-blocks: a length byte and that many bytes, up to a length of 0.
  auto SkipSubBlocks = [&] {
    while (Pos < Data.size()) {
      const quint8 Length = quint8(Bytes[Pos++]);
      if (Length == 0) return true;
      Pos += Length;
    }
    return false;
  };
  while (Pos < Data.size()) {
    const char Introducer = Bytes[Pos++];
    if (Introducer == '\x21') {  // extension: a label, then sub-blocks
      ++Pos;
      if (!SkipSubBlocks()) return QByteArray();
    } else if (Introducer == '\x2C') {  // image: descriptor, colour table, code size, sub-blocks
      // The reader makes the image large enough for the frame's position too.
      if (Data.size() - Pos < kDescriptorSize || TooLarge(Bytes + Pos + 4) ||
          qint64(ReadWord(Bytes + Pos) + ReadWord(Bytes + Pos + 4)) *
                  (ReadWord(Bytes + Pos + 2) + ReadWord(Bytes + Pos + 6)) >
              TGraphic::MaxImagePixels)
        return QByteArray();
      Pos += kDescriptorSize + ColorTableSize(quint8(Bytes[Pos + 8])) + 1;
      if (!SkipSubBlocks()) return QByteArray();
      return Data.first(Pos) + '\x3B';
    } else {
      return QByteArray();  // the trailer before any frame, or no block at all
    }
  }
  return QByteArray();
}

}  // namespace

QImage TGIFImage::DecodeImage() const {
  const QByteArray Frame = FirstGifFrame(Data());
  return Frame.isEmpty() ? QImage() : DecodeBytes(Frame);
}

// TIcon

QImage TIcon::DecodeImage() const {
  // The directory: a 6-byte header with the image count, then 16 bytes per
  // image (width and height bytes, 0 meaning 256; byte count and offset of
  // the image at 8 and 12). Qt's reader reads images stored as device-
  // independent bitmaps; images stored as PNG files are read here.
  constexpr qsizetype kHeaderSize = 6, kEntrySize = 16;
  const QByteArray& Bytes = Data();
  if (Bytes.size() < kHeaderSize) return QImage();
  const int Count = ReadWord(Bytes.constData() + 4);
  int Largest = -1;
  qint64 LargestArea = 0;
  for (int Index = 0; Index < Count && kHeaderSize + (Index + 1) * kEntrySize <= Bytes.size(); ++Index) {
    const char* Entry = Bytes.constData() + kHeaderSize + Index * kEntrySize;
    const int Width = quint8(Entry[0]) ? quint8(Entry[0]) : 256, Height = quint8(Entry[1]) ? quint8(Entry[1]) : 256;
    if (Width * Height > LargestArea) {
      Largest = Index;
      LargestArea = Width * Height;
    }
  }
  if (Largest < 0) return QImage();
  const char* Entry = Bytes.constData() + kHeaderSize + Largest * kEntrySize;
  const qint64 Length = qFromLittleEndian<quint32>(Entry + 8), Offset = qFromLittleEndian<quint32>(Entry + 12);
  if (Offset + Length > Bytes.size()) return QImage();
  const QByteArray Stored = Bytes.sliced(Offset, Length);
  const bool IsPng = Stored.startsWith(QByteArrayView(kPngSignature, 8));
  QBuffer Buffer;
  Buffer.setData(IsPng ? Stored : Bytes);
  Buffer.open(QIODevice::ReadOnly);
  const std::unique_ptr<QImageReader> Reader = OpenReader(Buffer, IsPng ? "png" : "ico");
  if (!IsPng && !Reader->jumpToImage(Largest)) return QImage();
  return ReadBoundedImage(*Reader);
}

// TJPEGImage

QSize TJPEGImage::ReadHeaderSize(const QByteArray& Data) const { return JpegImageSize(Data); }

QImage TJPEGImage::DecodeImage() const { return DecodeJpeg(Data(), MaxImagePixels); }

// TMetafile

void TMetafile::WriteRecordData(QByteArray& Out) const {
  AppendInt32(Out, RecordCount(Data().size() + 4));
  Out.append(Data());
}

void TMetafile::Draw(Canvas& Target, const TRect& Dest, bool) const { TEmfPlayer(Target, Dest).Play(Data()); }

bool TMetafile::ReadRecordData(QByteArrayView Data) {
  if (Data.size() < 4) return false;
  const qint32 Count = ReadInt32(Data.data());
  if (Count < 4 || Count > Data.size()) return false;
  LoadFromData(Data.sliced(4, Count - 4).toByteArray());
  return true;
}

QSize TMetafile::ReadHeaderSize(const QByteArray& Data) const {
  const char* Bytes = Data.constData();
  if (Data.size() >= kPlaceableHeaderSize && qFromLittleEndian<quint32>(Bytes) == kPlaceableKey) {
    // Bounding box (left, top, right, bottom) in units of which `Inch` make
    // one inch.
    const int Left = ReadInt16(Bytes + 6), Top = ReadInt16(Bytes + 8);
    const int Right = ReadInt16(Bytes + 10), Bottom = ReadInt16(Bytes + 12);
    const int Inch = ReadWord(Bytes + 14);
    if (Inch == 0) return QSize();
    return QSize(ScaledLength((Right - Left) * 96.0 / Inch), ScaledLength((Bottom - Top) * 96.0 / Inch));
  }
  // The enhanced metafile header record: type 1, its size, the bounds and
  // frame rectangles, then the signature at offset 40.
  if (Data.size() < kEmfHeaderMinSize || ReadInt32(Bytes) != 1 ||
      qFromLittleEndian<quint32>(Bytes + 40) != kEmfSignature)
    return QSize();
  const double FrameWidth = double(ReadInt32(Bytes + 32)) - ReadInt32(Bytes + 24);
  const double FrameHeight = double(ReadInt32(Bytes + 36)) - ReadInt32(Bytes + 28);
  if (FrameWidth > 0 && FrameHeight > 0)
    return QSize(ScaledLength(FrameWidth * 96.0 / 2540.0), ScaledLength(FrameHeight * 96.0 / 2540.0));
  const double BoundsWidth = double(ReadInt32(Bytes + 16)) - ReadInt32(Bytes + 8) + 1;
  const double BoundsHeight = double(ReadInt32(Bytes + 20)) - ReadInt32(Bytes + 12) + 1;
  return QSize(ScaledLength(BoundsWidth), ScaledLength(BoundsHeight));
}

// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange();
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Graphic) {
  FGraphic = std::move(Graphic);
  Changed();
}

void TPicture::Assign(const TPicture& Source) {
  if (&Source == this) return;
  FGraphic = Source.FGraphic ? Source.FGraphic->Clone() : nullptr;
  Changed();
}

void TPicture::Clear() {
  FGraphic.reset();
  Changed();
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

QString TPicture::GraphicClassOf(QByteArrayView Head) {
  const qsizetype Size = Head.size();
  const char* Bytes = Head.data();
  if (Size >= 14 && Bytes[0] == 'B' && Bytes[1] == 'M') return QStringLiteral("TBitmap");
  if (Size >= 2 && Bytes[0] == '\xFF' && Bytes[1] == '\xD8') return QStringLiteral("TJPEGImage");
  if (Size >= 8 && Head.first(8) == QByteArrayView(kPngSignature, 8)) return QStringLiteral("TPngImage");
  if (Size >= kPlaceableHeaderSize && qFromLittleEndian<quint32>(Bytes) == kPlaceableKey)
    return QStringLiteral("TMetafile");
  if (Size >= 100 && qFromLittleEndian<quint32>(Bytes + 40) == kEmfSignature) return QStringLiteral("TMetafile");
  if (Size >= 6 && ReadWord(Bytes) == 0 && ReadWord(Bytes + 2) == 1) return QStringLiteral("TIcon");
  return QString();
}

std::unique_ptr<TGraphic> TPicture::CreateGraphic(QStringView ClassName) {
  auto Is = [&](QLatin1StringView Name) { return ClassName.compare(Name, Qt::CaseInsensitive) == 0; };
  if (Is(QLatin1StringView("TBitmap"))) return std::make_unique<TBitmap>();
  if (Is(QLatin1StringView("TJPEGImage"))) return std::make_unique<TJPEGImage>();
  if (Is(QLatin1StringView("TPngImage"))) return std::make_unique<TPngImage>();
  if (Is(QLatin1StringView("TIcon"))) return std::make_unique<TIcon>();
  if (Is(QLatin1StringView("TGIFImage"))) return std::make_unique<TGIFImage>();
  if (Is(QLatin1StringView("TMetafile"))) return std::make_unique<TMetafile>();
  return nullptr;
}

void TPicture::LoadFromStream(QIODevice& Stream) {
  const qint64 Start = Stream.pos();
  QByteArray Data = Stream.readAll();
  std::unique_ptr<TGraphic> Graphic = CreateGraphic(GraphicClassOf(Data));
  if (Graphic) {
    Graphic->LoadFromData(std::move(Data));
    if (Graphic->Empty()) Graphic.reset();
  }
  if (!Graphic && !Stream.isSequential()) Stream.seek(Start);
  FGraphic = std::move(Graphic);
  Changed();
}

void TPicture::SaveToStream(QIODevice& Stream) const {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

QByteArray TPicture::DataRecordValue() const {
  QByteArray Value;
  if (!FGraphic) return Value;
  const QByteArray Name = FGraphic->ClassName().toUtf8();
  Value.append(static_cast<char>(Name.size()));
  Value.append(Name);
  FGraphic->WriteRecordData(Value);
  return Value;
}

void TPicture::ReadDataRecordValue(QByteArrayView Value) {
  std::unique_ptr<TGraphic> Graphic;
  if (!Value.isEmpty()) {
    const qsizetype NameLength = static_cast<quint8>(Value[0]);
    if (Value.size() >= 1 + NameLength) {
      Graphic = CreateGraphic(QString::fromUtf8(Value.sliced(1, NameLength)));
      if (Graphic && (!Graphic->ReadRecordData(Value.sliced(1 + NameLength)) || Graphic->Empty())) Graphic.reset();
    }
  }
  FGraphic = std::move(Graphic);
  Changed();
}
