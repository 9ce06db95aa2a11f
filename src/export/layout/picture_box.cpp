#include "export/layout/picture_box.h"

#include <QPainter>
#include <new>

#include "objects/view.h"
#include "platform/exception.h"
#include "platform/painter_canvas.h"

TfrxPictureBox frxPictureBox(const TfrxView& Obj, double Left, double Top, double Width, double Height) {
  const TfrxRect bounds = Obj.GetRealBounds();
  TfrxPictureBox box;
  box.Width = bounds.Right - bounds.Left;
  box.Height = bounds.Bottom - bounds.Top;
  // Example: real bounds 10..30 around an object at Left 12, Width 16; the right edge 30 differs
  // from 28, so the overflow is shared, Dx = (20 - 16) / 2 = 2, while bounds 8..28 reach left only
  // and give Dx = 4.
  if (box.Width != Width && Left != bounds.Left)
    box.Dx = bounds.Right != Left + Width ? (box.Width - Width) / 2 : box.Width - Width;
  if (box.Height != Height && Top != bounds.Top)
    box.Dy = bounds.Bottom != Top + Height ? (box.Height - Height) / 2 : box.Height - Height;
  return box;
}

QImage frxRenderView(TfrxView& View, int Width, int Height, double OffsetX, double OffsetY) {
  // Multiplied as double so a large Width times Height cannot overflow int.
  if (double(Width) * Height > kMaxPicturePixels)
    throw Exception(QStringLiteral("The object %1 is too large to export as a picture (%2 x %3 pixels)")
                        .arg(View.Name())
                        .arg(Width)
                        .arg(Height));
  QImage image(Width, Height, QImage::Format_RGB32);
  // Qt gives a null image when the memory for it cannot be had.
  if (image.isNull()) throw std::bad_alloc();
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  View.Draw(canvas, 1, 1, OffsetX, OffsetY);
  return image;
}
