#pragma once

#include <QImage>
#include <QRect>

// A small image a test drew on, with the questions the drawing tests ask.
struct TDrawn {
  QImage Image;
  QRgb At(int X, int Y) const { return Image.pixel(X, Y); }
  int Count(QRgb Color) const {
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == Color;
    return n;
  }
  // The bounding box of the pixels of Color, right and bottom exclusive.
  QRect BoundsOf(QRgb Color) const {
    QRect r;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (Image.pixel(x, y) == Color) r |= QRect(x, y, 1, 1);
    return r;
  }
};
