// The envelope every view draws in: its rectangle in device pixels, the fill
// with colour and hatch, and after the content the drop shadow and the frame
// sides in their eight styles.

#include <algorithm>
#include <cstdlib>

#include "objects/frame_pen_style.h"
#include "objects/view.h"

namespace {

// "Half" of a pixel count: integer division, truncating toward zero.
int Half(int Value) { return Value / 2; }

bool IsHatch(TBrushStyle Style) { return Style != TBrushStyle::bsSolid && Style != TBrushStyle::bsClear; }

TCanvasPen SolidPen(TColor Color, int Width) {
  TCanvasPen pen;
  pen.Color = ColorToRGB(Color);
  pen.Width = Width;
  return pen;
}

}  // namespace

void TfrxReportComponent::Draw(Canvas&, double, double, double, double) {}

void TfrxView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  DrawFrame();
}

void TfrxView::PrepareDraw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  FCanvas = &ACanvas;
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FOffsetX = OffsetX;
  FOffsetY = OffsetY;
  FX = frxRound(AbsLeft() * ScaleX + OffsetX);
  FY = frxRound(AbsTop() * ScaleY + OffsetY);
  FX1 = frxRound((AbsLeft() + Width()) * ScaleX + OffsetX);
  FY1 = frxRound((AbsTop() + Height()) * ScaleY + OffsetY);
  // The shadow falls inside the object's own rectangle, which shrinks by it.
  if (FFrame.DropShadow) {
    FX1 -= frxRound(FFrame.ShadowWidth * ScaleX);
    FY1 -= frxRound(FFrame.ShadowWidth * ScaleY);
  }
  FDX = FX1 - FX;
  FDY = FY1 - FY;
  FFrameWidth = frxRound(FFrame.Width() * ScaleX);
}

void TfrxView::DrawBackground() {
  Canvas& canvas = *FCanvas;
  TCanvasBrush brush = canvas.Brush();
  brush.Style = BrushStyle;
  canvas.SetBrush(brush);
  if (Color() != clNone) {
    canvas.SetBrush({ColorToRGB(Color()), TBrushStyle::bsSolid});
    canvas.FillRect({FX, FY, FX1, FY1});
  }
  if (IsHatch(BrushStyle)) {
    const TCanvasBrush previous = canvas.Brush();
    // A frame without colour hatches in white, as a colour reference of no
    // colour does on the platform.
    const TColor hatch = FFrame.Color() == clNone ? clWhite : ColorToRGB(FFrame.Color());
    canvas.SetBrush({hatch, BrushStyle});
    canvas.Rectangle(FX, FY, FX1 + 1, FY1 + 1);
    canvas.SetBrush(previous);
  }
}

void TfrxView::DrawShadow() {
  const int d = frxRound(FFrame.ShadowWidth * FScaleX);
  const int e = frxRound(FFrame.ShadowWidth * FScaleY);
  FCanvas->SetPen(SolidPen(FFrame.ShadowColor, 1));
  DrawThickLine(FX1 + Half(d), FY + d, FX1 + Half(d), FY1, d);
  DrawThickLine(FX + e, FY1 + Half(e), FX1 + e, FY1 + Half(e), e);
}

void TfrxView::DrawFrame() {
  if (FFrame.DropShadow) DrawShadow();
  if (FFrame.Typ == 0 || FFrame.Color() == clNone || FFrame.Width() == 0) return;
  Canvas& canvas = *FCanvas;

  // The gaps of patterned lines show the object's fill, or nothing.
  TCanvasBrush gaps{canvas.Brush().Color, TBrushStyle::bsSolid};
  if (FFrame.Style() != TfrxFrameStyle::fsSolid) {
    if (Color() == clNone)
      gaps.Style = TBrushStyle::bsClear;
    else
      gaps.Color = ColorToRGB(Color());
  }
  canvas.SetBrush(gaps);

  const bool patterned = FFrame.Style() != TfrxFrameStyle::fsSolid;
  const int typ = FFrame.Typ;
  if (typ & ftLeft) {
    SetFramePen(FFrame.LeftLine());
    const int a = canvas.Pen().Width == 2 && patterned ? 1 : 0;
    DrawFrameLine(FX, FY - a, FX, FY1, FFrame.LeftLine(), 0, typ & ftTop, typ & ftBottom);
  }
  if (typ & ftRight) {
    SetFramePen(FFrame.RightLine());
    DrawFrameLine(FX1, FY, FX1, FY1, FFrame.RightLine(), 1, typ & ftTop, typ & ftBottom);
  }
  if (typ & ftTop) {
    SetFramePen(FFrame.TopLine());
    DrawFrameLine(FX, FY, FX1, FY, FFrame.TopLine(), 2, typ & ftLeft, typ & ftRight);
  }
  if (typ & ftBottom) {
    SetFramePen(FFrame.BottomLine());
    const int b = canvas.Pen().Width == 1 && patterned ? 1 : 0;
    DrawFrameLine(FX, FY1, FX1 + b, FY1, FFrame.BottomLine(), 3, typ & ftLeft, typ & ftRight);
  }
}

void TfrxView::SetFramePen(const TfrxFrameLine& Line) {
  const bool solid = Line.Style == TfrxFrameStyle::fsSolid || Line.Style == TfrxFrameStyle::fsDouble;
  TCanvasPen pen = SolidPen(Line.Color, solid ? frxRound(Line.Width * FScaleX) : 1);
  pen.Style = solid ? TPenStyle::psSolid : frxPenStyleOf(Line.Style);
  FCanvas->SetPen(pen);
}

void TfrxView::DrawFrameLine(int X, int Y, int X1, int Y1, const TfrxFrameLine& Line, int Side, bool StartJoined,
                             bool EndJoined) {
  const int w = frxRound(Line.Width * FScaleX);
  const bool vertical = Side < 2;
  const TfrxFrameStyle style = Line.Style;
  if (style == TfrxFrameStyle::fsSolid || style == TfrxFrameStyle::fsDouble) {
    // Square caps reach half the width past an end: a free end is pulled in
    // so that it stays inside the object.
    int& start = vertical ? Y : X;
    int& end = vertical ? Y1 : X1;
    if (!StartJoined) start += Half(w);
    if (!EndJoined) end -= Half(w);
  }
  Canvas& canvas = *FCanvas;
  switch (style) {
    case TfrxFrameStyle::fsSolid: {
      TCanvasPen pen = SolidPen(Line.Color, w);
      pen.Geometric = true;
      pen.EndCap = TPenEndCap::pecSquare;
      canvas.SetPen(pen);
      canvas.MoveTo(X, Y);
      canvas.LineTo(X1, Y1);
      break;
    }
    case TfrxFrameStyle::fsDouble:
      DrawDoubleLine(X, Y, X1, Y1, w, Side, StartJoined, EndJoined);
      break;
    case TfrxFrameStyle::fsAltDot:
    case TfrxFrameStyle::fsSquare:
      DrawDottedLine(X, Y, X1, Y1, w, style);
      break;
    default:
      // Thick patterned lines are parallel one-pixel patterned lines.
      DrawThickLine(X, Y, X1, Y1, w);
      break;
  }
}

void TfrxView::DrawDoubleLine(int X, int Y, int X1, int Y1, int W, int Side, bool StartJoined, bool EndJoined) {
  Canvas& canvas = *FCanvas;
  const int p = StartJoined ? W : 0;
  const int q = EndJoined ? W : 0;
  // The outer line is lengthened at joined ends and the inner one shortened,
  // so that the double lines of two sides meet at the corner.
  const bool outerFirst = Side == 0 || Side == 2;
  const int s1 = outerFirst ? -p : p, s2 = outerFirst ? -q : q;
  const int t1 = -s1, t2 = -s2;
  const bool vertical = Side < 2;
  auto line = [&](int Offset, int From, int To) {
    if (vertical) {
      canvas.MoveTo(X + Offset, Y + From);
      canvas.LineTo(X1 + Offset, Y1 - To);
    } else {
      canvas.MoveTo(X + From, Y + Offset);
      canvas.LineTo(X1 - To, Y1 + Offset);
    }
  };
  line(-W, s1, s2);
  if (Color() != clNone) {
    TCanvasPen fill = canvas.Pen();
    const TColor lineColor = fill.Color;
    fill.Color = ColorToRGB(Color());
    canvas.SetPen(fill);
    line(0, 0, 0);
    fill.Color = lineColor;
    canvas.SetPen(fill);
  }
  line(W, t1, t2);
}

void TfrxView::DrawDottedLine(int X, int Y, int X1, int Y1, int W, TfrxFrameStyle Style) {
  Canvas& canvas = *FCanvas;
  const TColor lineColor = canvas.Pen().Color;
  if (Color() != clNone) {
    canvas.SetPen(SolidPen(Color(), 1));
    DrawThickLine(X, Y, X1, Y1, W);
  }
  TCanvasPen pen = SolidPen(lineColor, W);
  pen.Geometric = true;
  if (W <= 1) {
    pen.DashPattern = {1, 1};
    pen.EndCap = TPenEndCap::pecFlat;
  } else if (Style == TfrxFrameStyle::fsSquare) {
    pen.DashPattern = {W, W};  // squares of side W
    pen.EndCap = TPenEndCap::pecFlat;
  } else {
    pen.DashPattern = {0, 2 * W};  // round dots of diameter W every 2W
    pen.EndCap = TPenEndCap::pecRound;
  }
  canvas.SetPen(pen);
  canvas.MoveTo(X, Y);
  canvas.LineTo(X1, Y1);
}

void TfrxView::DrawThickLine(int X, int Y, int X1, int Y1, int W) {
  // Wider lines come only from damaged widths; the count of one-pixel lines
  // stays bounded whatever the width says.
  constexpr int kMaxWidth = 4096;
  W = std::clamp(W, -kMaxWidth, kMaxWidth);
  if (W == 0) W = 1;
  const bool horizontal = std::abs(X1 - X) > std::abs(Y1 - Y);
  for (int i = -Half(W); i <= Half(W) - (W % 2 == 0 ? 1 : 0); ++i) {
    if (horizontal) {
      FCanvas->MoveTo(X, Y + i);
      FCanvas->LineTo(X1, Y1 + i);
    } else {
      FCanvas->MoveTo(X + i, Y);
      FCanvas->LineTo(X1 + i, Y1);
    }
  }
}
