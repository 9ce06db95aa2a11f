/*
 * A caption strip painted by hand: the gradient fills the whole rect and the text is inset 8
 * pixels on each side.
 */
#include "app/gradient_header.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/main_window_looks.h"

// Doubled ampersands become one; the text is drawn without mnemonic handling, so a single
// ampersand shows as written.
TGradientHeader::TGradientHeader(const QString& Caption, QWidget* Parent, Qt::Alignment Alignment)
    : QWidget(Parent), FCaption(QString(Caption).replace("&&", "&")), FAlignment(Alignment) {
  setFont(LooksFont(13, true));
  setMinimumHeight(sizeHint().height());
}

QSize TGradientHeader::sizeHint() const { return {200, fontMetrics().height() + 10}; }

void TGradientHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(rect().topLeft(), rect().topRight());
  gradient.setColorAt(0, QColor(0xc0, 0xc0, 0xc0));
  gradient.setColorAt(1, Qt::white);
  painter.fillRect(rect(), gradient);
  painter.setPen(kLooksDarkBlue);
  painter.drawText(rect().adjusted(8, 0, -8, 0), int(FAlignment), FCaption);
}
