#include "app/focus_window.h"

#include <QPainter>
#include <QVector>

namespace {

// The pixels of Picture that are not fully transparent.
QRegion OpaqueRegion(const QImage& Picture) {
  QVector<QRect> runs;
  for (int y = 0; y < Picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
    for (int x = 0; x < Picture.width();) {
      if (qAlpha(line[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < Picture.width() && qAlpha(line[x]) != 0) ++x;
      runs.append(QRect(start, y, x - start, 1));
    }
  }
  QRegion region;
  region.setRects(runs.constData(), int(runs.size()));
  return region;
}

}  // namespace

TFocusWindow::TFocusWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint) {
  setObjectName(QStringLiteral("FocusWindow"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  setEnabled(false);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::red);
  setPalette(palette);
  resize(0, 0);
}

void TFocusWindow::UpdateLayered(const TAlphaMask& Picture, const QRect& Hole) {
  FPicture.Assign(Picture);
  resize(FPicture.Bitmap.size());
  setWindowOpacity(FPicture.Opacity / 255.0);
  // Fully transparent pixels let the pointer through, as the hole does;
  // on a screen without compositing they are also not painted black.
  setMask(OpaqueRegion(FPicture.Bitmap).subtracted(QRegion(Hole)));
  update();
}

void TFocusWindow::paintEvent(QPaintEvent* /*Event*/) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, FPicture.Bitmap);
}
