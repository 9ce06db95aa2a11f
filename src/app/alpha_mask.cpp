/*
 * Builds a translucent picture from two 24-bit images: the red byte of each mask pixel becomes
 * that pixel's alpha, and the colour image's RGB is scaled by that alpha. Assign copies another
 * mask's opacity and a detached copy of its bitmap.
 */
#include "app/alpha_mask.h"

namespace {

// Rounds to nearest. For example, Channel 200 and Alpha 128 give (25600 + 127) / 255 = 100.
int Premultiplied(int Channel, int Alpha) { return (Channel * Alpha + 127) / 255; }

}  // namespace

void TAlphaMask::Assign(const TAlphaMask& Source) {
  Opacity = Source.Opacity;
  // copy() detaches the pixels, so later painting on either mask leaves the other unchanged.
  Bitmap = Source.Bitmap.copy();
}

void TAlphaMask::MergeMask(const QImage& Mask, const QImage& Colors, QRgb /*Color*/) {
  // After conversion every pixel is three bytes R, G, B, so m[x * 3] is the red byte.
  const QImage mask = Mask.convertToFormat(QImage::Format_RGB888);
  const QImage colors = Colors.convertToFormat(QImage::Format_RGB888);
  Bitmap = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* m = mask.constScanLine(y);
    const uchar* c = colors.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(Bitmap.scanLine(y));
    for (int x = 0; x < mask.width(); ++x) {
      const int alpha = m[x * 3];
      out[x] = qRgba(Premultiplied(c[x * 3], alpha), Premultiplied(c[x * 3 + 1], alpha),
                     Premultiplied(c[x * 3 + 2], alpha), alpha);
    }
  }
}
