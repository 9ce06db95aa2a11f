#pragma once

#include <QAbstractButton>

// A push button with a glyph of the main window's image list left of its
// caption; a caption too long for one line wraps. The flat kind shows its
// face only under the mouse.
class TImageButton : public QAbstractButton {
  Q_OBJECT
 public:
  TImageButton(const QString& Caption, int ImageIndex, QWidget* Parent = nullptr, bool Flat = false);

  int ImageIndex() const { return FImageIndex; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  int FImageIndex;
  bool FFlat;
};
