/*
 * Draws the maker's logo into a transparent image: a shaded ring with a diagonal tail in a square
 * of side Height on the left, then a bold name and a smaller grey subtitle beside it, all sized
 * from Height.
 */
#include "app/logo.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

QPixmap QuorvantaLogo(int Width, int Height) {
  QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // A ring with a tail (the mark), then the name beside it.
  const double mark = Height * 0.8;
  // For Height 64, mark is 51.2, so the ring's box starts at 6.4 and sits centred in the left
  // square.
  const QRectF ring((Height - mark) / 2, (Height - mark) / 2, mark, mark);
  QLinearGradient shade(ring.topLeft(), ring.bottomRight());
  shade.setColorAt(0, QColor(0x11, 0x66, 0xAA));
  shade.setColorAt(1, QColor(0x00, 0x40, 0x80));
  painter.setPen(QPen(QBrush(shade), mark * 0.16, Qt::SolidLine, Qt::RoundCap));
  // Inset by a tenth of mark so the thick round pen stays inside the box; Qt counts arc angles in
  // sixteenths of a degree.
  painter.drawArc(ring.adjusted(mark * 0.1, mark * 0.1, -mark * 0.1, -mark * 0.1), 0, 360 * 16);
  painter.drawLine(ring.center() + QPointF(mark * 0.15, mark * 0.15), ring.bottomRight());
  QFont font("DejaVu Sans");
  font.setPixelSize(int(Height * 0.42));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x00, 0x40, 0x80));
  const QRectF text(Height + Height * 0.1, 0, Width - Height * 1.1, Height * 0.68);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, "Quorvanta");
  font.setPixelSize(int(Height * 0.2));
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(QColor(0x55, 0x66, 0x77));
  painter.drawText(QRectF(text.left(), Height * 0.68, text.width(), Height * 0.3), Qt::AlignLeft | Qt::AlignTop,
                   "Visor de informes");
  painter.end();
  return QPixmap::fromImage(image);
}
