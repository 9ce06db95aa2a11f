/*
 * Draws a one-dimensional barcode view and reports the area it covers. Layout copies the view's
 * properties into a barcode generator and derives the symbol's left edge, width, height and zoom,
 * or the generator's error message. FollowSymbol writes that layout back into the view, and Draw
 * calls it before painting, so the stored geometry matches the symbol just drawn. GetRealBounds
 * runs Layout on a fresh generator, which leaves the view's own generator and error message alone,
 * then widens the rectangle for text that sticks out past the bars. When encoding fails, DrawError
 * paints the message word-wrapped inside the object.
 */
#include "objects/barcode_view.h"

#include <QPainter>
#include <cmath>

#include "platform/painter_canvas.h"
#include "platform/property_builder.h"
#include "storage/code_page.h"
#include "storage/resources.h"

namespace {

// Largest text size in points. The constructor starts at it and FontChanged clamps any larger size
// down to it.
constexpr int MaxFontSize = 9;

// The width in pixels at 96 dpi of a text in a font, measured on a private
// bitmap as the screen measures it.
int TextWidthAt96(const TFont& Font, const QString& Text) {
  // The 1x1 image only gives the painter a device to measure text on; nothing drawn on it is used.
  QImage image(1, 1, QImage::Format_RGB32);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  TCanvasFont font;
  font.Name = Font.Name;
  font.Style = Font.Style;
  font.Charset = Font.Charset;
  // The canvas font takes its pixel height from Font.Height(), not from the point size.
  font.Height = Font.Height();
  canvas.SetFont(font);
  return canvas.TextExtent(Text).width();
}

// Only 90 and 270 count as vertical. Callers treat every other value as a horizontal symbol.
bool IsVertical(int Turn) { return Turn == 90 || Turn == 270; }

}  // namespace

TfrxBarCodeView::TfrxBarCodeView() {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.SetSize(MaxFontSize);
  SetFont(font);
}

const TClassInfo& TfrxBarCodeView::StaticClassInfo() {
  namespace c = frx_component_props;
  namespace v = frx_view_props;
  using P = TProperty<TfrxBarCodeView>;
  using B = TfrxBarCodeView;
  // BarType, Rotation, Text, WideBarRatio and Zoom are written even with
  // their first values.
  static const TClassInfo info{"TfrxBarCodeView",
                               &TfrxView::StaticClassInfo(),
                               [] { return std::make_unique<TfrxBarCodeView>(); },
                               {
                                   P::Field("BarType", &B::BarType),
                                   v::BrushStyle(),
                                   P::Field("CalcCheckSum", &B::CalcCheckSum).Default(0),
                                   v::Color(),
                                   v::Cursor(),
                                   v::Frame(),
                                   v::TagStr(),
                                   v::URL(),
                                   v::DataField(),
                                   v::DataSet(),
                                   v::DataSetName(),
                                   P::Field("Expression", &B::Expression),
                                   P::Field("HAlign", &B::HAlign).Default(0),
                                   P::Field("Rotation", &B::Rotation),
                                   P::Field("ShowText", &B::ShowText).Default(1),
                                   P::Field("Text", &B::Text),
                                   P::Field("WideBarRatio", &B::WideBarRatio),
                                   P::Field("Zoom", &B::Zoom),
                                   c::Font(),
                               }};
  return info;
}

QString TfrxBarCodeView::GetDescription() const { return frxResources().Get(QStringLiteral("obBarC")); }

void TfrxBarCodeView::FontChanged() {
  TfrxView::FontChanged();
  // The clamp runs after the base handler, so it applies to whatever size that handler left: a
  // 12-point font becomes 9, and smaller sizes stay as they are.
  if (Font().Size() > MaxFontSize) Font().SetSize(MaxFontSize);
}

TfrxBarCodeView::TSymbolLayout TfrxBarCodeView::Layout(TfrxBarcode& Generator) const {
  Generator.Angle = Rotation;
  Generator.Font.Assign(Font());
  Generator.Checksum = CalcCheckSum;
  Generator.Typ = BarType;
  Generator.Ratio = WideBarRatio;
  // A view with no fill colour gives the generator white as its background.
  Generator.Color = Color() == clNone ? clWhite : Color();
  // The text goes to the generator as code-page bytes. GetRealBounds decodes the shown text back
  // from the same encoding.
  const std::string text = EncodeCodePage(Text);
  Generator.Text = QByteArray(text.data(), qsizetype(text.size()));

  TSymbolLayout layout;
  layout.Left = Left();
  layout.Width = Width();
  layout.Height = Height();
  // A zoom that is NaN, infinite, negative or below 0.0001 falls back to 1, so a zero zoom never
  // collapses the symbol.
  layout.Zoom = std::isfinite(Zoom) && Zoom >= 0.0001 ? Zoom : 1;
  // Generator.Width throws for text the symbology cannot encode. In that case the layout keeps the
  // view's current geometry and only Error is set.
  try {
    // This is the symbol's length along the bars, scaled by zoom: a symbol 100 wide at zoom 2
    // gives 200.
    const double size = Generator.Width() * layout.Zoom;
    // Turned by a quarter, the symbol runs vertically, so its length replaces the height and Left
    // stays unchanged.
    if (IsVertical(Generator.QuarterTurn())) {
      layout.Height = size;
    } else {
      layout.Width = size;
      // Example: with Width 300 and size 200, right alignment moves Left by 100 and centring moves
      // it by 50; left alignment keeps Left.
      if (HAlign == TfrxHAlign::haRight)
        layout.Left += Width() - size;
      else if (HAlign == TfrxHAlign::haCenter)
        layout.Left += (Width() - size) / 2;
    }
  } catch (const EfrxBarcodeError& error) {
    layout.Error = error.Message();
  }
  return layout;
}

void TfrxBarCodeView::FollowSymbol() {
  const TSymbolLayout layout = Layout(FBarcode);
  // The sanitised zoom is written back, so an invalid Zoom property becomes 1 after the first
  // Draw.
  Zoom = layout.Zoom;
  SetLeft(layout.Left);
  SetWidth(layout.Width);
  SetHeight(layout.Height);
  // A previous error is cleared once the text encodes, since layout.Error is then empty.
  FErrorMessage = layout.Error;
}

void TfrxBarCodeView::Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) {
  // Runs before PrepareDraw so drawing starts from the position and size the symbol needs.
  FollowSymbol();
  PrepareDraw(ACanvas, ScaleX, ScaleY, OffsetX, OffsetY);
  DrawBackground();
  if (FErrorMessage.isEmpty()) {
    try {
      // Drawing can still raise an encoder error. It is caught into FErrorMessage so the message
      // shows in place of the bars.
      FBarcode.DrawBarcode(ACanvas, {FX, FY, FX1, FY1}, ShowText);
    } catch (const EfrxBarcodeError& error) {
      FErrorMessage = error.Message();
    }
  }
  // Shows an error from either FollowSymbol or drawing; the frame is drawn in both cases.
  if (!FErrorMessage.isEmpty()) DrawError();
  DrawFrame();
}

void TfrxBarCodeView::DrawError() {
  // Red Arial of 8 points at the drawing's scale, broken at blanks to fit
  // the object's width, cut at its edges.
  Canvas& canvas = *FCanvas;
  TCanvasFont font;
  font.Name = QStringLiteral("Arial");
  font.Color = clRed;
  // Points become pixels in two roundings. At scale 1: 8 points stays 8, then 8 * 96 / 72 = 10.67
  // rounds to 11, and the height is -11.
  font.Height = -frxRound(frxRound(FScaleY * 8) * 96.0 / 72.0);
  // A scale small enough to round the height to zero draws no message at all.
  if (font.Height == 0) return;
  canvas.SetFont(font);
  canvas.SetBrush({clWhite, TBrushStyle::bsClear});
  // The box is inset by 2 pixels at the top and left only; the right and bottom edges are the
  // object's own.
  const TRect box{FX + 2, FY + 2, FX1, FY1};
  canvas.SaveClip();
  canvas.IntersectClipRect(box);
  int y = box.Top;
  QString line;
  auto put = [&] {
    canvas.TextOut(box.Left, y, line);
    // An empty line is measured as a blank, so every line advances y by one text height.
    y += canvas.TextExtent(line.isEmpty() ? QStringLiteral(" ") : line).height();
    line.clear();
  };
  for (const QString& word : FErrorMessage.split(u' ')) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    // A word wraps only when the current line is non-empty. A single word wider than the box stays
    // on its own line and is clipped.
    if (!line.isEmpty() && canvas.TextExtent(longer).width() > box.Width()) {
      put();
      line = word;
    } else {
      line = longer;
    }
    // Once y reaches the bottom of the box, no more words are taken and the rest of the message is
    // not drawn.
    if (y >= box.Bottom) break;
  }
  // The last pending line is drawn only if room remains.
  if (!line.isEmpty() && y < box.Bottom) put();
  canvas.RestoreClip();
}

TfrxRect TfrxBarCodeView::GetRealBounds() const {
  // A local generator keeps this const method from touching FBarcode.
  TfrxBarcode generator;
  const TSymbolLayout layout = Layout(generator);
  // The alignment shift that Layout applied (layout.Left - Left()) is added to the absolute left.
  const double left = AbsLeft() + layout.Left - Left(), top = AbsTop();
  TfrxRect bounds{left, top, left + layout.Width, top + layout.Height};
  // With an encoding error, the bounds are just the symbol's layout, with no text margins.
  if (!layout.Error.isEmpty()) return bounds;
  // Text wider than the bars stands out at both ends, and the outer digits
  // of EAN-13 and UPC stand beside them; all of it grows with the zoom.
  const int turn = generator.QuarterTurn();
  const double length = IsVertical(turn) ? layout.Height : layout.Width;
  double a = 0;
  if (ShowText) {
    const QByteArray shown = generator.Encode().ShownText;
    const double text =
        TextWidthAt96(Font(), DecodeCodePage(std::string_view(shown.constData(), shown.size()))) * layout.Zoom;
    // Each end gets half the overhang plus 2 pixels: bars 100 long under text 120 wide give a =
    // 12.
    if (length < text) a = frxRound((text - length) / 2) + 2;
  }
  // The outer digits need 8 pixels at zoom 1, scaled and rounded.
  const double outer = ShowText ? frxRound(8 * layout.Zoom) : 0;
  // e is the margin at the symbol's end; UPC-A, UPC-E0 and UPC-E1 take at least the outer-digit
  // margin there.
  const double e = BarType == TfrxBarcodeType::bcCodeUPC_A || BarType == TfrxBarcodeType::bcCodeUPC_E0 ||
                           BarType == TfrxBarcodeType::bcCodeUPC_E1
                       ? std::max(outer, a)
                       : a;
  // s is the margin at the symbol's start; EAN-13 and UPC-A take at least the outer-digit margin
  // there.
  const double s =
      BarType == TfrxBarcodeType::bcCodeEAN13 || BarType == TfrxBarcodeType::bcCodeUPC_A ? std::max(outer, a) : a;
  // Maps start and end to sides by turn. At 0 and any unlisted value the start is on the left; at
  // 90 it is at the bottom, at 180 on the right, and at 270 at the top.
  switch (turn) {
    case 90:
      bounds.Bottom += s, bounds.Top -= e;
      break;
    case 180:
      bounds.Left -= e, bounds.Right += s;
      break;
    case 270:
      bounds.Bottom += e, bounds.Top -= s;
      break;
    default:
      bounds.Left -= s, bounds.Right += e;
      break;
  }
  return bounds;
}
