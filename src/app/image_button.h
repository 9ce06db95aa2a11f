#pragma once

#include <QToolButton>

// A push button with a glyph of the main window's image list left of its
// caption; the flat kind shows its face only under the mouse.
class TImageButton : public QToolButton {
  Q_OBJECT
 public:
  TImageButton(const QString& Caption, int ImageIndex, QWidget* Parent = nullptr, bool Flat = false);

  int ImageIndex() const { return FImageIndex; }

 private:
  int FImageIndex;
};
