/*
 * Gives a view's full picture size from its real bounds and, when the shown box is smaller and
 * moved, the offset of the shown part.
 */
#include "export/picture_box.h"

#include "objects/view.h"

TfrxPictureBox frxPictureBox(const TfrxView& Obj, double Left, double Top, double Width, double Height) {
  const TfrxRect bounds = Obj.GetRealBounds();
  TfrxPictureBox box;
  box.Width = bounds.Right - bounds.Left;
  box.Height = bounds.Bottom - bounds.Top;
  // A box clipped on both sides shifts by half the difference (width 100 shown in 60: Dx 20), one
  // clipped only on the left by all of it (40).
  if (box.Width != Width && Left != bounds.Left)
    box.Dx = bounds.Right != Left + Width ? (box.Width - Width) / 2 : box.Width - Width;
  if (box.Height != Height && Top != bounds.Top)
    box.Dy = bounds.Bottom != Top + Height ? (box.Height - Height) / 2 : box.Height - Height;
  return box;
}
