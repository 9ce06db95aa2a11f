#pragma once

#include <QLabel>

// A centred, bold, blue text with a hand cursor that reports clicks.
class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(const QString& Text, QWidget* Parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};
