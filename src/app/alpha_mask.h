#pragma once

#include <QImage>

// A picture with an alpha value per pixel, its colours premultiplied by it,
// and an overall Opacity, as a translucent window shows it.
class TAlphaMask {
 public:
  QImage Bitmap{QSize(0, 0), QImage::Format_ARGB32_Premultiplied};
  quint8 Opacity = 255;

  void Assign(const TAlphaMask& Source);
  // Each pixel's alpha is the red of Mask's pixel and its colour that of
  // Bitmap's pixel multiplied by the alpha (both 24-bit pictures of one
  // size). Color is not used.
  void MergeMask(const QImage& Mask, const QImage& Bitmap, QRgb Color);
};
