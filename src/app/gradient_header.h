#pragma once

#include <QWidget>

// A header strip: a horizontal gradient from silver to white under a bold,
// dark-blue caption ("&&" shows one ampersand).
class TGradientHeader : public QWidget {
  Q_OBJECT
 public:
  explicit TGradientHeader(const QString& Caption, QWidget* Parent = nullptr,
                           Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter);

  // The caption as drawn, ampersands resolved.
  QString Caption() const { return FCaption; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QString FCaption;
  Qt::Alignment FAlignment;
};
