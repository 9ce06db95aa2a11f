#include "app/image_button.h"

#include "app/image_list.h"

TImageButton::TImageButton(const QString& Caption, int ImageIndex, QWidget* Parent, bool Flat)
    : QToolButton(Parent), FImageIndex(ImageIndex) {
  setText(Caption);
  setIcon(ilImagenes(ImageIndex));
  setIconSize(QSize(22, 22));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(34);
  setAutoRaise(Flat);
  setFocusPolicy(Qt::StrongFocus);
}
