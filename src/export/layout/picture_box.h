#pragma once

#include <QImage>

#include "objects/frame.h"

class TfrxView;

// Pictures of views are never made larger than this many pixels, so a huge
// object cannot exhaust memory.
inline constexpr double kMaxPicturePixels = 40e6;

// Where a view's picture goes when a writer renders it: the view's real
// bounds may reach past its own rectangle (a barcode's text, arrow heads),
// centred on it or to one side. Dx and Dy move the picture's corner up and
// left of (Left, Top); Width and Height are the real bounds' size.
struct TfrxPictureBox {
  double Dx = 0, Dy = 0;
  double Width = 0, Height = 0;
};
TfrxPictureBox frxPictureBox(const TfrxView& Obj, double Left, double Top, double Width, double Height);

// A white picture of Width x Height pixels with the view drawn on it at
// scale 1, moved by (OffsetX, OffsetY). Exception naming the view when the
// picture would be larger than kMaxPicturePixels.
QImage frxRenderView(TfrxView& View, int Width, int Height, double OffsetX, double OffsetY);

// Sets a frame's width for a scope (the picture of a view is rendered
// without its frame, which the writer draws itself) and restores it.
class TfrxFrameWidthGuard {
 public:
  TfrxFrameWidthGuard(TfrxFrame& Frame, double Width) : FFrame(Frame), FSaved(Frame.Width()) { Frame.SetWidth(Width); }
  ~TfrxFrameWidthGuard() { FFrame.SetWidth(FSaved); }
  TfrxFrameWidthGuard(const TfrxFrameWidthGuard&) = delete;
  TfrxFrameWidthGuard& operator=(const TfrxFrameWidthGuard&) = delete;

 private:
  TfrxFrame& FFrame;
  double FSaved;
};
