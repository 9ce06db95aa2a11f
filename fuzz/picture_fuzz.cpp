// Fuzz target: picture data through the decoders and the metafile player.
//
// The first byte picks the way in, the rest is the data:
//   0-5  a graphic of one class (bitmap, JPEG, PNG, GIF, icon, metafile)
//        loads the data and decodes its image;
//   6    the enhanced metafile player draws the data onto a canvas that
//        checks every call and draws nothing (drawing itself is the canvas
//        fuzzers' business; this one is after the reader and the player);
//   7    a picture reads the data as a stream (telling the format itself)
//        and as the value of a "Data" record, and decodes what it got.
//
// Bad data may only give an empty graphic, a null image or a playback that
// reports damage. A sanitizer report, an exception, or one of the broken
// invariants below (abort) is a finding:
// - a decoded image is never larger than a picture may be;
// - decoding twice gives the same image (the cache changes nothing);
// - playback leaves the canvas's clip as it found it.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/emf_player.h"
#include "platform/picture.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::exception* cause = nullptr) {
  std::fprintf(stderr, "picture_fuzz: %s%s%s\n", what, cause ? ": " : "", cause ? cause->what() : "");
  std::abort();
}

const char* const kClasses[] = {"TBitmap", "TJPEGImage", "TPngImage", "TGIFImage", "TIcon", "TMetafile"};

void CheckImage(const TGraphic& Graphic) {
  const QImage Image = Graphic.Image();
  if (qint64(Image.width()) * Image.height() > TGraphic::MaxImagePixels) Fail("a decoded image is too large");
  if (Graphic.Image() != Image) Fail("decoding twice gave another image");
}

void DecodeAs(const char* ClassName, const QByteArray& Data) {
  std::unique_ptr<TGraphic> Graphic = TPicture::CreateGraphic(QString::fromLatin1(ClassName));
  Graphic->LoadFromData(Data);
  CheckImage(*Graphic);
}

// The public calls of Canvas check their arguments; the hooks do nothing.
class TNullCanvas final : public Canvas {
 public:
  TNullCanvas() : Canvas(TKind::Screen) {}

 protected:
  void DoPolyline(std::span<const QPoint>) override {}
  void DoPolygon(std::span<const QPoint>) override {}
  void DoRectangle(const TRect&) override {}
  void DoRoundRect(const TRect&, int, int) override {}
  void DoEllipse(const TRect&) override {}
  void DoFillRect(const TRect&) override {}
  void DoTextOut(int, int, const QString&, const TTextOutOptions&) override {}
  TTextExtents DoTextExtents(const QString& Text) const override {
    TTextExtents Extents;
    for (qsizetype I = 1; I <= Text.size(); ++I) Extents.Extents.push_back(int(8 * I));
    Extents.Height = 12;
    return Extents;
  }
  void DoStretchDraw(const TRect&, const QImage&, bool) override {}
  void DoMaskCopy(const TRect&, const QImage&, TColor) override {}
  void DoSaveClip() override {}
  void DoIntersectClipRect(const TRect&) override {}
  void DoRestoreClip() override {}
  std::optional<TRect> DoSurfaceBounds() const override { return TRect{0, 0, 64, 48}; }
  QSize DoPixelsPerInch() const override { return QSize(96, 96); }
};

void PlayMetafile(const QByteArray& Data) {
  TNullCanvas Target;
  const std::optional<TRect> Before = Target.ClipRect();
  TEmfPlayer(Target, TRect{4, 4, 60, 44}).Play(Data);
  if (Target.ClipRect() != Before) Fail("playback left the clip changed");
}

void ReadPicture(const QByteArray& Data) {
  QBuffer Stream;
  Stream.setData(Data);
  Stream.open(QIODevice::ReadOnly);
  TPicture Picture;
  Picture.LoadFromStream(Stream);
  if (Picture.HasGraphic()) CheckImage(*Picture.Graphic());
  Picture.ReadDataRecordValue(Data);
  if (Picture.HasGraphic()) CheckImage(*Picture.Graphic());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray Bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    const unsigned Way = data[0] % 8;
    if (Way < 6)
      DecodeAs(kClasses[Way], Bytes);
    else if (Way == 6)
      PlayMetafile(Bytes);
    else
      ReadPicture(Bytes);
  } catch (const std::exception& e) {
    Fail("an exception escaped", &e);
  }
  return 0;
}
