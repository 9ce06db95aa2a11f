/*
 * Gives the label its link look, with plain text so a caption is never read as markup, and turns
 * mouse releases into clicked.
 */
#include "app/link_label.h"

#include <QMouseEvent>

#include "app/main_window_looks.h"

TLinkLabel::TLinkLabel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setFont(LooksFont(11, true));
  setCursor(Qt::PointingHandCursor);
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, kLooksLinkBlue);
  setPalette(colors);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
  // Only a left-button release inside the label counts, so dragging off it cancels the click.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(Event);
}
