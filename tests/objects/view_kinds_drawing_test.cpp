// Drawing of the picture, line, shape, check-box and gradient views, checked
// pixel by pixel on small images.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "drawn_image.h"
#include "objects/check_box_view.h"
#include "objects/gradient_view.h"
#include "objects/line_view.h"
#include "objects/picture_view.h"
#include "objects/shape_view.h"
#include "platform/painter_canvas.h"
#include "png_fixture.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// The canvas is a Size x Size image on a green ground, so that the white
// fill of a view shows.
TDrawn DrawView(TfrxView& View, int Size, double Scale = 1, bool Printing = false) {
  TDrawn drawn{QImage(Size, Size, QImage::Format_ARGB32)};
  drawn.Image.fill(kGreen);
  QPainter painter(&drawn.Image);
  TPainterCanvas canvas(painter, Printing);
  View.IsPrinting = Printing;
  View.Draw(canvas, Scale, Scale, 0, 0);
  View.IsPrinting = false;
  return drawn;
}

// --- picture ---

// A PNG whose left half is red and right half blue, Width x Height pixels;
// Key, when given, replaces the top-left pixel.
void SetPicture(TfrxPictureView& View, int Width, int Height, std::optional<QRgb> Key = {}) {
  QImage image(Width, Height, QImage::Format_RGB32);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) image.setPixel(x, y, x < Width / 2 ? kRed : kBlue);
  if (Key) image.setPixel(0, 0, *Key);
  SetPng(View.Picture(), image);
}

TEST(PictureViewDrawing, StretchedPictureKeepsItsAspectRatioAndIsCentred) {
  // 4 x 2 into 20 x 20: 20 x 10, moved down by 5.
  TfrxPictureView view;
  view.SetBounds(2, 2, 20, 20);
  view.Center = true;
  SetPicture(view, 4, 2);
  const TDrawn d = DrawView(view, 30);
  EXPECT_EQ(d.BoundsOf(kRed), QRect(2, 7, 10, 10));
  EXPECT_EQ(d.BoundsOf(kBlue), QRect(12, 7, 10, 10));
  // The rest of the object keeps its white fill.
  EXPECT_EQ(d.Count(kWhite), 20 * 20 - 200);
  EXPECT_EQ(d.BoundsOf(kWhite), QRect(2, 2, 20, 20));

  view.Center = false;
  EXPECT_EQ(DrawView(view, 30).BoundsOf(kRed), QRect(2, 2, 10, 10));
  view.KeepAspectRatio = false;
  const TDrawn full = DrawView(view, 30);
  EXPECT_EQ(full.BoundsOf(kRed), QRect(2, 2, 10, 20));
  EXPECT_EQ(full.BoundsOf(kBlue), QRect(12, 2, 10, 20));
}

TEST(PictureViewDrawing, UnstretchedPictureHasItsNaturalSizeScaledAndStaysInsideTheObject) {
  TfrxPictureView view;
  view.SetBounds(2, 2, 20, 20);
  view.Stretched = false;
  view.Center = true;
  SetPicture(view, 4, 2);
  // Centred: offset ((20 - 4) / 2, (20 - 2) / 2).
  TDrawn d = DrawView(view, 30);
  EXPECT_EQ(d.BoundsOf(kRed), QRect(10, 11, 2, 2));
  EXPECT_EQ(d.BoundsOf(kBlue), QRect(12, 11, 2, 2));
  // At scale 2 every image pixel covers 2 x 2 canvas pixels: the object is
  // (4, 4)-(44, 44) and the picture 8 x 4.
  d = DrawView(view, 60, 2);
  EXPECT_EQ(d.BoundsOf(kRed), QRect(20, 22, 4, 4));

  // A picture larger than the object is cut at the object's edges.
  view.Center = false;
  view.SetBounds(2, 2, 3, 1);
  d = DrawView(view, 30);
  EXPECT_EQ(d.BoundsOf(kRed), QRect(2, 2, 2, 1));
  EXPECT_EQ(d.BoundsOf(kBlue), QRect(4, 2, 1, 1));
}

TEST(PictureViewDrawing, HighQualityAndPrintedScalingSmoothsAndPlainScalingReplicatesPixels) {
  TfrxPictureView view;
  view.SetBounds(0, 0, 20, 20);
  view.KeepAspectRatio = false;
  SetPicture(view, 2, 1);
  const TDrawn plain = DrawView(view, 20);
  EXPECT_EQ(plain.Count(kRed) + plain.Count(kBlue), 400);
  // Printing always scales smoothly.
  for (bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    view.HightQuality = !printing;
    const TDrawn smooth = DrawView(view, 20, 1, printing);
    EXPECT_LT(smooth.Count(kRed) + smooth.Count(kBlue), 400);
    EXPECT_EQ(smooth.At(0, 0), kRed);
    EXPECT_EQ(smooth.At(19, 19), kBlue);
  }
}

TEST(PictureViewDrawing, TransparentPictureShowsTheCanvasOnlyWhereItsPixelsHaveTheTransparentColour) {
  TfrxPictureView view;
  view.SetBounds(0, 0, 8, 4);
  view.KeepAspectRatio = false;
  view.SetTransparent(true);
  view.TransparentColor = 0x00FFFF;  // yellow
  SetPicture(view, 4, 2, 0xFFFFFF00);
  const TDrawn d = DrawView(view, 10);
  // The yellow image pixel covers 2 x 2 canvas pixels, and the object has no fill.
  EXPECT_EQ(d.Count(kRed), 12);
  EXPECT_EQ(d.Count(kBlue), 16);
  EXPECT_EQ(d.Count(kGreen), 10 * 10 - 28);
  EXPECT_EQ(d.At(0, 0), kGreen);
  EXPECT_EQ(d.At(1, 1), kGreen);
  EXPECT_EQ(d.Count(kWhite), 0);
}

TEST(PictureViewDrawing, WithoutPictureOnlyFillAndFrameAreDrawn) {
  TfrxPictureView view;
  view.SetBounds(2, 2, 10, 10);
  view.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  const TDrawn d = DrawView(view, 20);
  EXPECT_EQ(d.Count(kWhite), 9 * 9);
  EXPECT_EQ(d.Count(kBlack), 11 * 11 - 9 * 9);
  // Data that gives no image draws nothing either.
  auto broken = std::make_unique<TPngImage>();
  broken->LoadFromData(QByteArray("\x89PNG\r\n\x1a\n", 8));
  view.Picture().SetGraphic(std::move(broken));
  EXPECT_EQ(DrawView(view, 20).Count(kWhite), 9 * 9);
}

// An enhanced metafile one inch by half an inch (96 x 48 pixels) on a
// reference device of 10 pixels per millimetre, filled with a red rectangle.
QByteArray RedMetafile() {
  QByteArray bytes;
  const auto record = [&bytes](qint32 Type, std::initializer_list<qint32> Values) {
    const auto put = [&bytes](qint32 V) {
      char b[4];
      qToLittleEndian(V, b);
      bytes.append(b, 4);
    };
    put(Type);
    put(qint32(8 + 4 * Values.size()));
    for (qint32 v : Values) put(v);
  };
  record(1, {0, 0, 253, 126, 0, 0, 2540, 1270, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 1000, 100, 100});
  record(39, {1, 0, 0x0000FF, 0});  // red solid brush into slot 1
  record(37, {1});
  record(37, {qint32(0x80000008)});  // no pen
  record(43, {0, 0, 255, 128});
  record(14, {0, 16, 20});
  return bytes;
}

TEST(PictureViewDrawing, MetafileIsPlayedIntoThePictureRectangle) {
  TfrxPictureView view;
  view.SetBounds(0, 0, 40, 40);
  view.Center = true;
  auto metafile = std::make_unique<TMetafile>();
  metafile->LoadFromData(RedMetafile());
  ASSERT_EQ(metafile->Width(), 96);
  view.Picture().SetGraphic(std::move(metafile));
  // 96 x 48 kept in proportion: 40 x 20, moved down by 10.
  const TDrawn d = DrawView(view, 50);
  EXPECT_TRUE(QRect(0, 10, 40, 20).contains(d.BoundsOf(kRed)));
  EXPECT_EQ(d.At(1, 11), kRed);
  EXPECT_EQ(d.At(38, 28), kRed);
  EXPECT_EQ(d.At(20, 5), kWhite);
  EXPECT_EQ(d.At(20, 35), kWhite);
}

// --- line ---

TEST(LineViewDrawing, LineBecomesHorizontalOrVerticalByItsLongerSide) {
  const struct {
    double Width, Height;
    double DrawnWidth, DrawnHeight;
    int Typ;
    QRect Pixels;
  } cases[] = {
      {30, 3, 30, 0, ftTop, QRect(5, 5, 31, 1)},
      {3, 30, 0, 30, ftLeft, QRect(5, 5, 1, 31)},
      {4, 4, 0, 4, ftLeft, QRect(5, 5, 1, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typ);
    TfrxLineView line;
    line.SetBounds(5, 5, c.Width, c.Height);
    const TDrawn d = DrawView(line, 40);
    EXPECT_EQ(line.Width(), c.DrawnWidth);
    EXPECT_EQ(line.Height(), c.DrawnHeight);
    EXPECT_EQ(line.Frame().Typ, c.Typ);
    EXPECT_EQ(d.BoundsOf(kBlack), c.Pixels);
  }
}

TEST(LineViewDrawing, OpenArrowHeadsHaveTheirWingsArrowLengthFromTheEndsAndArrowWidthAside) {
  TfrxLineView line;
  line.SetBounds(5, 20, 100, 0);
  line.ArrowStart = true;
  line.ArrowEnd = true;
  const TDrawn d = DrawView(line, 110);
  // Start: tip (5, 20), wings from (25, 15) and (25, 25); end: tip (105, 20),
  // wings from (85, 15) and (85, 25). The last point of a wing's polyline is
  // left out, as of every one-pixel line.
  for (QPoint p : {QPoint(25, 15), QPoint(24, 25), QPoint(15, 17), QPoint(85, 15), QPoint(86, 25), QPoint(95, 17)})
    EXPECT_EQ(d.At(p.x(), p.y()), kBlack) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(25, 14), QPoint(26, 15), QPoint(85, 14), QPoint(84, 15), QPoint(15, 21), QPoint(15, 19)})
    EXPECT_EQ(d.At(p.x(), p.y()), kGreen) << p.x() << "," << p.y();
  // Nothing beyond the wings.
  EXPECT_EQ(d.BoundsOf(kBlack), QRect(5, 15, 101, 11));
}

TEST(LineViewDrawing, SolidArrowHeadIsFilled) {
  TfrxLineView line;
  line.SetBounds(5, 20, 100, 0);
  line.ArrowEnd = true;
  EXPECT_EQ(DrawView(line, 110).At(95, 21), kGreen);
  line.ArrowSolid = true;
  const TDrawn d = DrawView(line, 110);
  EXPECT_EQ(d.At(95, 21), kBlack);
  EXPECT_EQ(d.At(88, 17), kBlack);
  EXPECT_EQ(d.At(95, 16), kGreen);
}

TEST(LineViewDrawing, DiagonalLineRunsCornerToCornerWithArrowsAndNeedsAFrameColour) {
  TfrxLineView line;
  line.SetBounds(10, 10, 40, 40);
  line.Diagonal = true;
  line.ArrowEnd = true;
  TDrawn d = DrawView(line, 60);
  for (int i = 10; i < 50; ++i) EXPECT_EQ(d.At(i, i), kBlack) << i;
  EXPECT_EQ(d.At(11, 10), kGreen);
  // The head at (50, 50) has its base 20 pixels back along the line, at
  // (35.9, 35.9), and its wings end 5 pixels to either side of it, at
  // (39, 32) and (32, 39); the polyline's last point is left out.
  EXPECT_EQ(d.At(39, 32), kBlack);
  EXPECT_EQ(d.At(33, 40), kBlack);
  EXPECT_EQ(d.At(32, 39), kGreen);

  // Wider: parallel one-pixel lines side by side.
  line.Frame().SetWidth(3);
  d = DrawView(line, 60);
  for (int x : {19, 20, 21}) EXPECT_EQ(d.At(x, 20), kBlack) << x;
  for (int x : {18, 22}) EXPECT_EQ(d.At(x, 20), kGreen) << x;

  line.Frame().SetColor(clNone);
  d = DrawView(line, 60);
  EXPECT_EQ(d.Count(kGreen), 60 * 60);
}

// --- shape ---

struct TPixel {
  int X, Y;
  QRgb Color;
};

TEST(ShapeViewDrawing, EveryKindOutlinesAndFillsItsFigure) {
  // The object covers (5, 5)-(25, 25); black outline, red fill.
  const struct {
    TfrxShapeKind Kind;
    std::vector<TPixel> Pixels;
  } cases[] = {
      {TfrxShapeKind::skRectangle, {{5, 5, kBlack}, {25, 25, kBlack}, {15, 15, kRed}, {26, 26, kGreen}}},
      {TfrxShapeKind::skRoundRectangle, {{5, 5, kGreen}, {15, 5, kBlack}, {5, 15, kBlack}, {15, 15, kRed}}},
      {TfrxShapeKind::skEllipse, {{6, 6, kGreen}, {15, 5, kBlack}, {25, 15, kBlack}, {15, 15, kRed}}},
      {TfrxShapeKind::skTriangle, {{15, 5, kBlack}, {5, 25, kBlack}, {6, 6, kGreen}, {15, 20, kRed}}},
      {TfrxShapeKind::skDiamond, {{15, 5, kBlack}, {5, 15, kBlack}, {6, 6, kGreen}, {15, 15, kRed}}},
      {TfrxShapeKind::skDiagonal1, {{5, 25, kBlack}, {15, 15, kBlack}, {6, 6, kGreen}, {24, 24, kGreen}}},
      {TfrxShapeKind::skDiagonal2, {{5, 5, kBlack}, {15, 15, kBlack}, {6, 24, kGreen}, {24, 6, kGreen}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TfrxShapeView shape;
    shape.SetBounds(5, 5, 20, 20);
    shape.Shape = c.Kind;
    shape.SetColor(clRed);
    const TDrawn d = DrawView(shape, 30);
    for (const TPixel& p : c.Pixels) EXPECT_EQ(d.At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  }
}

// The image of drawing with Paint straight onto a 50 x 30 canvas.
QImage Reference(const std::function<void(Canvas&)>& Paint) {
  QImage image(50, 30, QImage::Format_ARGB32);
  image.fill(kGreen);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  Paint(canvas);
  return image;
}

TEST(ShapeViewDrawing, RoundedCornersFollowCurveOrAQuarterOfTheShorterSide) {
  TfrxShapeView shape;
  shape.SetBounds(5, 5, 40, 20);
  shape.Shape = TfrxShapeKind::skRoundRectangle;
  const auto roundRect = [](int Corner) {
    return Reference([Corner](Canvas& c) {
      c.SetBrush({clWhite, TBrushStyle::bsClear});
      c.RoundRect(5, 5, 46, 26, Corner, Corner);
    });
  };
  QImage drawn = DrawView(shape, 50).Image.copy(0, 0, 50, 30);
  EXPECT_EQ(drawn, roundRect(5));
  EXPECT_NE(drawn, roundRect(9));
  shape.Curve = 1;
  drawn = DrawView(shape, 50).Image.copy(0, 0, 50, 30);
  EXPECT_EQ(drawn, roundRect(10));
}

TEST(ShapeViewDrawing, FrameWithoutColourLeavesTheOutlineOut) {
  TfrxShapeView shape;
  shape.SetBounds(5, 5, 20, 20);
  shape.SetColor(clRed);
  shape.Frame().SetColor(clNone);
  // Without outline the fill stops one pixel short at the right and bottom.
  const TDrawn d = DrawView(shape, 30);
  EXPECT_EQ(d.Count(kBlack), 0);
  EXPECT_EQ(d.BoundsOf(kRed), QRect(5, 5, 20, 20));
}

TEST(ShapeViewDrawing, HatchIsDrawnInTheFrameColourOverTheFill) {
  TfrxShapeView shape;
  shape.SetBounds(5, 5, 20, 20);
  shape.BrushStyle = TBrushStyle::bsHorizontal;
  shape.Frame().SetColor(0xFF0000);  // blue
  // Hatch lines on the rows 3 modulo 8 of the device.
  TDrawn d = DrawView(shape, 30);
  EXPECT_EQ(d.At(15, 11), kBlue);
  EXPECT_EQ(d.At(15, 12), kGreen);
  shape.SetColor(clRed);
  d = DrawView(shape, 30);
  EXPECT_EQ(d.At(15, 11), kBlue);
  EXPECT_EQ(d.At(15, 12), kRed);
  EXPECT_EQ(d.At(5, 12), kBlue);
}

TEST(ShapeViewDrawing, DoubleFrameDrawsTheFigureAgainInsideAndIsRestoredAfterwards) {
  TfrxShapeView shape;
  shape.SetBounds(5, 5, 20, 20);
  shape.Frame().SetStyle(TfrxFrameStyle::fsDouble);
  const TDrawn d = DrawView(shape, 30);
  for (int x : {5, 7, 23, 25}) EXPECT_EQ(d.At(x, 15), kBlack) << x;
  for (int x : {6, 8, 22, 24}) EXPECT_EQ(d.At(x, 15), kGreen) << x;
  EXPECT_EQ(d.At(15, 7), kBlack);
  EXPECT_EQ(d.At(15, 23), kBlack);
  EXPECT_EQ(shape.Frame().Style(), TfrxFrameStyle::fsDouble);
  EXPECT_EQ(shape.Frame().BottomLine().Style, TfrxFrameStyle::fsDouble);
  EXPECT_EQ(shape.Left(), 5);
  EXPECT_EQ(shape.Width(), 20);
}

// --- check box ---

// A 20 x 20 box at (5, 5) with a red mark on a white fill.
TDrawn DrawCheckBox(bool Checked, TfrxCheckStyle CheckStyle, TfrxUncheckStyle UncheckStyle) {
  TfrxCheckBoxView box;
  box.SetBounds(5, 5, 20, 20);
  box.SetColor(clWhite);
  box.CheckColor = clRed;
  box.Checked = Checked;
  box.CheckStyle = CheckStyle;
  box.UncheckStyle = UncheckStyle;
  box.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  return DrawView(box, 30);
}

TEST(CheckBoxViewDrawing, CrossAndTickMarksLieInsideTheBox) {
  const TDrawn cross = DrawCheckBox(true, TfrxCheckStyle::csCross, TfrxUncheckStyle::usEmpty);
  const TDrawn tick = DrawCheckBox(true, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usEmpty);
  const TDrawn uncheckedCross = DrawCheckBox(false, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usCross);
  for (const TDrawn* d : {&cross, &tick}) {
    EXPECT_GT(d->Count(kRed), 20);
    EXPECT_TRUE(QRect(6, 6, 19, 19).contains(d->BoundsOf(kRed)));
  }
  // The cross meets in the middle; the tick's long stroke rises to the
  // top right and its short one does not reach the top left.
  EXPECT_EQ(cross.At(15, 15), kRed);
  const QRect crossBounds = cross.BoundsOf(kRed);
  // Centred across the box, but for a pixel of the round caps.
  EXPECT_LE(std::abs((crossBounds.left() - 5) - (25 - crossBounds.right() - 1)), 2);
  EXPECT_NE(tick.Image, cross.Image);
  EXPECT_EQ(uncheckedCross.Image, cross.Image);
  const QRect tickBounds = tick.BoundsOf(kRed);
  EXPECT_EQ(tick.At(tickBounds.left() + 1, tickBounds.top() + 1), kWhite);
  EXPECT_EQ(cross.At(crossBounds.left() + 1, crossBounds.top() + 1), kRed);
}

TEST(CheckBoxViewDrawing, StrokeMarksAndEmptyBox) {
  const struct {
    bool Checked;
    TfrxCheckStyle CheckStyle;
    TfrxUncheckStyle UncheckStyle;
    std::vector<TPixel> Pixels;
  } cases[] = {
      // Diagonals corner to corner.
      {true,
       TfrxCheckStyle::csLineCross,
       TfrxUncheckStyle::usEmpty,
       {{6, 6, kRed}, {20, 20, kRed}, {6, 24, kRed}, {20, 10, kRed}, {15, 10, kWhite}}},
      {false, TfrxCheckStyle::csCross, TfrxUncheckStyle::usLineCross, {{6, 6, kRed}, {6, 24, kRed}}},
      // Plus: from left + 3 to right - 2 at the middle, and the same upright.
      {true,
       TfrxCheckStyle::csPlus,
       TfrxUncheckStyle::usEmpty,
       {{8, 15, kRed},
        {7, 15, kWhite},
        {22, 15, kRed},
        {23, 15, kWhite},
        {15, 8, kRed},
        {15, 7, kWhite},
        {15, 22, kRed},
        {15, 23, kWhite}}},
      {false,
       TfrxCheckStyle::csPlus,
       TfrxUncheckStyle::usMinus,
       {{8, 15, kRed}, {22, 15, kRed}, {15, 8, kWhite}, {15, 22, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.CheckStyle) * 10 + int(c.UncheckStyle));
    const TDrawn d = DrawCheckBox(c.Checked, c.CheckStyle, c.UncheckStyle);
    for (const TPixel& p : c.Pixels) EXPECT_EQ(d.At(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  }
  // Unchecked and empty: fill and frame only.
  const TDrawn empty = DrawCheckBox(false, TfrxCheckStyle::csCross, TfrxUncheckStyle::usEmpty);
  EXPECT_EQ(empty.Count(kRed), 0);
  EXPECT_EQ(empty.Count(kWhite), 19 * 19);
  EXPECT_EQ(empty.Count(kBlack), 21 * 21 - 19 * 19);
}

// --- gradient ---

// The gradient of the given style from white to black over a Width x Height
// object at the origin.
TDrawn DrawGradient(TfrxGradientStyle Style, int Width, int Height) {
  TfrxGradientView gradient;
  gradient.SetBounds(0, 0, Width, Height);
  gradient.Style = Style;
  gradient.BeginColor = clWhite;
  gradient.EndColor = clBlack;
  return DrawView(gradient, std::max(Width, Height) + 2);
}

QRgb Grey(int Level) { return qRgb(Level, Level, Level); }

TEST(GradientViewDrawing, HorizontalAndVerticalRunFromBeginToEndColour) {
  // 512 pixels: 256 strips of 2 pixels, step i of 255.
  TDrawn d = DrawGradient(TfrxGradientStyle::gsHorizontal, 512, 4);
  EXPECT_EQ(d.At(0, 0), kWhite);
  EXPECT_EQ(d.At(1, 3), kWhite);
  EXPECT_EQ(d.At(2, 0), Grey(254));
  EXPECT_EQ(d.At(256, 0), Grey(127));
  EXPECT_EQ(d.At(510, 3), kBlack);
  EXPECT_EQ(d.At(511, 0), kBlack);
  EXPECT_EQ(d.At(509, 0), Grey(1));
  EXPECT_EQ(d.At(0, 4), kGreen);
  EXPECT_EQ(d.At(512, 0), kGreen);

  d = DrawGradient(TfrxGradientStyle::gsVertical, 4, 256);
  EXPECT_EQ(d.At(0, 0), kWhite);
  EXPECT_EQ(d.At(3, 1), Grey(254));
  EXPECT_EQ(d.At(0, 255), kBlack);
  EXPECT_EQ(d.At(0, 256), kGreen);
  EXPECT_EQ(d.At(4, 0), kGreen);
}

TEST(GradientViewDrawing, CentredGradientsHaveTheBeginColourAtBothEdges) {
  // Height 10: five steps from each edge to the middle rows.
  TDrawn d = DrawGradient(TfrxGradientStyle::gsVertCenter, 6, 10);
  EXPECT_EQ(d.At(0, 0), kWhite);
  EXPECT_EQ(d.At(5, 9), kWhite);
  EXPECT_EQ(d.At(0, 1), Grey(204));
  EXPECT_EQ(d.At(0, 8), Grey(204));
  EXPECT_EQ(d.At(0, 4), kBlack);
  EXPECT_EQ(d.At(0, 5), kBlack);

  d = DrawGradient(TfrxGradientStyle::gsHorizCenter, 10, 6);
  EXPECT_EQ(d.At(0, 0), kWhite);
  EXPECT_EQ(d.At(9, 5), kWhite);
  EXPECT_EQ(d.At(1, 0), Grey(204));
  EXPECT_EQ(d.At(5, 3), kBlack);

  // Less than two pixels across: nothing painted.
  EXPECT_EQ(DrawGradient(TfrxGradientStyle::gsVertCenter, 6, 1).Count(kGreen), 8 * 8);
  EXPECT_EQ(DrawGradient(TfrxGradientStyle::gsHorizCenter, 1, 6).Count(kGreen), 8 * 8);
}

TEST(GradientViewDrawing, RectangleAndEllipseGradientsDarkenTowardTheCentre) {
  for (TfrxGradientStyle style : {TfrxGradientStyle::gsRectangle, TfrxGradientStyle::gsElliptic}) {
    SCOPED_TRACE(int(style));
    const TDrawn d = DrawGradient(style, 100, 60);
    // Painted up to the corners, in colours near the begin colour there.
    EXPECT_GT(qRed(d.At(0, 0)), 200);
    EXPECT_GT(qRed(d.At(99, 59)), 200);
    EXPECT_EQ(d.At(100, 59), kGreen);
    EXPECT_EQ(d.At(99, 60), kGreen);
    const int corner = qRed(d.At(10, 10));
    const int middle = qRed(d.At(50, 30));
    EXPECT_LT(corner, 255);
    EXPECT_LT(middle, corner);
    EXPECT_LT(middle, 30);
  }
}

}  // namespace
