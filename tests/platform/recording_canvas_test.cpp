/*
 * Tests TRecordingCanvas, which keeps canvas calls as a list of TCanvasRecord variants and replays
 * them onto any Canvas with separate x and y scales. Pixel tests paint a replay through
 * TPainterCanvas and compare it with the same scene drawn directly at the matching K. Record tests
 * replay into a second TRecordingCanvas and look at the records it keeps. Between them they cover
 * dropping repeated pen and brush records, text bounds, scaled advances, skipping records outside
 * the clip, stopping on request, restoring the target, finishing, and bad or huge scales.
 */
#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/canvas_test_fonts.h"
#include "platform/painter_canvas.h"

namespace {

// Blue sits in the high byte, as the qRgb(0, 0, 255) pixel check in ReplayStopsWhenAsked shows.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;

// A scene using every kind of record, with its geometry multiplied by K:
// what a recording replayed at scale K must give.
void DrawScene(Canvas& Target, int K) {
  Target.SetBrush({Green, TBrushStyle::bsSolid});
  Target.FillRect({2 * K, 2 * K, 30 * K, 12 * K});
  Target.SetPen({clBlack, 1, TPenStyle::psDash, false, TPenEndCap::pecRound, {}});
  Target.MoveTo(1 * K, 14 * K);
  Target.LineTo(39 * K, 15 * K);
  Target.SetPen({Blue, 3 * K, TPenStyle::psSolid, true, TPenEndCap::pecSquare, {}});
  Target.MoveTo(4 * K, 18 * K);
  Target.LineTo(20 * K, 18 * K);
  // The last field is given in K units as well, so a replay at scale two must scale it along with
  // the width.
  Target.SetPen({clRed, 2 * K, TPenStyle::psSolid, true, TPenEndCap::pecFlat, {2 * K, 2 * K}});
  Target.MoveTo(4 * K, 22 * K);
  Target.LineTo(36 * K, 22 * K);
  Target.SetPen(TCanvasPen{});
  Target.SetBrush({Blue, TBrushStyle::bsDiagCross});
  Target.Rectangle(3 * K, 25 * K, 15 * K, 35 * K);
  Target.SetBrush({clRed, TBrushStyle::bsSolid});
  const QPoint Triangle[] = {{20 * K, 34 * K}, {30 * K, 34 * K}, {25 * K, 25 * K}};
  Target.Polygon(Triangle);
  Target.Ellipse(31 * K, 25 * K, 39 * K, 33 * K);
  Target.SaveClip();
  // The clip origin is 0 at any K, so only its far corner scales.
  Target.IntersectClipRect({0, 0, 10 * K, 40 * K});
  Target.SetBrush({Blue, TBrushStyle::bsSolid});
  Target.FillRect({5 * K, 36 * K, 20 * K, 38 * K});  // cut at x = 10 K
  Target.RestoreClip();
  // A two-pixel mask, black then white, stretched over a 4K by 2K rectangle.
  QImage Mask(2, 1, QImage::Format_Grayscale8);
  Mask.setPixel(0, 0, 0);
  Mask.setPixel(1, 0, 255);
  Target.MaskCopy({32 * K, 2 * K, 36 * K, 4 * K}, Mask, Blue);
  QImage Picture(1, 2, QImage::Format_RGB32);
  Picture.setPixel(0, 0, qRgb(10, 20, 30));
  Picture.setPixel(0, 1, qRgb(200, 100, 50));
  Target.StretchDraw({32 * K, 6 * K, 38 * K, 10 * K}, Picture, false);
}

QImage WhiteImage(int Size) {
  QImage Image(Size, Size, QImage::Format_RGB32);
  Image.fill(Qt::white);
  return Image;
}

// The canvas lives in an inner scope, so it is destroyed before the painter ends and the image is
// returned.
template <class F>
QImage Painted(int Size, F&& Paint) {
  QImage Image = WhiteImage(Size);
  QPainter Painter(&Image);
  {
    TPainterCanvas Target(Painter);
    Paint(Target);
  }
  Painter.end();
  return Image;
}

// Text recording measures on a reference device, which needs fonts.
class RecordingCanvasTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before the first test.
  static void SetUpTestSuite() { EnsureFontDatabase(); }
  // gtest builds a new fixture for each test, so every test starts with an empty recording.
  TRecordingCanvas Recording;
};

TEST_F(RecordingCanvasTest, ReplayAtScaleOneGivesTheDirectPixels) {
  DrawScene(Recording, 1);
  Recording.Finish();
  const QImage Direct = Painted(40, [](Canvas& Target) { DrawScene(Target, 1); });
  const QImage Replayed = Painted(40, [this](Canvas& Target) { Recording.Replay(Target, 1, 1); });
  EXPECT_EQ(Direct, Replayed);
  // Proves the scene drew something, so the equality above is not two blank images.
  EXPECT_NE(Direct, WhiteImage(40));
}

TEST_F(RecordingCanvasTest, ReplayAtScaleTwoDoublesTheGeometry) {
  // No Finish here: an unfinished recording replays as well.
  DrawScene(Recording, 1);
  const QImage Direct = Painted(80, [](Canvas& Target) { DrawScene(Target, 2); });
  const QImage Replayed = Painted(80, [this](Canvas& Target) { Recording.Replay(Target, 2, 2); });
  EXPECT_EQ(Direct, Replayed);
}

TEST_F(RecordingCanvasTest, PenAndBrushAreRecordedOnlyWhenTheyChange) {
  Recording.Rectangle(0, 0, 5, 5);
  Recording.Rectangle(10, 0, 15, 5);
  Recording.SetBrush({Blue, TBrushStyle::bsSolid});
  Recording.FillRect({0, 0, 3, 3});
  const std::vector<TCanvasRecord>& Records = Recording.Records();
  // Pen and brush, then the two rectangles, then only the changed brush, then the fill. The second
  // rectangle gets no new pen or brush record.
  ASSERT_EQ(Records.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<TPenRecord>(Records[0]));
  EXPECT_TRUE(std::holds_alternative<TBrushRecord>(Records[1]));
  EXPECT_EQ(std::get<TRectangleRecord>(Records[3]).Rect, (TRect{10, 0, 15, 5}));
  EXPECT_EQ(std::get<TBrushRecord>(Records[4]).Brush.Color, Blue);
  EXPECT_TRUE(std::holds_alternative<TFillRectRecord>(Records[5]));
}

TEST_F(RecordingCanvasTest, TextRecordsCarryTextPositionFontAndBounds) {
  TCanvasFont Font;
  Font.Name = QStringLiteral("DejaVu Sans");
  Font.Height = -20;
  Font.Style = 1;
  Recording.SetFont(Font);
  Recording.TextOut(10, 30, QStringLiteral("Total"));
  TTextOutOptions Clipped;
  Clipped.ClipRect = TRect{0, 0, 40, 100};
  Clipped.Advances = {30, 30};
  Recording.TextOut(20, 60, QStringLiteral("ab"), Clipped);
  std::vector<const TTextRecord*> Texts;
  for (const TCanvasRecord& Record : Recording.Records())
    if (const auto* Text = std::get_if<TTextRecord>(&Record)) Texts.push_back(Text);
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[0]->Text, QStringLiteral("Total"));
  EXPECT_EQ(Texts[0]->Origin, QPoint(10, 30));
  EXPECT_EQ(Texts[0]->Font, Font);
  const QSize Extent = Recording.TextExtent(QStringLiteral("Total"));
  // Unclipped text bounds run from the origin to the origin plus the measured extent.
  EXPECT_EQ(Texts[0]->Bounds, (TRect{10, 30, 10 + Extent.width(), 30 + Extent.height()}));
  EXPECT_EQ(Texts[1]->Bounds.Left, 20);
  EXPECT_EQ(Texts[1]->Bounds.Right, 40);  // 60 pixels of advances, cut by the clip
}

TEST_F(RecordingCanvasTest, TurnedTextBoundsRiseAboveTheOrigin) {
  TCanvasFont Font;
  Font.Height = -10;
  // 900 tenths of a degree is a quarter turn, so the text runs upward.
  Font.Escapement = 900;
  Recording.SetFont(Font);
  TTextOutOptions Options;
  Options.Advances = {10, 10, 10};
  Recording.TextOut(50, 50, QStringLiteral("abc"), Options);
  const TRect Bounds = std::get<TTextRecord>(Recording.Records().back()).Bounds;
  // Three advances of 10 give 30, so the bounds run from y 50 up to 20.
  EXPECT_EQ(Bounds.Bottom, 50);
  EXPECT_EQ(Bounds.Top, 20);
  EXPECT_EQ(Bounds.Left, 50);
}

TEST_F(RecordingCanvasTest, ReplayScalesFontsAndAdvancesWithoutDrift) {
  TCanvasFont Font;
  Font.Height = -10;
  Recording.SetFont(Font);
  TTextOutOptions Options;
  Options.Advances = {3, 3, 3};
  Recording.TextOut(4, 6, QStringLiteral("abc"), Options);
  TRecordingCanvas Target;
  Recording.Replay(Target, 1.5, 2);
  const auto Found = std::find_if(Target.Records().begin(), Target.Records().end(),
                                  [](const TCanvasRecord& R) { return std::holds_alternative<TTextRecord>(R); });
  ASSERT_NE(Found, Target.Records().end());
  const TTextRecord& Text = std::get<TTextRecord>(*Found);
  // The origin scales by x 1.5 and y 2: (4 * 1.5, 6 * 2) gives (6, 12). The font height follows
  // the y scale: -10 * 2 gives -20.
  EXPECT_EQ(Text.Origin, QPoint(6, 12));
  EXPECT_EQ(Text.Font.Height, -20);
  // Running sums 4.5, 9, 13.5 round (halves to even) to 4, 9, 14.
  EXPECT_EQ(Text.Options.Advances, (std::vector<int>{4, 5, 5}));
}

// The second fill lies wholly outside the target's 20 by 20 clip and must not reach it.
TEST_F(RecordingCanvasTest, ReplaySkipsWhatLiesOutsideTheTargetsClip) {
  Recording.FillRect({2, 2, 6, 6});
  Recording.FillRect({50, 50, 60, 60});
  TRecordingCanvas Target;
  Target.IntersectClipRect({0, 0, 20, 20});
  Recording.Replay(Target, 1, 1);
  int Fills = 0;
  for (const TCanvasRecord& Record : Target.Records())
    if (const auto* Fill = std::get_if<TFillRectRecord>(&Record)) {
      ++Fills;
      EXPECT_EQ(Fill->Rect, (TRect{2, 2, 6, 6}));
    }
  EXPECT_EQ(Fills, 1);
}

TEST_F(RecordingCanvasTest, ReplayKeepsTextJustOutsideTheClipForItsOverhang) {
  TCanvasFont Font;
  Font.Height = -10;
  Recording.SetFont(Font);
  // Its origin at y 21 lies just below the clip's bottom edge of 20, yet it is kept; "far" at y 40
  // is dropped.
  Recording.TextOut(0, 21, QStringLiteral("near"));
  Recording.TextOut(0, 40, QStringLiteral("far"));
  TRecordingCanvas Target;
  Target.IntersectClipRect({0, 0, 40, 20});
  Recording.Replay(Target, 1, 1);
  std::vector<QString> Texts;
  for (const TCanvasRecord& Record : Target.Records())
    if (const auto* Text = std::get_if<TTextRecord>(&Record)) Texts.push_back(Text->Text);
  EXPECT_EQ(Texts, std::vector<QString>{QStringLiteral("near")});
}

TEST_F(RecordingCanvasTest, ReplayStopsWhenAsked) {
  Recording.SetBrush({Blue, TBrushStyle::bsSolid});
  for (int I = 0; I < 4; ++I) Recording.FillRect({I * 10, 0, I * 10 + 5, 5});
  int Asked = 0;
  const QImage Image = Painted(40, [&](Canvas& Target) {
    // The callback runs before each record, and replay stops at the first true. The fifth call
    // returns true, so only pen, brush and the first two fills are drawn.
    Recording.Replay(Target, 1, 1, [&] { return ++Asked > 4; });  // pen, brush, two fills
  });
  // x 12 falls in the second fill (10 to 15) and x 22 in the third (20 to 25), which was never
  // drawn.
  EXPECT_EQ(Image.pixel(12, 2), qRgb(0, 0, 255));
  EXPECT_EQ(Image.pixel(22, 2), qRgb(255, 255, 255));
  EXPECT_EQ(Asked, 5);
}

TEST_F(RecordingCanvasTest, ReplayLeavesTheTargetAsItFoundIt) {
  Recording.SetPen({Blue, 4, TPenStyle::psSolid, false, TPenEndCap::pecRound, {}});
  Recording.SaveClip();
  // The clip is left saved and narrowed, so the replay itself must unwind it.
  Recording.IntersectClipRect({0, 0, 5, 5});  // never restored
  Recording.Rectangle(0, 0, 4, 4);
  TRecordingCanvas Target;
  const TCanvasPen Pen = Target.Pen();
  Recording.Replay(Target, 1, 1);
  EXPECT_EQ(Target.ClipRect(), std::nullopt);
  EXPECT_EQ(Target.Pen(), Pen);
  // No saved clip is left on the target after the replay, so a restore has nothing to pop.
  EXPECT_THROW(Target.RestoreClip(), ECanvasError);
}

TEST_F(RecordingCanvasTest, FinishedRecordingRefusesMoreDrawing) {
  Recording.FillRect({0, 0, 2, 2});
  Recording.Finish();
  EXPECT_THROW(Recording.FillRect({0, 0, 2, 2}), ECanvasError);
  // Pen, brush and the one fill; the refused fill adds nothing.
  EXPECT_EQ(Recording.Records().size(), 3u);
  EXPECT_TRUE(Recording.IsMetafile());
  EXPECT_FALSE(Recording.IsPrinter());
  EXPECT_EQ(Recording.PixelsPerInch(), QSize(96, 96));
}

TEST_F(RecordingCanvasTest, HugeScaleDrawsNothingInsteadOfOverflowing) {
  Recording.FillRect({1, 1, 20, 20});
  // At 1e12 the coordinates do not fit in an int; the replay must leave the image white rather
  // than draw wrapped geometry.
  const QImage Image = Painted(40, [this](Canvas& Target) { Recording.Replay(Target, 1e12, 1e12); });
  EXPECT_EQ(Image, WhiteImage(40));
}

TEST_F(RecordingCanvasTest, BadScaleIsRefused) {
  TRecordingCanvas Target;
  // Both a zero scale and a NaN scale throw, whichever axis they are on.
  EXPECT_THROW(Recording.Replay(Target, 0, 1), ECanvasError);
  EXPECT_THROW(Recording.Replay(Target, 1, std::nan("")), ECanvasError);
}

}  // namespace
