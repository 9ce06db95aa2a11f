/*
 * These tests draw a plain TfrxView onto small images through TPainterCanvas and check exact
 * pixels. They cover fill edges, frame width and caps, drop shadows, dashes, hatching and double
 * frames. Draw places a 20 x 20 view at (10, 10), applies the setup callback, and paints at scale
 * 1 with no offset. The last two tests give frxRound and the drawing code NaN, infinite and huge
 * values. They expect results clamped to frxMaxDeviceCoordinate and a bounded number of records.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>
#include <variant>

#include "drawn_image.h"
#include "objects/view.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"

namespace {

// The constants include full alpha, as QImage::pixel returns for Format_ARGB32, so they can be
// compared with pixels directly.
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A view at (10, 10) sized 20 x 20, drawn at scale 1 on a white 48 x 48 image.
TDrawn Draw(const std::function<void(TfrxView&)>& Setup) {
  TfrxView view;
  view.SetBounds(10, 10, 20, 20);
  Setup(view);
  // The image is wrapped in TDrawn, whose At and Count the tests use to read pixels.
  TDrawn drawn{QImage(48, 48, QImage::Format_ARGB32)};
  drawn.Image.fill(kWhite);
  QPainter painter(&drawn.Image);
  TPainterCanvas canvas(painter);
  view.Draw(canvas, 1, 1, 0, 0);
  return drawn;
}

// The view covers x and y from 10 to 29: 20 x 20 = 400 red pixels, and columns or rows at 30 stay
// white.
TEST(TfrxViewDrawing, FillCoversTheRectangleWithExclusiveEdges) {
  const TDrawn d = Draw([](TfrxView& v) { v.SetColor(clRed); });
  EXPECT_EQ(d.At(10, 10), kRed);
  EXPECT_EQ(d.At(29, 29), kRed);
  EXPECT_EQ(d.At(30, 20), kWhite);
  EXPECT_EQ(d.At(20, 30), kWhite);
  EXPECT_EQ(d.Count(kRed), 400);
}

TEST(TfrxViewDrawing, SolidFrameOfWidthThreeHasFilledCornersAndFreeEndsPulledIn) {
  const TDrawn all = Draw([](TfrxView& v) {
    v.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    v.Frame().SetWidth(3);
  });
  // Each side is three pixels centred on the edge; joined ends overlap.
  for (int y : {9, 10, 11, 29, 30, 31}) EXPECT_EQ(all.At(20, y), kBlack) << y;
  // A width-3 line centred on y = 10 covers rows 9 to 11, and the bottom one covers rows 29 to 31,
  // so rows 8, 12, 28 and 32 stay white.
  for (int y : {8, 12, 28, 32}) EXPECT_EQ(all.At(20, y), kWhite) << y;
  for (int x : {9, 10, 11, 29, 30, 31}) EXPECT_EQ(all.At(x, 20), kBlack) << x;
  // The corners are black because the vertical and horizontal sides overlap where they meet.
  EXPECT_EQ(all.At(9, 9), kBlack);
  EXPECT_EQ(all.At(31, 31), kBlack);

  const TDrawn top = Draw([](TfrxView& v) {
    v.Frame().Typ = ftTop;
    v.Frame().SetWidth(3);
  });
  // Free ends are pulled in by one pixel: the square caps end at the edges.
  EXPECT_EQ(top.At(9, 10), kWhite);
  // With only the top side set, its ends are free, so the line runs from x = 10 to 30 and no
  // further.
  EXPECT_EQ(top.At(10, 10), kBlack);
  EXPECT_EQ(top.At(30, 10), kBlack);
  EXPECT_EQ(top.At(31, 10), kWhite);
}

TEST(TfrxViewDrawing, NoFrameWithoutColourOrWidth) {
  for (const auto& setup : std::vector<std::function<void(TfrxView&)>>{
           [](TfrxView& v) { v.Frame().SetWidth(0); }, [](TfrxView& v) { v.Frame().SetColor(clNone); }}) {
    const TDrawn d = Draw([&](TfrxView& v) {
      v.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
      setup(v);
    });
    // 48 x 48 white pixels means nothing at all was drawn, since the view has no fill either.
    EXPECT_EQ(d.Count(kWhite), 48 * 48);
  }
}

TEST(TfrxViewDrawing, DropShadowWithoutSidesShrinksTheFill) {
  const TDrawn d = Draw([](TfrxView& v) {
    v.SetColor(clRed);
    v.Frame().DropShadow = true;
  });
  // The shadow (4 px) lies inside the object's bounds, down and right.
  EXPECT_EQ(d.At(25, 25), kRed);
  EXPECT_EQ(d.At(26, 20), kBlack);
  EXPECT_EQ(d.At(29, 20), kBlack);
  EXPECT_EQ(d.At(20, 29), kBlack);
  EXPECT_EQ(d.At(27, 12), kWhite);  // it starts a shadow width below the top
  EXPECT_EQ(d.At(12, 27), kWhite);
  EXPECT_EQ(d.At(30, 20), kWhite);
  // The fill shrinks by the 4-pixel shadow in each direction: (20 - 4) x (20 - 4) = 256 red
  // pixels.
  EXPECT_EQ(d.Count(kRed), 16 * 16);
}

// A width of 2.4 gives two one-pixel rows, at y = 9 and 10, with identical dashes; rows 8 and 11
// stay empty.
TEST(TfrxViewDrawing, DashedFrameOfWidthTwoPointFourIsTwoParallelDashedLines) {
  const TDrawn d = Draw([](TfrxView& v) {
    v.Frame().Typ = ftTop;
    v.Frame().SetStyle(TfrxFrameStyle::fsDash);
    v.Frame().SetWidth(2.4);
  });
  int inked[4] = {};
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 48; ++x) inked[row] += d.At(x, 8 + row) == kBlack;
  EXPECT_EQ(inked[0], 0);
  EXPECT_GT(inked[1], 0);         // y = 9
  EXPECT_EQ(inked[2], inked[1]);  // y = 10, the same dashes
  EXPECT_LT(inked[1], 20);        // with gaps
  EXPECT_EQ(inked[3], 0);
}

// No frame sides are set here, so only the hatch is drawn, in the frame's red, and nothing falls
// outside 10 to 30.
TEST(TfrxViewDrawing, HatchWithoutFillUsesTheFrameColour) {
  const TDrawn d = Draw([](TfrxView& v) {
    v.BrushStyle = TBrushStyle::bsCross;
    v.Frame().SetColor(clRed);
  });
  EXPECT_GT(d.Count(kRed), 40);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (x < 10 || x > 30 || y < 10 || y > 30) {
        ASSERT_EQ(d.At(x, y), kWhite) << x << "," << y;
      }
    }
  }
}

TEST(TfrxViewDrawing, DoubleFrameShowsTheFillOrTheCanvasBetweenItsLines) {
  // TColor 0xFF0000 is stored blue-green-red, so it is drawn as kBlue.
  for (const TColor fill : {clNone, TColor(0xFF0000)}) {
    const TDrawn d = Draw([&](TfrxView& v) {
      v.SetColor(fill);
      v.Frame().Typ = ftLeft;
      v.Frame().SetStyle(TfrxFrameStyle::fsDouble);
    });
    EXPECT_EQ(d.At(9, 20), kBlack);
    EXPECT_EQ(d.At(11, 20), kBlack);
    // The double left frame puts lines at x = 9 and 11; the gap at x = 10 shows the fill, or the
    // white canvas when there is no fill.
    EXPECT_EQ(d.At(10, 20), fill == clNone ? kWhite : kBlue);
  }
}

// Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). NaN of either sign
// gives 0. Any magnitude past frxMaxDeviceCoordinate, even one that still fits in an int such as
// 2147483647, gives plus or minus that limit.
TEST(TfrxViewDrawing, RoundingKeepsDamagedLengthsWithinIntegers) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
  const int kMax = int(frxMaxDeviceCoordinate);
  const struct {
    double Value;
    int Rounded;
  } Cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, -2},
               {-3.5, -4},
               {1e6 + 0.4, 1000000},
               {kNaN, 0},
               {-kNaN, 0},
               {kInf, kMax},
               {-kInf, -kMax},
               {1e300, kMax},
               {-1e300, -kMax},
               {3e9, kMax},
               {2147483647.0, kMax},
               {-2147483649.0, -kMax}};
  for (const auto& Case : Cases) EXPECT_EQ(frxRound(Case.Value), Case.Rounded) << Case.Value;
}

// Frames and shadows of absurd widths around absurd bounds: drawing ends with
// a bounded number of lines, every coordinate within the device limit.
TEST(TfrxViewDrawing, DamagedGeometryDrawsABoundedFigure) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Four widths and four bounds make 12 views; Bound is used as left, top and width together.
  for (const double Width : {2e9, 1e300, kNaN}) {
    for (const double Bound : {10.0, 1e300, -1e300, kNaN}) {
      SCOPED_TRACE(testing::Message() << "width " << Width << ", bounds " << Bound);
      TfrxView view;
      view.SetBounds(Bound, Bound, Bound, 20);
      view.SetColor(clRed);
      view.BrushStyle = TBrushStyle::bsCross;
      view.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
      view.Frame().SetStyle(TfrxFrameStyle::fsDash);
      view.Frame().SetWidth(Width);
      view.Frame().DropShadow = true;
      view.Frame().ShadowWidth = Width;
      TRecordingCanvas canvas;
      view.Draw(canvas, 1, 1, 0, 0);
      // The cap on the record count shows that dashes, hatching and shadow over huge or NaN
      // lengths still end.
      EXPECT_LT(canvas.Records().size(), 100000u);
      for (const TCanvasRecord& Record : canvas.Records())
        if (const auto* Line = std::get_if<TPolylineRecord>(&Record))
          for (const QPoint& Point : Line->Points) {
            // Allowing three times the limit leaves room for line widths and caps reaching past an
            // edge that was already clamped.
            ASSERT_LE(std::abs(Point.x()), 3 * frxMaxDeviceCoordinate);
            ASSERT_LE(std::abs(Point.y()), 3 * frxMaxDeviceCoordinate);
          }
    }
  }
}

}  // namespace
