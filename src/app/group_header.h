#pragma once

#include <QWidget>

// A small dark-blue caption followed by a line to the right edge, heading a
// group of controls.
class TGroupHeader : public QWidget {
  Q_OBJECT
 public:
  explicit TGroupHeader(const QString& Caption, QWidget* Parent = nullptr);

  const QString& Caption() const { return FCaption; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QString FCaption;
};
