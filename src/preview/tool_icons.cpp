/*
 * Draws each toolbar picture in code from QPainter shapes on a 24-unit grid, so one description
 * serves every size. ToolIcon asks Render for a 1x and a 2x pixmap. Render makes a transparent
 * image of Size times Ratio device pixels, scales the painter so the grid fills it, and passes it
 * to Draw, which picks the picture by kind and reuses small helpers for shared shapes. The helpers
 * set the pen and brush they need and leave them set, so any later step in a case sets its own
 * again.
 */
#include "preview/tool_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every picture is drawn on a 24 x 24 grid and scaled to the wanted size.
const QColor kInk(0x2b, 0x3a, 0x55);
const QColor kBlue(0x1f, 0x6f, 0xc5);
const QColor kPaper(0xfd, 0xfd, 0xfd);
const QColor kGreen(0x2e, 0x9d, 0x4a);
const QColor kRed(0xd0, 0x33, 0x2b);
const QColor kYellow(0xf2, 0xc1, 0x4e);

// Round caps and joins keep stroke ends soft after scaling. The default width of 1.4 grid units
// comes to 1.4 × 22 / 24 ≈ 1.3 pixels at size 22.
QPen Ink(const QColor& Color = kInk, double Width = 1.4) {
  return QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with its top-right corner cut by a 4-unit fold: the outline skips the corner, then two
// lines draw the fold's inner edges. For R = (3.5, 2.5, 12, 18) the right edge is 15.5, so the cut
// runs from (11.5, 2.5) to (15.5, 6.5).
void Page(QPainter& P, const QRectF& R) {
  P.setPen(Ink());
  P.setBrush(kPaper);
  QPainterPath path;
  const double fold = 4;
  path.moveTo(R.left(), R.top());
  path.lineTo(R.right() - fold, R.top());
  path.lineTo(R.right(), R.top() + fold);
  path.lineTo(R.right(), R.bottom());
  path.lineTo(R.left(), R.bottom());
  path.closeSubpath();
  P.drawPath(path);
  P.drawLine(QPointF(R.right() - fold, R.top()), QPointF(R.right() - fold, R.top() + fold));
  P.drawLine(QPointF(R.right() - fold, R.top() + fold), QPointF(R.right(), R.top() + fold));
}

// Count grey strokes from X1 to X2, the first at Y and each next one Step units lower; Y = 8,
// Count = 3 and the default Step give lines at 8, 11 and 14.
void TextLines(QPainter& P, double X1, double X2, double Y, int Count, double Step = 3) {
  P.setPen(Ink(QColor(0x8a, 0x96, 0xa8), 1.2));
  for (int i = 0; i < Count; ++i) P.drawLine(QPointF(X1, Y + i * Step), QPointF(X2, Y + i * Step));
}

void Magnifier(QPainter& P, const QPointF& Centre, double Radius) {
  P.setPen(Ink(kInk, 2.4));
  const QPointF handle = Centre + QPointF(Radius * 0.72, Radius * 0.72);
  P.drawLine(handle, handle + QPointF(Radius * 0.9, Radius * 0.9));
  P.setPen(Ink(kInk, 1.6));
  P.setBrush(QColor(0xd9, 0xec, 0xff));
  P.drawEllipse(Centre, Radius, Radius);
}

void Folder(QPainter& P) {
  P.setPen(Ink());
  P.setBrush(kYellow.darker(115));
  QPainterPath back;
  back.moveTo(2, 6);
  back.lineTo(9, 6);
  back.lineTo(11, 8);
  back.lineTo(20, 8);
  back.lineTo(20, 19);
  back.lineTo(2, 19);
  back.closeSubpath();
  P.drawPath(back);
  P.setBrush(kYellow);
  QPolygonF front({QPointF(2, 19), QPointF(5, 11), QPointF(23, 11), QPointF(20, 19)});
  P.drawPolygon(front);
}

// An arrowhead 7 units wide, from y 5 to 19 with its tip at 12. X is always its left edge, so Left
// puts the tip at X and the base at X + 7; otherwise the base is at X and the tip at X + 7.
void Triangle(QPainter& P, bool Left, double X) {
  P.setPen(Ink(kBlue.darker(130), 1));
  P.setBrush(kBlue);
  if (Left) {
    P.drawPolygon(QPolygonF({QPointF(X + 7, 5), QPointF(X + 7, 19), QPointF(X, 12)}));
  } else {
    P.drawPolygon(QPolygonF({QPointF(X, 5), QPointF(X, 19), QPointF(X + 7, 12)}));
  }
}

// A 2.5 × 14 bar at the arrowheads' height. First places it at 5, just left of an arrow whose tip
// is at 9; Last places it at 16.5, right of an arrow spanning 7 to 14.
void Bar(QPainter& P, double X) {
  P.setPen(Qt::NoPen);
  P.setBrush(kBlue);
  P.drawRect(QRectF(X, 5, 2.5, 14));
}

void Draw(QPainter& P, TToolIcon Kind) {
  switch (Kind) {
    case TToolIcon::Print:
      P.setPen(Ink());
      P.setBrush(kPaper);
      P.drawRect(QRectF(6.5, 2.5, 11, 7));
      P.setBrush(QColor(0xb7, 0xc3, 0xd3));
      P.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
      P.setBrush(kPaper);
      P.drawRect(QRectF(6.5, 14.5, 11, 7));
      TextLines(P, 8.5, 15.5, 17, 2, 2.5);
      P.setPen(Qt::NoPen);
      P.setBrush(kGreen);
      P.drawEllipse(QPointF(18.5, 12), 1, 1);
      break;
    case TToolIcon::Open:
      Folder(P);
      break;
    case TToolIcon::Save:
      P.setPen(Ink());
      P.setBrush(kBlue);
      P.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
      P.setBrush(kPaper);
      P.drawRect(QRectF(6.5, 3.5, 11, 7));
      P.setBrush(QColor(0xc9, 0xd3, 0xe0));
      P.drawRect(QRectF(7.5, 14, 9, 6.5));
      break;
    case TToolIcon::Export:
      Page(P, QRectF(3.5, 2.5, 12, 18));
      TextLines(P, 6, 12, 8, 3);
      P.setPen(Ink(kGreen, 2.2));
      P.drawLine(QPointF(11, 15), QPointF(21, 15));
      P.drawLine(QPointF(17.5, 11.5), QPointF(21, 15));
      P.drawLine(QPointF(17.5, 18.5), QPointF(21, 15));
      break;
    case TToolIcon::Pdf: {
      Page(P, QRectF(4.5, 2.5, 15, 19));
      P.setPen(Qt::NoPen);
      P.setBrush(kRed);
      P.drawRoundedRect(QRectF(2, 11, 17, 7.5), 1.2, 1.2);
      QFont f("DejaVu Sans");
      f.setPixelSize(6);
      f.setBold(true);
      P.setFont(f);
      P.setPen(Qt::white);
      P.drawText(QRectF(2, 11, 17, 7.5), Qt::AlignCenter, "PDF");
      break;
    }
    case TToolIcon::Email:
      P.setPen(Ink());
      P.setBrush(kPaper);
      P.drawRect(QRectF(2.5, 5.5, 19, 13));
      P.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(12, 13), QPointF(21.5, 5.5)}));
      break;
    case TToolIcon::Find:
      Page(P, QRectF(2.5, 2.5, 13, 17));
      TextLines(P, 5, 11, 7, 3);
      Magnifier(P, QPointF(14, 13), 4.5);
      break;
    case TToolIcon::ZoomIn:
    // Both zoom kinds share the lens and the horizontal bar; only ZoomIn adds the vertical stroke
    // that turns it into a plus.
    case TToolIcon::ZoomOut:
      Magnifier(P, QPointF(10, 10), 7);
      P.setPen(Ink(kInk, 2));
      P.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
      if (Kind == TToolIcon::ZoomIn) P.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
      break;
    case TToolIcon::FullScreen:
      P.setPen(Ink(kInk, 2));
      P.setBrush(Qt::NoBrush);
      // For each corner dx and dy point 6 units inward, making an L along the two edges; corner
      // (21, 3) gets dx = -6 and dy = 6 and joins (15, 3), (21, 3) and (21, 9).
      for (QPointF c : {QPointF(3, 3), QPointF(21, 3), QPointF(3, 21), QPointF(21, 21)}) {
        const double dx = c.x() < 12 ? 6 : -6;
        const double dy = c.y() < 12 ? 6 : -6;
        P.drawPolyline(QPolygonF({c + QPointF(dx, 0), c, c + QPointF(0, dy)}));
      }
      P.setPen(Ink(kBlue, 1));
      P.setBrush(QColor(0xd9, 0xec, 0xff));
      P.drawRect(QRectF(7.5, 7.5, 9, 9));
      break;
    case TToolIcon::Outline:
      P.setPen(Ink());
      P.drawLine(QPointF(5, 6), QPointF(5, 18));
      P.drawLine(QPointF(5, 12), QPointF(9, 12));
      P.drawLine(QPointF(5, 18), QPointF(9, 18));
      P.setPen(Qt::NoPen);
      P.setBrush(kBlue);
      P.drawRect(QRectF(2.5, 3, 6, 4));
      P.setBrush(kGreen);
      P.drawRect(QRectF(9.5, 10, 4, 4));
      P.drawRect(QRectF(9.5, 16, 4, 4));
      P.setPen(Ink(QColor(0x8a, 0x96, 0xa8), 1.4));
      P.drawLine(QPointF(11, 5), QPointF(21, 5));
      P.drawLine(QPointF(16, 12), QPointF(21, 12));
      P.drawLine(QPointF(16, 18), QPointF(21, 18));
      break;
    case TToolIcon::Thumbnails:
      P.setPen(Ink(kInk, 1));
      P.setBrush(kPaper);
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) P.drawRect(QRectF(3.5 + col * 9.5, 2.5 + row * 10, 7.5, 9));
      TextLines(P, 5, 9.5, 5.5, 2, 2.5);
      TextLines(P, 14.5, 19, 15.5, 2, 2.5);
      break;
    case TToolIcon::PageSettings:
      Page(P, QRectF(3.5, 2.5, 16, 19));
      P.setPen(QPen(kBlue, 1, Qt::DashLine));
      P.setBrush(Qt::NoBrush);
      P.drawRect(QRectF(6.5, 6.5, 10, 12));
      break;
    case TToolIcon::Edit:
      Page(P, QRectF(2.5, 2.5, 14, 19));
      TextLines(P, 5, 12, 8, 3);
      P.setPen(Ink(kInk, 1));
      P.setBrush(kYellow);
      P.drawPolygon(
          QPolygonF({QPointF(11, 19), QPointF(12, 15.5), QPointF(20, 7.5), QPointF(22.5, 10), QPointF(14.5, 18)}));
      break;
    case TToolIcon::First:
      Bar(P, 5);
      Triangle(P, true, 9);
      break;
    case TToolIcon::Prior:
      Triangle(P, true, 8);
      break;
    case TToolIcon::Next:
      Triangle(P, false, 9);
      break;
    case TToolIcon::Last:
      Triangle(P, false, 7);
      Bar(P, 16.5);
      break;
    case TToolIcon::Close:
      P.setPen(Ink());
      P.setBrush(QColor(0xb8, 0x8a, 0x5a));
      P.drawRect(QRectF(4.5, 2.5, 11, 19));
      P.setPen(Qt::NoPen);
      P.setBrush(kYellow);
      P.drawEllipse(QPointF(13, 12.5), 1.1, 1.1);
      P.setPen(Ink(kRed, 2.2));
      P.drawLine(QPointF(14, 12), QPointF(21.5, 12));
      P.drawLine(QPointF(18.5, 9), QPointF(21.5, 12));
      P.drawLine(QPointF(18.5, 15), QPointF(21.5, 12));
      break;
    case TToolIcon::Home:
      P.setPen(Ink());
      P.setBrush(kPaper);
      P.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(5, 20.5), QPointF(19, 20.5), QPointF(19, 11)}));
      P.setBrush(kRed);
      P.drawPolygon(QPolygonF({QPointF(2.5, 12), QPointF(12, 3.5), QPointF(21.5, 12)}));
      P.setBrush(kBlue);
      P.drawRect(QRectF(10, 14.5, 4, 6));
      break;
    case TToolIcon::Settings: {
      P.setPen(Qt::NoPen);
      P.setBrush(QColor(0x6c, 0x7a, 0x8f));
      // Eight teeth, each a rectangle 5 to 10 units above the centre, turned in 45-degree steps
      // about (12, 12); save and restore undo each translate and rotate so the turns do not add
      // up. The disc of radius 7 drawn next covers each tooth's inner 2 units.
      for (int i = 0; i < 8; ++i) {
        P.save();
        P.translate(12, 12);
        P.rotate(i * 45);
        P.drawRect(QRectF(-1.8, -10, 3.6, 5));
        P.restore();
      }
      P.drawEllipse(QPointF(12, 12), 7, 7);
      P.setBrush(Qt::white);
      P.drawEllipse(QPointF(12, 12), 2.8, 2.8);
      break;
    }
    case TToolIcon::Verify:
      P.setPen(Ink(kGreen, 3));
      P.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
      break;
    case TToolIcon::Remove:
      P.setPen(Ink(kRed, 3));
      P.drawLine(QPointF(5, 5), QPointF(19, 19));
      P.drawLine(QPointF(19, 5), QPointF(5, 19));
      break;
    case TToolIcon::Signed:
      Page(P, QRectF(3.5, 2.5, 14, 19));
      TextLines(P, 6, 13, 7, 3);
      P.setPen(Ink(kInk, 1));
      P.setBrush(kRed);
      P.drawEllipse(QPointF(16, 16), 4.5, 4.5);
      P.setBrush(kYellow);
      P.drawEllipse(QPointF(16, 16), 2, 2);
      break;
    case TToolIcon::View:
      P.setPen(Ink());
      P.setBrush(kPaper);
      P.drawEllipse(QRectF(2, 6, 20, 12));
      P.setBrush(kBlue);
      P.drawEllipse(QPointF(12, 12), 4, 4);
      P.setBrush(kInk);
      P.drawEllipse(QPointF(12, 12), 1.6, 1.6);
      break;
    case TToolIcon::Link:
      P.setPen(Ink(kBlue, 2));
      P.setBrush(Qt::NoBrush);
      P.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3.5, 3.5);
      P.drawRoundedRect(QRectF(10.5, 8.5, 11, 7), 3.5, 3.5);
      break;
  }
}

// Size × Ratio device pixels: Size 22 at Ratio 2 gives a 44 × 44 image and a painter scale of 44 /
// 24 ≈ 1.83. The device pixel ratio set afterwards makes the pixmap still report 22 logical
// pixels.
QPixmap Render(TToolIcon Kind, int Size, qreal Ratio) {
  QImage image(QSize(Size, Size) * Ratio, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are uninitialised, so it is cleared before drawing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(Size * Ratio / 24.0, Size * Ratio / 24.0);
  Draw(painter, Kind);
  painter.end();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(Ratio);
  return pixmap;
}

}  // namespace

// Both pixmaps go into one icon; Qt chooses between them by the screen's pixel ratio.
QIcon ToolIcon(TToolIcon Kind, int Size) {
  QIcon icon;
  icon.addPixmap(Render(Kind, Size, 1));
  icon.addPixmap(Render(Kind, Size, 2));
  return icon;
}
