/*
 * Compresses a QImage into an in-memory JPEG with libjpeg, packing one RGB row at a time into a
 * reusable buffer. libjpeg's fatal errors go to OnError, which saves the library's message and
 * jumps back to the setjmp in EncodeJpeg; there the compressor and output buffer are released and
 * an Exception carries the message.
 */
#include "platform/jpeg_encoder.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/exception.h"

namespace {

struct ErrorManager {
  // Must stay the first member: OnError casts libjpeg's err pointer back to the whole struct.
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// Must not return to libjpeg; it formats the message first because the compressor is destroyed
// after the jump.
void OnError(j_common_ptr Info) {
  auto* errors = reinterpret_cast<ErrorManager*>(Info->err);
  Info->err->format_message(Info, errors->Message);
  std::longjmp(errors->Jump, 1);
}

}  // namespace

QByteArray EncodeJpeg(const QImage& Image, int Quality) {
  // Rows are packed one at a time rather than by converting the whole image:
  // no second copy of a large picture, and none of the toolkit's conversion
  // threads, which never finish when the system refuses to start a thread.
  const bool direct = Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32;
  // RGB32 and ARGB32 share a QRgb scanline layout and are read as they are; other formats are
  // converted once.
  const QImage rgb = direct ? Image : Image.convertToFormat(QImage::Format_RGB32);
  // One row of 3 bytes per pixel, refilled for every scanline.
  std::vector<unsigned char> packed(size_t(rgb.width()) * 3);
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = OnError;
  // jpeg_mem_dest allocates and grows this buffer, which is released with free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw Exception(
        QStringLiteral("A picture could not be compressed: %1").arg(QString::fromLocal8Bit(errors.Message)));
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE limits the quantization tables to baseline values.
  jpeg_set_quality(&info, Quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(info.next_scanline)));
    for (int x = 0; x < rgb.width(); ++x) {
      packed[size_t(x) * 3] = static_cast<unsigned char>(qRed(pixels[x]));
      // Alpha is dropped.
      packed[size_t(x) * 3 + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
      packed[size_t(x) * 3 + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    JSAMPROW row = packed.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Copied out before the buffer is freed.
  QByteArray data(reinterpret_cast<const char*>(buffer), qsizetype(size));
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return data;
}
