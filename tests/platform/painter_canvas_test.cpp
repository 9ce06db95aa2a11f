/*
 * Tests TPainterCanvas by drawing on a white 40 x 40 QImage through a QPainter and reading pixels
 * back, mostly as strings of '#' and '.' for one row or column. The helpers that read the image
 * first destroy the canvas and the painter, so each test draws everything before its first read.
 * Drawn gives a test a separate image for cases run in a loop. The text tests start a GUI
 * application for the font database, draw with a clear brush and judge position by the bounding
 * box of dark pixels.
 */
#include "platform/painter_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/canvas_test_fonts.h"
#include "platform/font.h"

namespace {

// TColor keeps red in the low byte and blue in the high byte, so 0xFF0000 is blue.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;

// A white 40 x 40 image with a canvas on it; rows are read back as text,
// '#' for a pixel of the asked colour and '.' for anything else.
class PainterCanvasTest : public ::testing::Test {
 protected:
  PainterCanvasTest() : Image(40, 40, QImage::Format_RGB32) {
    Image.fill(Qt::white);
    Painter = std::make_unique<QPainter>(&Image);
    Target = std::make_unique<TPainterCanvas>(*Painter);
  }

  // Ends the drawing so that the image can be read.
  const QImage& Done() {
    // The canvas is destroyed before the painter, as the canvas refers to it; the painter must end
    // before the image holds the finished pixels.
    Target.reset();
    Painter.reset();
    return Image;
  }
  static bool Is(const QImage& Image, int X, int Y, TColor Color) {
    // Converts a TColor to qRgb by taking its bytes low to high as red, green and blue: Blue
    // 0xFF0000 becomes qRgb(0, 0, 255).
    return Image.pixel(X, Y) == qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  }
  // Row, Column and Count end the drawing through Done, so no drawing may follow them.
  std::string Row(int Y, int X0, int X1, TColor Color = clBlack) {
    const QImage& Result = Done();
    std::string Text;
    for (int X = X0; X < X1; ++X) Text += Is(Result, X, Y, Color) ? '#' : '.';
    return Text;
  }
  std::string Column(int X, int Y0, int Y1, TColor Color = clBlack) {
    const QImage& Result = Done();
    std::string Text;
    for (int Y = Y0; Y < Y1; ++Y) Text += Is(Result, X, Y, Color) ? '#' : '.';
    return Text;
  }
  int Count(TColor Color) {
    const QImage& Result = Done();
    int N = 0;
    for (int Y = 0; Y < Result.height(); ++Y)
      for (int X = 0; X < Result.width(); ++X) N += Is(Result, X, Y, Color);
    return N;
  }
  void UsePen(int Width, TPenStyle Style = TPenStyle::psSolid) {
    TCanvasPen Pen;
    Pen.Width = Width;
    Pen.Style = Style;
    Target->SetPen(Pen);
  }
  void UseGeometricPen(int Width, TPenEndCap Cap, std::vector<int> Pattern = {}) {
    TCanvasPen Pen;
    Pen.Width = Width;
    Pen.Geometric = true;
    Pen.EndCap = Cap;
    Pen.DashPattern = std::move(Pattern);
    Target->SetPen(Pen);
  }
  void UseBrush(TColor Color, TBrushStyle Style = TBrushStyle::bsSolid) { Target->SetBrush({Color, Style}); }
  // A separate white image of the given size, drawn on by Paint.
  template <class F>
  static QImage Drawn(int Width, int Height, F&& Paint) {
    QImage Result(Width, Height, QImage::Format_RGB32);
    Result.fill(Qt::white);
    QPainter P(&Result);
    {
      TPainterCanvas Local(P);
      // The canvas ends before P.end(), matching the order Done keeps for the fixture.
      Paint(Local);
    }
    P.end();
    return Result;
  }
  static TTextOutOptions WithAdvances(std::vector<int> Advances) {
    TTextOutOptions Options;
    Options.Advances = std::move(Advances);
    return Options;
  }
  void Line(int X0, int Y0, int X1, int Y1) {
    Target->MoveTo(X0, Y0);
    Target->LineTo(X1, Y1);
  }

  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TPainterCanvas> Target;
};

TEST_F(PainterCanvasTest, OnePixelLinesStopBeforeTheirEndPoint) {
  Line(2, 5, 8, 5);
  Line(30, 9, 24, 9);
  Line(3, 10, 3, 14);
  Line(10, 20, 14, 24);
  const QImage& Result = Done();
  auto RowOf = [&](int Y, int X0, int X1) {
    std::string Text;
    for (int X = X0; X < X1; ++X) Text += Is(Result, X, Y, clBlack) ? '#' : '.';
    return Text;
  };
  // The line from x 2 to 8 paints 2 to 7, six pixels; the end point is left out.
  EXPECT_EQ(RowOf(5, 0, 10), "..######..");
  // Drawn leftwards from 30 to 24, pixels 30 down to 25 are painted and 24 is not.
  EXPECT_EQ(RowOf(9, 22, 32), "...######.");  // drawn leftwards: (24, 9) is the end
  for (int Y = 10; Y < 15; ++Y) EXPECT_EQ(Is(Result, 3, Y, clBlack), Y < 14) << Y;
  for (int I = 0; I <= 4; ++I) EXPECT_EQ(Is(Result, 10 + I, 20 + I, clBlack), I < 4) << I;
}

TEST_F(PainterCanvasTest, PolylineDrawsEveryCornerOnceAndSkipsOnlyTheLastPoint) {
  const QPoint Points[] = {{2, 2}, {6, 2}, {6, 6}};
  Target->Polyline(Points);
  // 4 pixels along the top and 4 down the side: (6, 2) ends the first segment unpainted and starts
  // the second painted, so it appears once, and (6, 6) is left out.
  EXPECT_EQ(Count(clBlack), 8);
  EXPECT_TRUE(Is(Image, 6, 2, clBlack));
  EXPECT_FALSE(Is(Image, 6, 6, clBlack));
}

TEST_F(PainterCanvasTest, ShallowLineStepsOncePerColumn) {
  Line(0, 0, 10, 3);
  const QImage& Result = Done();
  // With dx 10 and dy 3 the line advances x at every step, so each of the 10 columns has exactly
  // one pixel.
  for (int X = 0; X < 10; ++X) {
    int Hits = 0;
    for (int Y = 0; Y < 5; ++Y) Hits += Is(Result, X, Y, clBlack);
    EXPECT_EQ(Hits, 1) << X;
  }
  EXPECT_TRUE(Is(Result, 0, 0, clBlack));
  EXPECT_TRUE(Is(Result, 9, 3, clBlack));
}

TEST_F(PainterCanvasTest, LongLinesFromFarOffTheSurfaceKeepTheirPixelsAndPattern) {
  // The clear brush keeps the dash gaps unfilled; with a solid brush they would take the brush
  // colour.
  UseBrush(clWhite, TBrushStyle::bsClear);
  UsePen(1, TPenStyle::psDash);
  // The dash period is 18 on and 6 off; 100000000 mod 24 = 16, so x 0 has 2 more on pixels, then 6
  // off, then 18 on.
  Line(-100000000, 5, 100000000, 5);  // x = 0 is 16 pixels into the 24-pixel period
  UsePen(1);
  // The line y = x / 2 crosses the image at (11, 5), (12, 6) and (30, 15), which must land as if
  // drawn without clamping.
  Line(-200000, -100000, 200000, 100000);
  const QImage& Result = Done();
  std::string Dashes;
  for (int X = 0; X < 32; ++X) Dashes += Is(Result, X, 5, clBlack) ? '#' : '.';
  EXPECT_EQ(Dashes, "##......##################......");
  EXPECT_TRUE(Is(Result, 11, 5, clBlack));
  EXPECT_TRUE(Is(Result, 12, 6, clBlack));
  EXPECT_TRUE(Is(Result, 30, 15, clBlack));
}

TEST_F(PainterCanvasTest, LongPatternedGeometricLineKeepsItsPhase) {
  UseGeometricPen(1, TPenEndCap::pecFlat, {3, 5});
  // 100000000 is a multiple of the period 3 + 5 = 8, so the pattern starts fresh at x 0.
  Line(-100000000, 10, 100000000, 10);  // x = 0 starts a period
  EXPECT_EQ(Row(10, 0, 20), "###.....###.....###.");
}

TEST_F(PainterCanvasTest, CoordinatesBeyondTheDeviceRangeDrawNothing) {
  UseBrush(Blue);
  // Coordinates of 2^28 and beyond are refused as a whole, so these calls leave the image white.
  Target->FillRect({-(1 << 28), 0, 10, 10});
  Target->Rectangle(0, 0, 10, 1 << 28);
  const QPoint Far[] = {{0, 0}, {10, 10}, {1 << 30, 0}};
  Target->Polyline(Far);
  Target->SaveClip();
  Target->IntersectClipRect({-(1 << 30), 0, 20, 20});
  // The clip's left edge of -2^30 is held at -2^27, while the other sides stay as asked.
  EXPECT_EQ(Target->ClipRect(), (TRect{-(1 << 27), 0, 20, 20}));
  Target->RestoreClip();
  EXPECT_EQ(Count(clWhite), 40 * 40);
}

TEST_F(PainterCanvasTest, ThreePixelPenCoversThreeRowsCentredOnTheLine) {
  UseGeometricPen(3, TPenEndCap::pecFlat);
  Line(2, 10, 12, 10);
  // Centred on row 10, the 3-pixel pen covers rows 9 to 11.
  EXPECT_EQ(Column(6, 7, 14), "..###..");
  // Flat caps stop at the line's ends, so 10 columns times 3 rows give 30 pixels.
  EXPECT_EQ(Count(clBlack), 30);
}

TEST_F(PainterCanvasTest, EvenWidthTakesTheExtraRowAboveTheLine) {
  UseGeometricPen(2, TPenEndCap::pecFlat);
  Line(2, 10, 12, 10);
  // A width of 2 covers rows 9 and 10, the extra row lying above.
  EXPECT_EQ(Column(6, 7, 13), "..##..");
}

TEST_F(PainterCanvasTest, SquareCapsReachHalfTheWidthBeyondBothEnds) {
  struct Case {
    TPenEndCap Cap;
    bool Reversed;
    const char* Expected;
  };
  // Flat caps paint from the start to just before the end, 4 to 13 or 5 to 14 when reversed;
  // square caps extend 1 pixel, half of 3 rounded down, at each end in both directions, giving 3
  // to 15.
  const Case Cases[] = {
      {TPenEndCap::pecFlat, false, "....##########......"},
      {TPenEndCap::pecSquare, false, "...#############...."},
      {TPenEndCap::pecFlat, true, ".....##########....."},
      {TPenEndCap::pecSquare, true, "...#############...."},
  };
  for (const Case& C : Cases) {
    const QImage Canvas = Drawn(20, 5, [&](TPainterCanvas& Local) {
      TCanvasPen Pen;
      Pen.Width = 3;
      Pen.Geometric = true;
      Pen.EndCap = C.Cap;
      Local.SetPen(Pen);
      Local.MoveTo(C.Reversed ? 14 : 4, 2);
      Local.LineTo(C.Reversed ? 4 : 14, 2);
    });
    std::string Text;
    for (int X = 0; X < 20; ++X) Text += Canvas.pixel(X, 2) == qRgb(0, 0, 0) ? '#' : '.';
    EXPECT_EQ(Text, C.Expected) << int(C.Cap) << " reversed " << C.Reversed;
  }
}

TEST_F(PainterCanvasTest, VerticalSquareCappedLineMatchesTheHorizontalOne) {
  UseGeometricPen(3, TPenEndCap::pecSquare);
  Line(5, 4, 5, 14);
  // The vertical line covers rows 3 to 15 like the horizontal case, and at row 8 spans columns 4
  // to 6.
  EXPECT_EQ(Column(5, 0, 20), "...#############....");
  EXPECT_EQ(Row(8, 0, 10), "....###...");
}

TEST_F(PainterCanvasTest, DashedPenRepeatsEighteenOnSixOff) {
  UseBrush(clWhite, TBrushStyle::bsClear);
  UsePen(1, TPenStyle::psDash);
  Line(0, 3, 40, 3);
  EXPECT_EQ(Row(3, 0, 40), "##################......################");
}

TEST_F(PainterCanvasTest, PenStylesHaveTheirPatterns) {
  // Dot is 3 on 3 off; dash-dot is 9, 6, 3, 6; dash-dot-dot is 9, 3, 3, 3, 3, 3, each with a
  // period of 24 except dot.
  const std::pair<TPenStyle, const char*> Cases[] = {
      {TPenStyle::psDot, "###...###...###...###...###...###...###."},
      {TPenStyle::psDashDot, "#########......###......#########......#"},
      {TPenStyle::psDashDotDot, "#########...###...###...#########...###."},
  };
  for (const auto& [Style, Expected] : Cases) {
    const QImage Canvas = Drawn(40, 1, [&](TPainterCanvas& Local) {
      TCanvasPen Pen;
      Pen.Style = Style;
      Local.SetPen(Pen);
      Local.SetBrush({clWhite, TBrushStyle::bsClear});
      Local.MoveTo(0, 0);
      Local.LineTo(40, 0);
    });
    std::string Text;
    for (int X = 0; X < 40; ++X) Text += Canvas.pixel(X, 0) == qRgb(0, 0, 0) ? '#' : '.';
    EXPECT_EQ(Text, Expected) << int(Style);
  }
}

TEST_F(PainterCanvasTest, GapsOfAPatternedLineShowASolidBrush) {
  UseBrush(Blue);
  UsePen(1, TPenStyle::psDot);
  Line(0, 3, 12, 3);
  // With a solid brush, the off parts of a styled line are filled in the brush colour; beyond the
  // line's 12 pixels nothing is drawn.
  EXPECT_EQ(Row(3, 0, 14, Blue), "...###...###..");
  EXPECT_EQ(Row(3, 0, 14, clBlack), "###...###.....");
}

TEST_F(PainterCanvasTest, WideCosmeticPenDrawsSolid) {
  UsePen(3, TPenStyle::psDash);
  Line(5, 10, 35, 10);
  // A styled pen wider than 1 pixel ignores its style and draws solid across the 30 pixels.
  EXPECT_EQ(Row(10, 5, 35), std::string(30, '#'));
}

TEST_F(PainterCanvasTest, UserDashPatternsGiveDotsSquaresAndRoundDots) {
  UseGeometricPen(1, TPenEndCap::pecFlat, {1, 1});
  Line(0, 2, 10, 2);
  UseGeometricPen(3, TPenEndCap::pecFlat, {3, 3});
  Line(0, 10, 18, 10);
  UseGeometricPen(4, TPenEndCap::pecRound, {0, 8});
  Line(4, 25, 36, 25);
  const QImage& Result = Done();
  std::string Dots, Squares;
  for (int X = 0; X < 12; ++X) Dots += Is(Result, X, 2, clBlack) ? '#' : '.';
  for (int X = 0; X < 20; ++X) Squares += Is(Result, X, 9, clBlack) ? '#' : '.';
  // The 1-on 1-off pattern alternates over the 10-pixel line, then stops at its end.
  EXPECT_EQ(Dots, "#.#.#.#.#...");
  // Row 9 is the top row of the 3-wide pen on row 10, so the 3-on 3-off squares show there; row 11
  // is the bottom row and row 12 is outside.
  EXPECT_EQ(Squares, "###...###...###.....");
  EXPECT_TRUE(Is(Result, 0, 11, clBlack));
  EXPECT_FALSE(Is(Result, 0, 12, clBlack));
  // Round dots of diameter 4 centred every 8 pixels, nothing in between.
  for (int Centre : {4, 12, 20, 28}) {
    EXPECT_TRUE(Is(Result, Centre, 25, clBlack)) << Centre;
    EXPECT_FALSE(Is(Result, Centre + 4, 25, clBlack)) << Centre;
    EXPECT_FALSE(Is(Result, Centre + 2, 23, clBlack)) << Centre;  // outside the circle's corner
  }
  EXPECT_FALSE(Is(Result, 36, 25, clBlack));
}

TEST_F(PainterCanvasTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  UseBrush(Blue);
  Target->Rectangle(2, 2, 8, 6);
  const QImage& Result = Done();
  auto RowOf = [&](int Y) {
    std::string Text;
    for (int X = 0; X < 10; ++X) Text += Is(Result, X, Y, clBlack) ? '#' : Is(Result, X, Y, Blue) ? 'o' : '.';
    return Text;
  };
  EXPECT_EQ(RowOf(1), "..........");
  // The pen draws the outline on columns 2 to 7 and rows 2 to 5, and the brush fills inside it.
  EXPECT_EQ(RowOf(2), "..######..");
  EXPECT_EQ(RowOf(3), "..#oooo#..");
  EXPECT_EQ(RowOf(5), "..######..");
  EXPECT_EQ(RowOf(6), "..........");
}

TEST_F(PainterCanvasTest, RectangleWithAClearPenFillsOnePixelLess) {
  UseBrush(Blue);
  UsePen(1, TPenStyle::psClear);
  Target->Rectangle(2, 2, 8, 6);
  // Without an outline the fill covers 2 to 6 by 2 to 4, 5 x 3, one pixel short of the right and
  // bottom edges.
  EXPECT_EQ(Count(Blue), 5 * 3);
  EXPECT_TRUE(Is(Image, 6, 4, Blue));
  EXPECT_FALSE(Is(Image, 7, 4, Blue));
}

TEST_F(PainterCanvasTest, WideRectangleOutlineIsCentredOnTheEdgePixelsOrInsideTheFrame) {
  // A solid 3-pixel outline is centred on the edge pixels 10 and 19, covering 9 to 11 and 18 to
  // 20; inside-frame draws it within the box, at 10 to 12 and 17 to 19.
  const std::pair<TPenStyle, const char*> Cases[] = {
      {TPenStyle::psSolid, "....###......###...."},
      {TPenStyle::psInsideFrame, ".....###....###....."},
  };
  for (const auto& [Style, Expected] : Cases) {
    const QImage Canvas = Drawn(30, 30, [&](TPainterCanvas& Local) {
      Local.SetBrush({clWhite, TBrushStyle::bsClear});
      Local.SetPen({clBlack, 3, Style, false, TPenEndCap::pecRound, {}});
      Local.Rectangle(10, 10, 20, 20);
    });
    std::string Text;
    for (int X = 5; X < 25; ++X) Text += Canvas.pixel(X, 15) == qRgb(0, 0, 0) ? '#' : '.';
    EXPECT_EQ(Text, Expected) << int(Style);
  }
}

TEST_F(PainterCanvasTest, RoundRectCutsItsCorners) {
  UseBrush(Blue);
  Target->RoundRect(5, 5, 25, 21, 8, 8);
  const QImage& Result = Done();
  // The corners are cut, so the box's corner pixels stay white while the middles of all four sides
  // are outlined.
  EXPECT_TRUE(Is(Result, 5, 5, clWhite));
  EXPECT_TRUE(Is(Result, 24, 20, clWhite));
  EXPECT_TRUE(Is(Result, 15, 5, clBlack));
  EXPECT_TRUE(Is(Result, 5, 13, clBlack));
  EXPECT_TRUE(Is(Result, 24, 13, clBlack));
  EXPECT_TRUE(Is(Result, 15, 20, clBlack));
  EXPECT_TRUE(Is(Result, 15, 13, Blue));
  EXPECT_FALSE(Is(Result, 25, 13, clBlack));
}

TEST_F(PainterCanvasTest, FillRectCoversLeftTopAndStopsBeforeRightBottom) {
  UseBrush(Green);
  Target->FillRect({3, 4, 7, 9});
  // A rectangle of zero width paints nothing.
  Target->FillRect({20, 20, 20, 25});  // empty: nothing
  // Right and bottom are exclusive: 3 to 6 by 4 to 8 is 4 x 5 = 20 pixels.
  EXPECT_EQ(Count(Green), 4 * 5);
  EXPECT_TRUE(Is(Image, 3, 4, Green));
  EXPECT_TRUE(Is(Image, 6, 8, Green));
  EXPECT_FALSE(Is(Image, 7, 8, Green));
  EXPECT_FALSE(Is(Image, 6, 9, Green));
}

TEST_F(PainterCanvasTest, HatchesRepeatEveryEightPixelsFromTheDeviceOrigin) {
  struct Case {
    TBrushStyle Style;
    const char* Rows[8];
  };
  const Case Cases[] = {
      {TBrushStyle::bsHorizontal,
       {"........", "........", "........", "########", "........", "........", "........", "........"}},
      {TBrushStyle::bsVertical,
       {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
      {TBrushStyle::bsFDiagonal,
       {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {TBrushStyle::bsBDiagonal,
       {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
      {TBrushStyle::bsCross,
       {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
      {TBrushStyle::bsDiagCross,
       {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
  };
  for (const Case& C : Cases) {
    const QImage Canvas = Drawn(24, 24, [&](TPainterCanvas& Local) {
      Local.SetBrush({Blue, C.Style});
      // Starting at 3,5 checks that the pattern is taken from device coordinates modulo 8, not
      // restarted at the rectangle's corner.
      Local.FillRect({3, 5, 21, 22});  // starts off the pattern's grid
    });
    for (int Y = 0; Y < 24; ++Y)
      for (int X = 0; X < 24; ++X) {
        const bool Inside = X >= 3 && X < 21 && Y >= 5 && Y < 22;
        const bool Expected = Inside && C.Rows[Y % 8][X % 8] == '#';
        const QRgb Pixel = Canvas.pixel(X, Y);
        // Hatched pixels are blue and the ground between the hatch lines is left white, not
        // filled.
        ASSERT_EQ(Pixel, Expected ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
            << "style " << int(C.Style) << " at " << X << "," << Y;
      }
  }
}

TEST_F(PainterCanvasTest, ShiftedPainterKeepsHatchesOnTheDeviceGridAndKnowsItsSurface) {
  QImage Canvas(16, 8, QImage::Format_RGB32);
  Canvas.fill(Qt::white);
  QPainter P(&Canvas);
  P.translate(3, 0);
  {
    TPainterCanvas Local(P);
    Local.SetBrush({Blue, TBrushStyle::bsVertical});
    // After the painter's shift by 3, logical -3 is device 0, and vertical hatch lines fall on
    // device columns 4 and 12, not on logical ones.
    Local.FillRect({-3, 0, 13, 8});
    EXPECT_TRUE(Local.RectVisible({-3, 0, -2, 1}));
    // Logical 13 is device 16, just past the 16-pixel-wide image, so that rectangle is not
    // visible.
    EXPECT_FALSE(Local.RectVisible({13, 0, 20, 8}));
  }
  P.end();
  std::string Row;
  for (int X = 0; X < 16; ++X) Row += Canvas.pixel(X, 5) == qRgb(0, 0, 255) ? '#' : '.';
  EXPECT_EQ(Row, "....#.......#...");
}

TEST_F(PainterCanvasTest, HatchedRectangleKeepsTheGroundBetweenItsLines) {
  UseBrush(Green);
  Target->FillRect({0, 0, 16, 16});
  UsePen(1, TPenStyle::psClear);
  UseBrush(Blue, TBrushStyle::bsHorizontal);
  // With a clear pen the 17-pixel box fills 0 to 15, so column 16 stays green.
  Target->Rectangle(0, 0, 17, 17);
  const QImage& Result = Done();
  EXPECT_TRUE(Is(Result, 5, 3, Blue));
  EXPECT_TRUE(Is(Result, 5, 4, Green));
  EXPECT_TRUE(Is(Result, 15, 11, Blue));
  EXPECT_FALSE(Is(Result, 16, 11, Blue));
}

TEST_F(PainterCanvasTest, PolygonFillsInsideAndOutlinesAllEdges) {
  UseBrush(Blue);
  const QPoint Points[] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
  Target->Polygon(Points);
  const QImage& Result = Done();
  // The outline closes the polygon, so all corners, the last included, are painted.
  for (const QPoint Corner : Points) EXPECT_TRUE(Is(Result, Corner.x(), Corner.y(), clBlack)) << Corner.x();
  EXPECT_TRUE(Is(Result, 7, 5, Blue));
  EXPECT_FALSE(Is(Result, 13, 5, Blue));
  EXPECT_FALSE(Is(Result, 7, 9, clBlack));
}

TEST_F(PainterCanvasTest, EllipseStaysInsideItsBox) {
  UseBrush(Blue);
  Target->Ellipse(5, 5, 25, 15);
  const QImage& Result = Done();
  EXPECT_TRUE(Is(Result, 15, 10, Blue));
  EXPECT_TRUE(Is(Result, 15, 5, clBlack));
  EXPECT_TRUE(Is(Result, 5, 10, clBlack));
  for (int Y = 0; Y < 40; ++Y) {
    // The ellipse and its outline stay within 5 to 24 by 5 to 14, the right and bottom being
    // exclusive.
    EXPECT_TRUE(Is(Result, 4, Y, clWhite) && Is(Result, 25, Y, clWhite)) << Y;
  }
  for (int X = 0; X < 40; ++X) EXPECT_TRUE(Is(Result, X, 4, clWhite) && Is(Result, X, 15, clWhite)) << X;
}

TEST_F(PainterCanvasTest, MaskCopyPaintsDarkPixelsAndLeavesLightOnes) {
  UseBrush(Green);
  Target->FillRect({0, 0, 40, 40});
  // Index 1 is black and marks pixels to paint in the given colour; index 0 is white and leaves
  // the target as it was.
  QImage Mask(2, 2, QImage::Format_Mono);
  Mask.setColor(0, qRgb(255, 255, 255));
  Mask.setColor(1, qRgb(0, 0, 0));
  Mask.setPixel(0, 0, 1);
  Mask.setPixel(1, 0, 0);
  Mask.setPixel(0, 1, 0);
  Mask.setPixel(1, 1, 1);
  Target->MaskCopy({10, 10, 12, 12}, Mask, clRed);
  // Stretched to 4 x 4, each mask pixel covers 2 x 2: (21, 21) comes from mask (0, 0) and (22, 21)
  // from mask (1, 0).
  Target->MaskCopy({20, 20, 24, 24}, Mask, Blue);  // stretched to twice its size
  const QImage& Result = Done();
  EXPECT_TRUE(Is(Result, 10, 10, clRed));
  EXPECT_TRUE(Is(Result, 11, 10, Green));
  EXPECT_TRUE(Is(Result, 10, 11, Green));
  EXPECT_TRUE(Is(Result, 11, 11, clRed));
  EXPECT_TRUE(Is(Result, 21, 21, Blue));
  EXPECT_TRUE(Is(Result, 22, 21, Green));
  EXPECT_TRUE(Is(Result, 23, 23, Blue));
  EXPECT_TRUE(Is(Result, 24, 24, Green));
}

TEST_F(PainterCanvasTest, StretchDrawScalesIntoTheDestination) {
  QImage Source(2, 1, QImage::Format_RGB32);
  Source.setPixel(0, 0, qRgb(255, 0, 0));
  Source.setPixel(1, 0, qRgb(0, 0, 255));
  Target->StretchDraw({10, 10, 20, 15}, Source, false);
  // The 2-pixel source stretched over 10 columns gives 5 red columns, 10 to 14, then 5 blue ones
  // over 5 rows, 25 pixels.
  EXPECT_EQ(Row(12, 8, 22, clRed), "..#####.......");
  EXPECT_EQ(Count(Blue), 25);
}

TEST_F(PainterCanvasTest, SmoothStretchAveragesWhenReducing) {
  QImage Stripes(4, 4, QImage::Format_RGB32);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Stripes.setPixel(X, Y, X % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  Target->StretchDraw({0, 0, 2, 2}, Stripes, true);
  Target->StretchDraw({10, 0, 12, 2}, Stripes, false);
  const QImage& Result = Done();
  // Smooth reduction averages each black and white pair to a mid grey.
  EXPECT_NEAR(qGray(Result.pixel(0, 0)), 128, 20);
  EXPECT_NEAR(qGray(Result.pixel(1, 1)), 128, 20);
  for (int X = 10; X < 12; ++X) {
    const int Grey = qGray(Result.pixel(X, 0));
    EXPECT_TRUE(Grey == 0 || Grey == 255) << Grey;  // pixels picked, not mixed
  }
}

TEST_F(PainterCanvasTest, ClipIsSavedIntersectedAndRestored) {
  UseBrush(Blue);
  Target->SaveClip();
  Target->IntersectClipRect({5, 5, 20, 20});
  Target->IntersectClipRect({10, 0, 40, 12});
  // The two intersections leave 10,5,20,12; a rectangle touching its column 10 and row 5 is
  // visible, one ending at x 10 is not.
  EXPECT_EQ(Target->ClipRect(), (TRect{10, 5, 20, 12}));
  EXPECT_TRUE(Target->RectVisible({0, 0, 11, 6}));
  EXPECT_FALSE(Target->RectVisible({0, 0, 10, 40}));
  Target->FillRect({0, 0, 40, 40});
  Target->RestoreClip();
  EXPECT_EQ(Target->ClipRect(), std::nullopt);
  UseBrush(Green);
  Target->FillRect({0, 30, 40, 31});
  EXPECT_FALSE(Target->RectVisible({40, 0, 50, 10}));  // off the surface
  // The blue fill is cut to 10 x 7 = 70 pixels; after the restore the green row covers its full
  // 40.
  EXPECT_EQ(Count(Blue), 10 * 7);
  EXPECT_EQ(Count(Green), 40);
}

TEST_F(PainterCanvasTest, RestoringAClipThatWasNotSavedFails) { EXPECT_THROW(Target->RestoreClip(), ECanvasError); }

TEST_F(PainterCanvasTest, BadArgumentsAreRefused) {
  TCanvasPen Odd;
  Odd.Geometric = true;
  Odd.DashPattern = {3, 3, 3};
  // A geometric dash pattern must have an even number of entries and not be all zero, and a
  // cosmetic pen may not have one at all.
  EXPECT_THROW(Target->SetPen(Odd), ECanvasError);
  TCanvasPen Zero = Odd;
  Zero.DashPattern = {0, 0};
  EXPECT_THROW(Target->SetPen(Zero), ECanvasError);
  TCanvasPen Cosmetic;
  Cosmetic.DashPattern = {1, 1};
  EXPECT_THROW(Target->SetPen(Cosmetic), ECanvasError);
  EXPECT_THROW(Target->SetBrush({static_cast<TColor>(0xFF00000F), TBrushStyle::bsSolid}), ECanvasError);
  EXPECT_THROW(Target->StretchDraw({0, 0, 4, 4}, QImage(), false), ECanvasError);
  // Two advances for three characters is refused.
  EXPECT_THROW(Target->TextOut(0, 0, QStringLiteral("abc"), WithAdvances({1, 2})), ECanvasError);
  EXPECT_THROW(Target->RoundRect(0, 0, 10, 10, -1, 2), ECanvasError);
}

TEST_F(PainterCanvasTest, NoColourPaintsNothing) {
  TCanvasPen Pen;
  Pen.Color = clNone;
  Target->SetPen(Pen);
  UseBrush(clNone);
  Target->Rectangle(2, 2, 10, 10);
  Line(0, 20, 30, 20);
  // clNone for pen and brush leaves every pixel white.
  EXPECT_EQ(Count(clWhite), 40 * 40);
}

class PainterCanvasTextTest : public PainterCanvasTest {
 protected:
  // Text needs the font database of a GUI application, started once for the whole program.
  static void SetUpTestSuite() { EnsureFontDatabase(); }
  void UseFont(int Height, int Escapement = 0) {
    TCanvasFont Font;
    Font.Name = QStringLiteral("DejaVu Sans");
    Font.Height = Height;
    Font.Escapement = Escapement;
    Target->SetFont(Font);
    // The clear brush keeps the text cell unpainted, so only glyphs add dark pixels.
    UseBrush(clWhite, TBrushStyle::bsClear);
  }
  // Bounding box of the black pixels.
  QRect Ink() {
    const QImage& Result = Done();
    QRect Box;
    for (int Y = 0; Y < Result.height(); ++Y)
      for (int X = 0; X < Result.width(); ++X)
        if (qGray(Result.pixel(X, Y)) < 128) Box |= QRect(X, Y, 1, 1);
    return Box;
  }
};

TEST_F(PainterCanvasTextTest, ExtentsAreCumulativeAndFollowTheHeight) {
  UseFont(-20);
  const TTextExtents Small = Target->TextExtents(QStringLiteral("iW"));
  ASSERT_EQ(Small.Extents.size(), 2u);
  EXPECT_GT(Small.Extents[0], 0);
  // Extents are cumulative, so the second entry minus the first is the width of W alone.
  EXPECT_GT(Small.Extents[1] - Small.Extents[0], Small.Extents[0]);  // W is wider than i
  EXPECT_GE(Small.Height, 20);
  EXPECT_GT(Small.Ascent, 10);
  UseFont(-40);
  // Doubling the character height must widen the text by more than half.
  EXPECT_GT(Target->TextExtent(QStringLiteral("iW")).width(), Small.Width() * 3 / 2);
  UseFont(30);  // cell height
  EXPECT_NEAR(Target->TextExtent(QStringLiteral("x")).height(), 30, 1);
}

// A damaged file's font size must not make a glyph of gigabytes (found by
// fuzzing): characters beyond 4096 pixels are measured and drawn at 4096.
TEST_F(PainterCanvasTextTest, HugeFontsAreDrawnAtTheLargestSize) {
  UseFont(-4096);
  const int Largest = Target->TextExtent(QStringLiteral("W")).width();
  // Heights beyond 4096 in either sign measure as -4096 does, and drawing at them still completes.
  for (int Height : {-5000, -1000000, 1000000}) {
    UseFont(Height);
    EXPECT_EQ(Target->TextExtent(QStringLiteral("W")).width(), Largest) << Height;
    Target->TextOut(0, 0, QStringLiteral("W"));
  }
}

TEST_F(PainterCanvasTextTest, TextHangsBelowAndRightOfItsPoint) {
  UseFont(-16);
  Target->TextOut(5, 5, QStringLiteral("HH"));
  const QRect Box = Ink();
  EXPECT_GE(Box.left(), 5);
  EXPECT_GE(Box.top(), 5);
  // The point is the cell's top-left, so ink starts at or after it and ends within the 16-pixel
  // height plus a small descent.
  EXPECT_LT(Box.bottom(), 5 + 16 + 4);
}

TEST_F(PainterCanvasTextTest, AdvancesPlaceEachCharacter) {
  UseFont(-12);
  Target->TextOut(2, 2, QStringLiteral("III"), WithAdvances({15, 15, 0}));
  const QImage& Result = Done();
  std::string Columns;
  for (int X = 0; X < 40; ++X) {
    bool Inked = false;
    for (int Y = 0; Y < 20; ++Y) Inked |= qGray(Result.pixel(X, Y)) < 128;
    Columns += Inked ? '#' : '.';
  }
  // Three strokes at 15-pixel steps; the gaps between them stay clear.
  const std::size_t First = Columns.find('#');
  ASSERT_NE(First, std::string::npos);
  // With advances of 15 each stroke sits 15 pixels after the last, whatever the glyph's own width;
  // the final 0 advance is allowed.
  EXPECT_EQ(Columns[First + 15], '#') << Columns;
  EXPECT_EQ(Columns[First + 30], '#') << Columns;
  EXPECT_EQ(Columns[First + 8], '.') << Columns;
}

TEST_F(PainterCanvasTextTest, RightToLeftReadingOrdersByTheBidirectionalLayout) {
  const QString Alef = QString(QChar(0x05D0));
  const auto Text = [](const QString& Value, bool RightToLeft) {
    return Drawn(40, 20, [&](TPainterCanvas& Local) {
      TCanvasFont Font;
      Font.Name = QStringLiteral("DejaVu Sans");
      Font.Height = -12;
      Local.SetFont(Font);
      Local.SetBrush({clWhite, TBrushStyle::bsClear});
      TTextOutOptions Options = WithAdvances({15, 15});
      Options.RightToLeft = RightToLeft;
      Local.TextOut(2, 2, Value, Options);
    });
  };
  const QImage RightToLeft = Text(QStringLiteral("I") + Alef, true);
  // With right-to-left reading, "I" followed by alef lays out as alef followed by "I" read left to
  // right.
  EXPECT_EQ(RightToLeft, Text(Alef + QStringLiteral("I"), false));  // the Latin letter goes to the right
  EXPECT_NE(RightToLeft, Text(QStringLiteral("I") + Alef, false));
  EXPECT_EQ(Text(QStringLiteral("IH"), true), Text(QStringLiteral("IH"), false));  // Latin stays in order
}

TEST_F(PainterCanvasTextTest, UnderlineRunsUnbrokenUnderTheAdvances) {
  TCanvasFont Font;
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Height = -12;
  Font.Style = fsUnderline;
  Target->SetFont(Font);
  UseBrush(clWhite, TBrushStyle::bsClear);
  Target->TextOut(2, 2, QStringLiteral("..."), WithAdvances({10, 10, 10}));
  const QImage& Result = Done();
  int Longest = 0;
  for (int Y = 0; Y < 25; ++Y) {
    int Run = 0;
    for (int X = 0; X < 40; ++X) {
      Run = qGray(Result.pixel(X, Y)) < 128 ? Run + 1 : 0;
      Longest = std::max(Longest, Run);
    }
  }
  // The underline spans the three advances, 30 pixels, unbroken.
  EXPECT_EQ(Longest, 30);
}

TEST_F(PainterCanvasTextTest, EscapementTurnsTheBaselineCounterClockwise) {
  // An escapement of 900 tenths of a degree turns the baseline a quarter turn counter-clockwise,
  // so the text rises from (10, 35).
  UseFont(-14, 900);
  Target->TextOut(10, 35, QStringLiteral("HHHH"));
  const QRect Box = Ink();
  EXPECT_GT(Box.height(), Box.width());
  EXPECT_LE(Box.bottom(), 35);
  EXPECT_GE(Box.left(), 10);
}

TEST_F(PainterCanvasTextTest, ClipRectCutsTheText) {
  UseFont(-20);
  TTextOutOptions Clipped;
  Clipped.ClipRect = TRect{0, 0, 20, 40};
  Target->TextOut(2, 2, QStringLiteral("HHHHHH"), Clipped);
  EXPECT_LT(Ink().right(), 20);
}

// The clip of a text is exact at the edges of its glyphs: a clip around
// every painted pixel keeps them all, one a pixel narrower on any side
// takes some away.
TEST_F(PainterCanvasTextTest, ClipAtTheGlyphEdgesKeepsThemAndOnePixelLessCutsThem) {
  const auto Draw = [](std::optional<TRect> Clip) {
    return Drawn(60, 40, [&](Canvas& On) {
      TCanvasFont Font;
      Font.Name = QStringLiteral("DejaVu Sans");
      Font.Height = -20;
      On.SetFont(Font);
      On.SetBrush({clWhite, TBrushStyle::bsClear});
      TTextOutOptions Options;
      Options.ClipRect = Clip;
      On.TextOut(6, 6, QStringLiteral("jW y|"), Options);
    });
  };
  const QImage Whole = Draw(std::nullopt);
  QRect Painted;
  for (int Y = 0; Y < Whole.height(); ++Y)
    for (int X = 0; X < Whole.width(); ++X)
      if (Whole.pixel(X, Y) != qRgb(255, 255, 255)) Painted |= QRect(X, Y, 1, 1);
  ASSERT_FALSE(Painted.isEmpty());
  // TRect right and bottom are exclusive, so the box of painted pixels gets 1 added on those
  // sides.
  const TRect Exact{Painted.left(), Painted.top(), Painted.right() + 1, Painted.bottom() + 1};
  EXPECT_EQ(Draw(Exact), Whole);
  const struct {
    const char* Side;
    TRect Clip;
  } Narrower[] = {
      {"left", {Exact.Left + 1, Exact.Top, Exact.Right, Exact.Bottom}},
      {"top", {Exact.Left, Exact.Top + 1, Exact.Right, Exact.Bottom}},
      {"right", {Exact.Left, Exact.Top, Exact.Right - 1, Exact.Bottom}},
      {"bottom", {Exact.Left, Exact.Top, Exact.Right, Exact.Bottom - 1}},
  };
  // Narrowing any side by 1 pixel must remove some painted pixel, showing the clip is not widened
  // to whole glyph boxes.
  for (const auto& Case : Narrower) EXPECT_NE(Draw(Case.Clip), Whole) << Case.Side;
}

TEST_F(PainterCanvasTextTest, SolidBrushPaintsTheTextCell) {
  UseFont(-16);
  UseBrush(Blue);
  Target->TextOut(5, 5, QStringLiteral("."));
  // A solid brush fills the text cell from its top-left, so the point (5, 5) itself turns blue.
  EXPECT_TRUE(Is(Image, 5, 5, Blue));
}

}  // namespace
