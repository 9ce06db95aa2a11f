#pragma once

#include <QRegion>
#include <QWidget>

#include "app/alpha_mask.h"

// The window that carries the focus highlight: a frameless top-most window
// of the tool-tip kind (placed exactly where it is put, never activated, no
// task-bar button), painting a translucent picture with a hole through
// which the control is seen and clicked.
class TFocusWindow : public QWidget {
 public:
  TFocusWindow();

  // Shows Picture (per-pixel alpha, Opacity as the constant alpha) over
  // the window's whole area, with Hole (window coordinates) cut out of the
  // window's shape, as are the fully transparent pixels.
  void UpdateLayered(const TAlphaMask& Picture, const QRect& Hole);
  const TAlphaMask& Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  TAlphaMask FPicture;
};
