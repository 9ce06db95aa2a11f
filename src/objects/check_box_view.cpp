#include "objects/check_box_view.h"

#include <QPoint>
#include <algorithm>

#include "platform/property_builder.h"
#include "storage/resources.h"

template <>
const TEnumInfo& EnumInfoOf<TfrxCheckStyle>() {
  // The names follow the enumerators' declaration order.
  static const TEnumInfo info{{"csCross", "csCheck", "csLineCross", "csPlus"}};
  return info;
}

template <>
const TEnumInfo& EnumInfoOf<TfrxUncheckStyle>() {
  static const TEnumInfo info{{"usEmpty", "usCross", "usLineCross", "usMinus"}};
  return info;
}

TfrxCheckBoxView::TfrxCheckBoxView() {
  SetWidth(5 * fr01cm);
  SetHeight(5 * fr01cm);
}

const TClassInfo& TfrxCheckBoxView::StaticClassInfo() {
  namespace v = frx_view_props;
  using P = TProperty<TfrxCheckBoxView>;
  using C = TfrxCheckBoxView;
  static const TClassInfo info{"TfrxCheckBoxView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxCheckBoxView>(); },
                               {
                                   v::BrushStyle(),
                                   P::Field("CheckColor", &C::CheckColor).Default(clBlack),
                                   P::Field("Checked", &C::Checked).Default(1),
                                   P::Field("CheckStyle", &C::CheckStyle).Default(0),
                                   v::Color(),
                                   v::Cursor(),
                                   v::DataField(),
                                   v::DataSet(),
                                   v::DataSetName(),
                                   P::Field("Expression", &C::Expression),
                                   v::Frame(),
                                   v::TagStr(),
                                   P::Field("UncheckStyle", &C::UncheckStyle).Default(0),
                                   v::URL(),
                               }};
  return info;
}

QString TfrxCheckBoxView::GetDescription() const { return frxResources().Get(QStringLiteral("obChBox")); }

TfrxCheckBoxView::TMark TfrxCheckBoxView::CurrentMark() const {
  if (Checked) {
    switch (CheckStyle) {
      case TfrxCheckStyle::csCross:
        return TMark::Cross;
      case TfrxCheckStyle::csCheck:
        return TMark::Tick;
      case TfrxCheckStyle::csLineCross:
        return TMark::LineCross;
      case TfrxCheckStyle::csPlus:
        return TMark::Plus;
    }
  }
  switch (UncheckStyle) {
    case TfrxUncheckStyle::usCross:
      return TMark::Cross;
    case TfrxUncheckStyle::usLineCross:
      return TMark::LineCross;
    case TfrxUncheckStyle::usMinus:
      return TMark::Minus;
    // usEmpty and any unlisted value draw no mark.
    default:
      return TMark::None;
  }
}

void TfrxCheckBoxView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  const TMark mark = CurrentMark();
  // Cross and tick are drawn as symbols; every other mark except None is drawn as plain strokes.
  if (mark == TMark::Cross || mark == TMark::Tick)
    DrawSymbol(mark);
  else if (mark != TMark::None)
    DrawStrokes(mark);
  DrawFrame();
}

void TfrxCheckBoxView::DrawSymbol(TMark Mark) {
  // The marks of a symbol font, drawn as round-capped brush strokes so that
  // they look the same whatever fonts the system has.
  Canvas& canvas = *FCanvas;
  const int h = FDY;
  // An empty or inverted device rectangle draws nothing.
  if (h <= 0 || FDX <= 0) return;
  // The cell is three quarters of the box height and centred across the width: height 40 gives a
  // cell 30 wide, and a width of 50 puts x at FX + 10.
  const int cellWidth = frxRound(h * 0.75);
  const int x = FX + (FDX - cellWidth) / 2;
  // The stroke is 12% of the height, at least 1 pixel: height 40 gives 5 (4.8 rounded).
  const int t = std::max(1, frxRound(h * 0.12));
  // The ends are pulled in by half the stroke, so the wide pen stays within 10% to 90% of the cell
  // width and 15% to 85% of the height.
  const int left = x + frxRound(cellWidth * 0.1) + t / 2;
  const int right = x + frxRound(cellWidth * 0.9) - t / 2;
  const int top = FY + frxRound(h * 0.15) + t / 2;
  const int bottom = FY + frxRound(h * 0.85) - t / 2;
  TCanvasPen pen;
  pen.Color = ColorToRGB(CheckColor);
  pen.Width = t;
  pen.Geometric = true;
  canvas.SetPen(pen);
  canvas.SaveClip();
  // Clipping to the object keeps a cell wider than a narrow box from spilling outside it.
  canvas.IntersectClipRect({FX, FY, FX1, FY1});
  if (Mark == TMark::Cross) {
    const QPoint down[] = {{left, top}, {right, bottom}};
    const QPoint up[] = {{left, bottom}, {right, top}};
    canvas.Polyline(down);
    canvas.Polyline(up);
  } else {
    // The tick starts at mid-height on the left, drops to the bottom two fifths of the way across,
    // and rises to the top right.
    const QPoint tick[] = {{left, FY + h / 2}, {left + (right - left) * 2 / 5, bottom}, {right, top}};
    canvas.Polyline(tick);
  }
  canvas.RestoreClip();
}

void TfrxCheckBoxView::DrawStrokes(TMark Mark) {
  TCanvasPen pen;
  pen.Color = ColorToRGB(CheckColor);
  // This pen sets only the colour; the thickness comes from the width passed to DrawThickLine.
  FCanvas->SetPen(pen);
  if (Mark == TMark::LineCross) {
    // The diagonals run corner to corner of the device rectangle.
    DrawThickLine(FX, FY, FX1, FY1, FFrameWidth);
    DrawThickLine(FX, FY1, FX1, FY, FFrameWidth);
    return;
  }
  // Vertical centre of the box. The horizontal bar is inset 3 pixels on the left and 2 on the
  // right; the plus's vertical bar is inset the same way at top and bottom.
  const int c = FY + (FY1 - FY) / 2;
  DrawThickLine(FX + 3, c, FX1 - 2, c, FFrameWidth);
  if (Mark == TMark::Plus) {
    const int m = FX + (FX1 - FX) / 2;
    DrawThickLine(m, FY + 3, m, FY1 - 2, FFrameWidth);
  }
}
