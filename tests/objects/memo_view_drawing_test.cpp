/*
 * Tests memo views drawn onto a recording canvas; the tests pull the records out by type to see
 * what was drawn. Each memo uses Liberation Mono 10, so a character is 8 pixels wide and a line
 * with its spacing 15.28 pixels high. The fixture's master data band owns every memo for the whole
 * test. The tests cover page placeholders, frame and gap insets, highlight, auto width,
 * underlines, measured size, wrapping and drawing in parts.
 */
#include <gtest/gtest.h>

#include "objects/bands.h"
#include "objects/memo_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/recording_canvas.h"

namespace {

// Copies, in drawing order, every record that holds the alternative T.
template <class T>
std::vector<T> RecordsOf(const TRecordingCanvas& Canvas) {
  std::vector<T> Found;
  for (const TCanvasRecord& Record : Canvas.Records())
    if (const auto* Item = std::get_if<T>(&Record)) Found.push_back(*Item);
  return Found;
}

// Joins the drawn texts with no separator, so line breaks vanish: "Page 3" and "of 7" become "Page
// 3of 7".
QString AllText(const TRecordingCanvas& Canvas) {
  QString Text;
  for (const TTextRecord& Record : RecordsOf<TTextRecord>(Canvas)) Text += Record.Text;
  return Text;
}

class MemoDrawingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureFontDatabase(); }

  // A memo in Liberation Mono 10 (50 layout units, 8 pixels a character).
  TfrxMemoView& NewMemo(const QString& Text, double Left = 10, double Top = 20, double Width = 100,
                        double Height = 40) {
    auto Memo = std::make_unique<TfrxMemoView>();
    Memo->SetBounds(Left, Top, Width, Height);
    Memo->SetParentFont(false);
    Memo->Font().Name = QStringLiteral("Liberation Mono");
    Memo->Font().SetSize(10);
    Memo->SetText(Text);
    TfrxMemoView& Result = *Memo;
    // The band takes ownership; the returned reference stays valid as long as FBand does.
    FBand.Add(std::move(Memo));
    return Result;
  }

  TfrxMasterData FBand;
};

}  // namespace

TEST_F(MemoDrawingTest, PageTotalFillsItsPlaceholderAtEveryDrawing) {
  TfrxMemoView& Memo = NewMemo(QStringLiteral("Página 3 de [TotalPages#]"), 0, 0, 300);
  Memo.TotalPages = 12;
  TRecordingCanvas Canvas;
  // Draws at scale 1 in both directions with no offset.
  Memo.Draw(Canvas, 1, 1, 0, 0);
  EXPECT_EQ(AllText(Canvas), "Página 3 de 12");
  // Drawing also writes the filled-in text back into the memo, which now ends in CRLF.
  EXPECT_EQ(Memo.Text(), "Página 3 de 12\r\n");

  // A placeholder below the first line is found too.
  TfrxMemoView& Lower = NewMemo(QStringLiteral("Page 3\r\nof [TOTALPAGES#]"), 0, 0, 300);
  Lower.TotalPages = 7;
  TRecordingCanvas LowerCanvas;
  Lower.Draw(LowerCanvas, 1, 1, 0, 0);
  EXPECT_EQ(AllText(LowerCanvas), "Page 3of 7");

  TfrxMemoView& Copy = NewMemo(QStringLiteral("[COPYNAME#]Original"));
  TRecordingCanvas CopyCanvas;
  Copy.Draw(CopyCanvas, 1, 1, 0, 0);
  EXPECT_EQ(AllText(CopyCanvas), "Original");

  TfrxMemoView& Literal = NewMemo(QStringLiteral("[TotalPages#]"));
  // With expressions turned off, the bracketed placeholder is drawn as it stands.
  Literal.AllowExpressions = false;
  TRecordingCanvas LiteralCanvas;
  Literal.Draw(LiteralCanvas, 1, 1, 0, 0);
  EXPECT_EQ(AllText(LiteralCanvas), "[TotalPages#]");
}

TEST_F(MemoDrawingTest, FramedTextStartsInsideFrameAndGaps) {
  TfrxMemoView& Memo = NewMemo(QStringLiteral("x"));
  Memo.Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  TRecordingCanvas Canvas;
  Memo.Draw(Canvas, 1, 1, 0, 0);
  // Traced at scale 1: the left edge is 10 + 2 = 12 and the top is 20 + 1 = 21.
  EXPECT_EQ(Memo.TextRect, (TRect{12, 21, 110 - 2 + 1, 60 - 1 + 1}));
  const std::vector<TTextRecord> Texts = RecordsOf<TTextRecord>(Canvas);
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Texts[0].Origin, QPoint(12, 21));
  // At twice the size with a 3-pixel frame: gaps 4 and 2, frame halves 2/3.
  Memo.Frame().SetWidth(3);
  TRecordingCanvas Double;
  Memo.Draw(Double, 2, 2, 5, 5);
  // Scale 2 with offset 5: left 10×2+5 = 25, top 20×2+5 = 45, right 110×2+5 = 225, bottom 60×2+5 =
  // 125, each then moved inward by the frame half and the gap.
  EXPECT_EQ(Memo.TextRect, (TRect{25 + 2 + 4, 45 + 2 + 2, 225 - 3 - 4 + 1, 125 - 3 - 2 + 1}));
}

TEST_F(MemoDrawingTest, HighlightReplacesFontAndFillWhileDrawing) {
  TfrxMemoView& Memo = NewMemo(QStringLiteral("alerta"));
  Memo.SetColor(clRed);
  Memo.Highlight().Active = true;
  Memo.Highlight().Color = clNone;
  Memo.Highlight().Font.Name = QStringLiteral("Liberation Serif");
  Memo.Highlight().Font.Style = fsBold;
  TRecordingCanvas Canvas;
  Memo.Draw(Canvas, 1, 1, 0, 0);
  // A highlight colour of clNone draws no fill, even though the memo is red; the memo's own Color
  // stays red after drawing.
  EXPECT_TRUE(RecordsOf<TFillRectRecord>(Canvas).empty());
  EXPECT_TRUE(RecordsOf<TRectangleRecord>(Canvas).empty());
  const std::vector<TTextRecord> Texts = RecordsOf<TTextRecord>(Canvas);
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Texts[0].Font.Name, "Liberation Serif");
  EXPECT_EQ(Texts[0].Font.Style, fsBold);
  EXPECT_EQ(Memo.Color(), clRed);
}

TEST_F(MemoDrawingTest, AutoWidthFollowsTheTextKeepingTheAlignedEdge) {
  struct TCase {
    TfrxHAlign Align;
    double Left;
  };
  // "abcd" is 200 units = 32 pixels, plus 2 x 2 of gaps: 36 wide.
  const TCase Cases[] = {{TfrxHAlign::haLeft, 10}, {TfrxHAlign::haRight, 10 + 100 - 36}, {TfrxHAlign::haCenter, 42}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(int(Case.Align));
    TfrxMemoView& Memo = NewMemo(QStringLiteral("abcd"));
    Memo.AutoWidth = true;
    Memo.HAlign = Case.Align;
    TRecordingCanvas Canvas;
    Memo.Draw(Canvas, 1, 1, 0, 0);
    EXPECT_DOUBLE_EQ(Memo.Width(), 36);
    EXPECT_DOUBLE_EQ(Memo.Left(), Case.Left);
  }
}

TEST_F(MemoDrawingTest, UnderlinesRuleTheWholeHeightUnlessRotated) {
  TfrxMemoView& Memo = NewMemo(QStringLiteral("uno"), 0, 0, 100, 80);
  Memo.Underlines = true;
  TRecordingCanvas Canvas;
  Memo.Draw(Canvas, 1, 1, 0, 0);
  // From 15.28 on (the first line's foot), one line every 15.28 pixels while above 80.
  std::vector<int> Rows;
  for (const TPolylineRecord& Line : RecordsOf<TPolylineRecord>(Canvas)) {
    ASSERT_EQ(Line.Points.size(), 2u);
    EXPECT_EQ(Line.Points[0].x(), 0);
    EXPECT_EQ(Line.Points[1].x(), 100);
    Rows.push_back(Line.Points[0].y());
  }
  // Multiples of 15.28 rounded to the nearest pixel: 30.56 gives 31 and 45.84 gives 46; the next,
  // 91.68, lies past the height of 80.
  EXPECT_EQ(Rows, (std::vector<int>{15, 31, 46, 61, 76}));

  Memo.SetRotation(90);
  TRecordingCanvas Rotated;
  Memo.Draw(Rotated, 1, 1, 0, 0);
  EXPECT_TRUE(RecordsOf<TPolylineRecord>(Rotated).empty());
}

TEST_F(MemoDrawingTest, EmptyMemoDrawsOnlyFillAndFrame) {
  TfrxMemoView& Memo = NewMemo(QString());
  Memo.SetColor(clSilver);
  Memo.Frame().Typ = ftLeft;
  TRecordingCanvas Canvas;
  Memo.Draw(Canvas, 1, 1, 0, 0);
  EXPECT_TRUE(RecordsOf<TTextRecord>(Canvas).empty());
  EXPECT_FALSE(RecordsOf<TFillRectRecord>(Canvas).empty() && RecordsOf<TRectangleRecord>(Canvas).empty());
  EXPECT_FALSE(RecordsOf<TPolylineRecord>(Canvas).empty());
}

TEST_F(MemoDrawingTest, HeightAndWidthTheTextNeeds) {
  // 100 pixels less 4 of gaps hold 12 characters: two lines.
  TfrxMemoView& Memo = NewMemo(QStringLiteral("aaaaaa bbbbbb cccc"));
  // 2 × 15.28 + 2 = 32.56, which rounds to 33; the width is 18 characters × 8 + 4 = 148.
  EXPECT_EQ(Memo.CalcHeight(), std::lrint(2 * 15.28 + 2));
  EXPECT_EQ(Memo.CalcWidth(), std::lrint(18 * 8 + 4));
  Memo.Frame().Typ = ftTop | ftBottom;
  Memo.Frame().SetWidth(3);
  // A 3-pixel top and bottom frame adds 1 + 1.5: 35.06 rounds to 35.
  EXPECT_EQ(Memo.CalcHeight(), std::lrint(2 * 15.28 + 2 + 1 + 1.5));
  Memo.Highlight().Active = true;
  Memo.Highlight().Font.Name = QStringLiteral("Liberation Mono");
  Memo.Highlight().Font.SetSize(20);
  // While the highlight is active, its 20-point font sets the width: 16 pixels a character.
  EXPECT_EQ(Memo.CalcWidth(), std::lrint(18 * 16 + 4));
}

TEST_F(MemoDrawingTest, WrapTextGivesTheEngineLinesOrThePlainText) {
  TfrxMemoView& Memo = NewMemo(QStringLiteral("<b>aaaaaa</b> bbbbbb cccc"));
  Memo.AllowHTMLTags = true;
  // With true, the engine's wrapped lines are joined by CRLF with the tags removed; with false,
  // the plain text, also without tags, ends in CRLF.
  EXPECT_EQ(Memo.WrapText(true), "aaaaaa\r\nbbbbbb cccc");
  EXPECT_EQ(Memo.WrapText(false), "aaaaaa bbbbbb cccc\r\n");
}

TEST_F(MemoDrawingTest, PartsOfASplitTextFollowEachOther) {
  // Lines of 12 characters; two of them fit in the 33 pixels of text height.
  TfrxMemoView& Memo = NewMemo(QStringLiteral("uno dos tres cuatro cinco seis siete ocho"), 0, 0, 100, 33);
  // InitPart comes before DrawPart; each DrawPart leaves in Text what it drew and returns the
  // unused height, here 33 − 30.56.
  Memo.InitPart();
  const double Unused = Memo.DrawPart();
  EXPECT_EQ(Memo.Text(), "uno dos tres cuatro cinco\r\n");
  // True because the first part ended inside the paragraph; the last part ends at its end, hence
  // false below.
  EXPECT_TRUE(Memo.LastParaBreak());
  EXPECT_NEAR(Unused, 33 - 2 * 15.28, 1e-9);
  Memo.DrawPart();
  EXPECT_EQ(Memo.Text(), "seis siete ocho\r\n");
  EXPECT_FALSE(Memo.LastParaBreak());
}
