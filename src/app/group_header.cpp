/*
 * A caption followed by a two-tone rule: a grey line with a white line one pixel below it,
 * starting 6 pixels past the caption's measured width and running to the right edge.
 */
#include "app/group_header.h"

#include <QPainter>

#include "app/main_window_looks.h"

TGroupHeader::TGroupHeader(const QString& Caption, QWidget* Parent) : QWidget(Parent), FCaption(Caption) {
  setFont(LooksFont(11));
  setMinimumHeight(sizeHint().height());
}

QSize TGroupHeader::sizeHint() const { return {200, fontMetrics().height() + 4}; }

void TGroupHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(kLooksDarkBlue);
  // Measured with the widget's font, the same one the painter draws with.
  const QRect text = fontMetrics().boundingRect(FCaption);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, FCaption);
  const int y = height() / 2;
  painter.setPen(QColor(0xa0, 0xa0, 0xa0));
  painter.drawLine(text.width() + 6, y, width() - 1, y);
  painter.setPen(Qt::white);
  painter.drawLine(text.width() + 6, y + 1, width() - 1, y + 1);
}
