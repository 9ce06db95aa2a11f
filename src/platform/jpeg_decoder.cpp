#include "platform/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr long kMaxLibraryMemory = 1L << 30;

// libjpeg reports fatal errors through error_exit, which must not return.
// It jumps back into TJpegSession::Run; every object that outlives the jump
// is reached through `this`, so nothing in Run's frame is left stale.
class TJpegSession {
 public:
  explicit TJpegSession(QByteArrayView Data) : FData(Data) {
    FInfo.err = jpeg_std_error(&FErrors.Manager);
    FErrors.Manager.error_exit = &ErrorExit;
    FErrors.Manager.emit_message = &EmitMessage;
  }
  TJpegSession(const TJpegSession&) = delete;
  TJpegSession& operator=(const TJpegSession&) = delete;

  // Reads the header, and with Decode the whole image. False on damage.
  bool Run(bool Decode, qint64 MaxPixels) {
    if (setjmp(FErrors.Jump)) {
      jpeg_destroy_decompress(&FInfo);
      FImage = QImage();
      return false;
    }
    jpeg_create_decompress(&FInfo);
    // Progressive files keep every coefficient in memory; without this cap a
    // small damaged file could claim gigabytes.
    FInfo.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&FInfo, reinterpret_cast<const unsigned char*>(FData.data()),
                 static_cast<unsigned long>(FData.size()));
    const bool HeaderRead = jpeg_read_header(&FInfo, TRUE) == JPEG_HEADER_OK;
    FSize = HeaderRead ? QSize(int(FInfo.image_width), int(FInfo.image_height)) : QSize();
    const bool Ok = HeaderRead && (!Decode || ReadPixels(MaxPixels));
    jpeg_destroy_decompress(&FInfo);
    return Ok;
  }

  QSize Size() const { return FSize; }
  const QImage& Image() const { return FImage; }

 private:
  struct TErrors {
    jpeg_error_mgr Manager;  // first member: libjpeg hands back its address
    std::jmp_buf Jump;
  };

  static void ErrorExit(j_common_ptr Info) { std::longjmp(reinterpret_cast<TErrors*>(Info->err)->Jump, 1); }

  // Warnings mean damaged data (the file ends early, bad entropy codes), and
  // libjpeg would go on to fill the image with grey: stop instead. Stray
  // bytes between markers are common in real files and harmless.
  static void EmitMessage(j_common_ptr Info, int Level) {
    if (Level < 0 && Info->err->msg_code != JWRN_EXTRANEOUS_DATA) ErrorExit(Info);
  }

  bool ReadPixels(qint64 MaxPixels) {
    if (FSize.isEmpty() || qint64(FSize.width()) * FSize.height() > MaxPixels) return false;
    const bool Cmyk = FInfo.jpeg_color_space == JCS_CMYK || FInfo.jpeg_color_space == JCS_YCCK;
    FInfo.out_color_space = Cmyk ? JCS_CMYK : JCS_EXT_BGRX;  // BGRX is QImage's RGB32 in memory
    jpeg_start_decompress(&FInfo);
    if (int(FInfo.output_width) != FSize.width() || int(FInfo.output_height) != FSize.height()) return false;
    FImage = QImage(FSize, QImage::Format_RGB32);
    if (FImage.isNull()) return false;
    while (FInfo.output_scanline < FInfo.output_height) {
      uchar* Line = FImage.scanLine(int(FInfo.output_scanline));
      JSAMPROW Row = Line;
      if (jpeg_read_scanlines(&FInfo, &Row, 1) != 1) return false;
      if (Cmyk) CmykToRgb(Line);
    }
    jpeg_finish_decompress(&FInfo);
    return true;
  }

  // Files with an Adobe marker store CMYK inverted (0 = full ink), which is
  // what nearly every CMYK JPEG in circulation does.
  void CmykToRgb(uchar* Line) const {
    const bool Inverted = FInfo.saw_Adobe_marker;
    QRgb* Pixels = reinterpret_cast<QRgb*>(Line);
    for (int X = 0; X < FSize.width(); ++X) {
      const uchar* Ink = Line + 4 * X;
      int Value[4];
      for (int I = 0; I < 4; ++I) Value[I] = Inverted ? Ink[I] : 255 - Ink[I];
      Pixels[X] = qRgb(Value[0] * Value[3] / 255, Value[1] * Value[3] / 255, Value[2] * Value[3] / 255);
    }
  }

  QByteArrayView FData;
  jpeg_decompress_struct FInfo{};
  TErrors FErrors{};
  QSize FSize;
  QImage FImage;
};

}  // namespace

QSize JpegImageSize(QByteArrayView Data) {
  TJpegSession Session(Data);
  return Session.Run(false, 0) ? Session.Size() : QSize();
}

QImage DecodeJpeg(QByteArrayView Data, qint64 MaxPixels) {
  TJpegSession Session(Data);
  return Session.Run(true, MaxPixels) ? Session.Image() : QImage();
}
