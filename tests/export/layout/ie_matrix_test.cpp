#include "export/layout/ie_matrix.h"

#include <gtest/gtest.h>

#include <limits>

#include "objects/bands.h"
#include "objects/class_registration.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/report_page.h"
#include "objects/rich_view.h"
#include "objects/shape_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/exception.h"
#include "test_printers.h"

namespace {

// A text object at (Left, Top) of Width x Height pixels.
std::unique_ptr<TfrxMemoView> Memo(const QString& Text, double Left, double Top, double Width, double Height) {
  auto memo = std::make_unique<TfrxMemoView>();
  memo->SetName(Text);
  memo->SetText(Text);
  memo->SetBounds(Left, Top, Width, Height);
  return memo;
}

// The text of the cell's owner ("" for an empty cell, "-" for none).
QString TextAt(const TfrxIEMatrix& Matrix, int x, int y) {
  const TfrxIEMObject* obj = Matrix.GetObject(x, y);
  return obj ? obj->Memo.join('|') : QStringLiteral("-");
}

// The grid as rows of cell texts, for a whole-grid comparison.
QStringList Grid(const TfrxIEMatrix& Matrix) {
  QStringList rows;
  for (int y = 0; y < Matrix.Height(); ++y) {
    QStringList cells;
    for (int x = 0; x < Matrix.Width(); ++x) cells << TextAt(Matrix, x, y);
    rows << cells.join(' ');
  }
  return rows;
}

class IEMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
    Matrix.ShowProgress = false;
  }
  void Add(std::unique_ptr<TfrxMemoView> Obj) {
    Matrix.AddObject(*Obj);
    Kept.push_back(std::move(Obj));
  }

  TfrxIEMatrix Matrix;
  std::vector<std::unique_ptr<TfrxMemoView>> Kept;
};

TEST_F(IEMatrixTest, GridOfTextsAndASpanningTitle) {
  // A title over two columns, then a two-by-two table.
  Add(Memo("Title", 0, 0, 200, 20));
  Add(Memo("A1", 0, 20, 100, 20));
  Add(Memo("B1", 100, 20, 100, 20));
  Add(Memo("A2", 0, 40, 100, 20));
  Add(Memo("B2", 100, 40, 100, 20));
  Matrix.Prepare();
  EXPECT_EQ(Matrix.Width(), 3);
  EXPECT_EQ(Matrix.Height(), 4);
  EXPECT_EQ(Grid(Matrix), (QStringList{"Title Title -", "A1 B1 -", "A2 B2 -", "- - -"}));
  int x = -1, y = -1, dx = -1, dy = -1;
  Matrix.GetObjectPos(Matrix.GetCell(0, 0), x, y, dx, dy);
  EXPECT_EQ((std::vector<int>{x, y, dx, dy}), (std::vector<int>{0, 0, 2, 1}));
  EXPECT_EQ(Matrix.GetCellXPos(1), 100);
  EXPECT_EQ(Matrix.GetCellYPos(3), 60);
  // One appearance for all five texts.
  EXPECT_EQ(Matrix.GetStylesCount(), 1);
  EXPECT_EQ(Matrix.GetObjectsCount(), 5);
  EXPECT_EQ(Matrix.GetCell(-1, 0), -1);
  EXPECT_EQ(Matrix.GetCell(0, 99), -1);
  EXPECT_EQ(Matrix.GetObjectById(99), nullptr);
}

TEST_F(IEMatrixTest, CloseBoundariesMergeIntoTheLargerOne) {
  Matrix.Inaccuracy = 0.5;
  Add(Memo("A", 10, 0, 50, 20));
  Add(Memo("B", 10.3, 20, 49.7, 20));
  Add(Memo("C", 10.6, 40, 49.4, 20));
  Matrix.Prepare();
  // 10 and 10.3 merge into 10.3; 10.6 is 0.3 from 10.3 and merges too.
  EXPECT_EQ(Matrix.Width(), 2);
  EXPECT_DOUBLE_EQ(Matrix.GetCellXPos(0), 10.6);
  EXPECT_EQ(Grid(Matrix), (QStringList{"A -", "B -", "C -", "- -"}));
}

TEST_F(IEMatrixTest, LongRowGapsAreSplitAtTheMaximumCellHeight) {
  Matrix.MaxCellHeight = 562.784;
  Add(Memo("Top", 0, 0, 50, 20));
  Add(Memo("Bottom", 0, 1020, 50, 20));
  Matrix.Prepare();
  std::vector<double> rows;
  for (int y = 0; y < Matrix.Height(); ++y) rows.push_back(Matrix.GetCellYPos(y));
  EXPECT_EQ(rows, (std::vector<double>{0, 20, 20 + 562.784, 1020, 1040}));
}

TEST_F(IEMatrixTest, PageTopPlacesObjectsWithoutMovingTheirPage) {
  // A page placed 37.8 pixels down (a 10 mm margin), a band 10 pixels into
  // it holding a text, a shadowed text and a filled rectangle.
  TfrxReportPage page;
  page.SetTop(37.8);
  auto* band = page.Add(std::make_unique<TfrxMasterData>());
  band->SetTop(10);
  auto* text = band->Add(Memo("Text", 0, 5, 50, 20));
  auto shadowed = Memo("Shadowed", 60, 5, 50, 20);
  shadowed->Frame().DropShadow = true;
  shadowed->Frame().ShadowWidth = 4;
  auto* shadow = band->Add(std::move(shadowed));
  auto rect = std::make_unique<TfrxShapeView>();
  rect->SetBounds(120, 5, 30, 20);
  rect->SetColor(clSilver);
  auto* filled = band->Add(std::move(rect));
  Matrix.PageTop = 0.5;
  for (TfrxComponent* obj : {text, shadow, filled}) Matrix.AddObject(*obj);
  Matrix.Prepare();
  // Text, shadowed text, its two strips, the rectangle (then fragments):
  // each as if the page began at 0.5.
  ASSERT_GE(Matrix.GetObjectsCount(), 5);
  const double tops[] = {15.5, 15.5, 19.5, 31.5, 15.5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Matrix.GetObjectById(i)->Top, tops[i]) << i;
  EXPECT_EQ(page.Top(), 37.8);
  EXPECT_EQ(text->AbsTop(), 37.8 + 10 + 5);
}

TEST_F(IEMatrixTest, CoveredObjectIsCutIntoFragmentsKeepingItsOutline) {
  auto below = Memo("Under", 0, 0, 100, 60);
  below->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
  Add(std::move(below));
  // The later object covers the right half of the lower two thirds.
  Add(Memo("Over", 50, 20, 50, 40));
  Matrix.Prepare();
  EXPECT_EQ(Grid(Matrix), (QStringList{"Under Under -", " Over -", "- - -"}));
  // Both pieces are fragments of the covered object; the top one, first in
  // reading order, takes the text.
  const TfrxIEMObject* top = Matrix.GetObject(0, 0);
  const TfrxIEMObject* left = Matrix.GetObject(0, 1);
  ASSERT_NE(top, left);
  EXPECT_EQ(top->Memo, QStringList{"Under"});
  EXPECT_TRUE(left->Memo.isEmpty());
  EXPECT_EQ(left->Parent, top->Parent ? top->Parent : top);
  // Each piece keeps only the sides on the whole object's outline.
  EXPECT_EQ(top->Style->FrameTyp, ftLeft | ftRight | ftTop);
  EXPECT_EQ(left->Style->FrameTyp, ftLeft | ftBottom);
}

TEST_F(IEMatrixTest, PagesStackWithTheirRecords) {
  Add(Memo("P1", 10, 10, 50, 20));
  Matrix.AddPage(TPrinterOrientation::poPortrait, 210, 297, 10, 5, 20, 15, true, 0);
  Add(Memo("P2", 10, 10, 50, 20));
  Matrix.AddPage(TPrinterOrientation::poLandscape, 297, 210, 10, 5, 20, 15, true, 1);
  Matrix.Prepare();
  EXPECT_EQ(Matrix.GetPagesCount(), 2);
  EXPECT_EQ(Matrix.GetPageBreak(0), 30);
  EXPECT_EQ(Matrix.GetPageBreak(1), 60);
  EXPECT_EQ(Matrix.GetPageBreak(2), 0);
  // The second page's object starts where the first page's content ended.
  const TfrxIEMObject* second = Matrix.GetObjectById(1);
  EXPECT_EQ(second->Top, 40);
  EXPECT_EQ(Matrix.GetPageOrientation(1), TPrinterOrientation::poLandscape);
  // Odd pages with mirrored margins exchange left and right.
  EXPECT_EQ(Matrix.GetPageLMargin(0), 10);
  EXPECT_EQ(Matrix.GetPageLMargin(1), 20);
  EXPECT_TRUE(Matrix.GetPageMirrorMargin(1));
  EXPECT_EQ(Matrix.GetPageInfo(2), nullptr);
}

TEST_F(IEMatrixTest, TransparentTextTakesTheFillBelowUnlessItHidesTheText) {
  auto filled = Memo("", 0, 0, 100, 40);
  filled->SetColor(0x00FFCC99);
  Add(std::move(filled));
  auto clear = Memo("On fill", 0, 0, 100, 20);
  clear->SetColor(clNone);
  Add(std::move(clear));
  Matrix.Prepare();
  EXPECT_EQ(Matrix.GetStyle(0, 0)->Color, 0x00FFCC99);

  TfrxIEMatrix same;
  same.ShowProgress = false;
  auto red = Memo("", 0, 0, 100, 40);
  red->SetColor(0x000000FF);
  auto redText = Memo("Red on red", 0, 0, 100, 20);
  redText->SetColor(clNone);
  redText->Font().Color = 0x000000FF;
  same.AddObject(*red);
  same.AddObject(*redText);
  same.Prepare();
  EXPECT_EQ(same.GetStyle(0, 0)->Color, clNone);
}

TEST_F(IEMatrixTest, EmptyRowsGoWhenAskedAndTheRowsBelowMoveUp) {
  Matrix.EmptyLines = false;
  Add(Memo("A", 0, 0, 50, 20));
  Add(Memo("B", 0, 50, 50, 20));
  Matrix.Prepare();
  // Rows at 0, 20 (empty gap to 50), 50, 70: the gap row goes, the last
  // row always stays.
  EXPECT_EQ(Grid(Matrix), (QStringList{"A -", "B -", "- -"}));
  EXPECT_EQ(Matrix.GetCellYPos(1), 20);
  EXPECT_EQ(Matrix.GetCellYPos(2), 40);
}

TEST_F(IEMatrixTest, LinesAndRectanglesBecomeBorderedCells) {
  TfrxLineView vertical;
  vertical.SetName("V");
  vertical.SetBounds(0, 0, 0, 40);
  vertical.Frame().SetWidth(2);
  Matrix.AddObject(vertical);
  TfrxShapeView box;
  box.SetName("Box");
  box.SetBounds(20, 0, 60, 40);
  box.SetColor(clNone);
  Matrix.AddObject(box);
  Matrix.Prepare();
  // The vertical line: a one-pixel empty text cell with a left border.
  const TfrxIEMObject* line = Matrix.GetObjectById(0);
  EXPECT_TRUE(line->IsText);
  EXPECT_EQ(line->Width, 1);
  EXPECT_EQ(line->Style->FrameTyp, ftLeft);
  EXPECT_EQ(line->Style->FrameWidth, 2);
  // The unfilled rectangle: its four sides as lines; the left side covers
  // the top side's first pixel, which leaves a fragment of the top side.
  ASSERT_EQ(Matrix.GetObjectsCount(), 6);
  EXPECT_EQ(Matrix.GetObjectById(5)->Parent, Matrix.GetObjectById(1));
  int tops = 0, lefts = 0;
  for (int i = 1; i < 5; ++i) {
    tops += Matrix.GetObjectById(i)->Style->FrameTyp == ftTop;
    lefts += Matrix.GetObjectById(i)->Style->FrameTyp == ftLeft;
  }
  EXPECT_EQ(tops, 2);
  EXPECT_EQ(lefts, 2);

  TfrxIEMatrix filled;
  filled.ShowProgress = false;
  box.SetColor(0x0000FF00);
  box.Frame().Typ = ftLeft;
  filled.AddObject(box);
  filled.Prepare();
  ASSERT_EQ(filled.GetObjectsCount(), 1);
  EXPECT_EQ(filled.GetObjectById(0)->Name, "Rect");
  EXPECT_EQ(filled.GetObjectById(0)->Style->Color, 0x0000FF00);
  EXPECT_EQ(filled.GetObjectById(0)->Style->FrameTyp, ftLeft | ftRight | ftTop | ftBottom);
}

TEST_F(IEMatrixTest, PicturesAreRenderedAndTextIsWrappedWhenAsked) {
  TfrxShapeView ellipse;
  ellipse.SetName("Circle");
  ellipse.Shape = TfrxShapeKind::skEllipse;
  ellipse.SetBounds(0, 0, 30, 20);
  ellipse.SetColor(0x000000FF);
  Matrix.AddObject(ellipse);
  Matrix.WrapText = true;
  Add(Memo("uno dos tres cuatro cinco seis siete", 40, 0, 60, 100));
  Matrix.Prepare();
  const TfrxIEMObject* picture = Matrix.GetObjectById(0);
  EXPECT_FALSE(picture->IsText);
  EXPECT_EQ(picture->Image.size(), QSize(31, 21));
  EXPECT_EQ(QColor(picture->Image.pixel(15, 10)), QColor(Qt::red));
  const TfrxIEMObject* text = Matrix.GetObjectById(1);
  EXPECT_GT(text->Memo.size(), 2) << text->Memo.join('|').toStdString();
  EXPECT_EQ(text->Memo.join(' ').simplified(), "uno dos tres cuatro cinco seis siete");

  TfrxIEMatrix noImages;
  noImages.ShowProgress = false;
  noImages.Images = false;
  noImages.AddObject(ellipse);
  noImages.Prepare();
  EXPECT_EQ(noImages.GetObjectsCount(), 0);
}

TEST_F(IEMatrixTest, PicturesOfNoSizeAreEmptyAndHugeOnesFailByName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TfrxShapeView ellipse;
  ellipse.SetName("Circle");
  ellipse.Shape = TfrxShapeKind::skEllipse;
  ellipse.SetBounds(nan, nan, nan, nan);
  Matrix.AddObject(ellipse);
  Matrix.Prepare();
  ASSERT_EQ(Matrix.GetObjectsCount(), 1);
  EXPECT_EQ(Matrix.GetObjectById(0)->Image.size(), QSize(2, 2));

  ellipse.SetBounds(0, 0, 1e300, 1e300);
  TfrxIEMatrix huge;
  huge.ShowProgress = false;
  try {
    huge.AddObject(ellipse);
    ADD_FAILURE() << "a picture of 1e300 pixels was made";
  } catch (const Exception& E) {
    EXPECT_TRUE(E.Message().startsWith("The object Circle is too large to export as a picture"))
        << E.Message().toStdString();
  }
}

TEST_F(IEMatrixTest, ShadowAddsTwoStripsAndTheBackgroundNeedsLeave) {
  auto shadowed = Memo("Sombra", 0, 0, 100, 40);
  shadowed->Frame().DropShadow = true;
  shadowed->Frame().ShadowWidth = 4;
  shadowed->Frame().ShadowColor = 0x00808080;
  TfrxMemoView* kept = shadowed.get();
  Add(std::move(shadowed));
  EXPECT_EQ(kept->Width(), 100) << "the object is given back its size";
  EXPECT_TRUE(kept->Frame().DropShadow);
  TfrxPictureView background;
  background.SetName("_pagebackground");
  background.SetBounds(0, 0, 100, 100);
  Matrix.AddObject(background);
  Matrix.Prepare();
  // The bottom strip covers the right strip's last pixels: a fragment.
  ASSERT_EQ(Matrix.GetObjectsCount(), 4);
  EXPECT_EQ(Matrix.GetObjectById(3)->Parent, Matrix.GetObjectById(1));
  EXPECT_EQ(Matrix.GetObjectById(0)->Width, 96);
  EXPECT_EQ(Matrix.GetObjectById(1)->Name, "Shadow");
  EXPECT_EQ(Matrix.GetObjectById(1)->Left, 96);
  EXPECT_EQ(Matrix.GetObjectById(1)->Style->Color, 0x00808080);
  EXPECT_EQ(Matrix.GetObjectById(2)->Top, 36);
}

TEST_F(IEMatrixTest, AnAdmittedPageBackgroundIsACellAndAPictureOnlyWhenAsked) {
  const struct {
    bool Background, BackgroundImage, Images;
    const char* Expected;  // "none", "cell" or "picture"
  } cases[] = {
      {false, false, true, "none"},
      {true, false, true, "cell"},
      {true, true, true, "picture"},
      {true, true, false, "cell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Background << c.BackgroundImage << c.Images);
    TfrxIEMatrix matrix;
    matrix.ShowProgress = false;
    matrix.Background = c.Background;
    matrix.BackgroundImage = c.BackgroundImage;
    matrix.Images = c.Images;
    TfrxPictureView background;
    background.SetName("_pagebackground");
    background.SetBounds(38, 38, 718, 1046);
    background.SetColor(0x00CCFFFF);
    matrix.AddObject(background);
    auto text = Memo("Text", 58, 58, 100, 20);
    matrix.AddObject(*text);
    matrix.Prepare();
    const std::string expected = c.Expected;
    if (expected == "none") {
      EXPECT_EQ(matrix.Width(), 2);
      EXPECT_EQ(TextAt(matrix, 0, 0), "Text");
      continue;
    }
    // Its corner and far edges are boundaries: the text is one column and
    // one row in, and a column and a row follow it.
    EXPECT_EQ(matrix.Width(), 4);
    EXPECT_EQ(matrix.Height(), 4);
    EXPECT_EQ(matrix.GetCellXPos(0), 38);
    EXPECT_EQ(matrix.GetCellYPos(3), 38 + 1046);
    EXPECT_EQ(TextAt(matrix, 1, 1), "Text");
    const TfrxIEMObject* corner = matrix.GetObject(0, 0);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->Name, "_pagebackground");
    EXPECT_EQ(corner->Style->Color, 0x00CCFFFF);
    EXPECT_EQ(corner->IsText, expected == "cell");
    EXPECT_EQ(corner->Image.isNull(), expected == "cell");
  }
}

TEST_F(IEMatrixTest, LayoutsTooLargeForAGridFailWithAMessage) {
  // 20,000 objects on a diagonal: 40,000 boundaries each way.
  for (int i = 0; i < 20000; ++i) {
    TfrxMemoView memo;
    memo.SetBounds(i * 3, i * 3, 1, 1);
    Matrix.AddObject(memo);
  }
  try {
    Matrix.Prepare();
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_TRUE(E.Message().startsWith("The layout is too large for a table: 40000 columns"))
        << E.Message().toStdString();
  }
}

TEST_F(IEMatrixTest, HugeObjectsAreRefusedBeforeTheirGapsAreCut) {
  // One text of a hundred thousand million pixels: cut into rows (or
  // columns) of the limit it would need hundreds of millions of them.
  const struct {
    const char* Name;
    double Width, Height, MaxCellWidth, MaxCellHeight;
  } cases[] = {
      {"tall", 100, 99999999999, 0, 562.784},
      {"wide", 99999999999, 20, 537.835, 0},
      {"tall and wide", 99999999999, 99999999999, 562.784, 562.784},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxIEMatrix matrix;
    matrix.ShowProgress = false;
    matrix.MaxCellWidth = c.MaxCellWidth;
    matrix.MaxCellHeight = c.MaxCellHeight;
    auto title = Memo("Title", 10, 10, 200, 20);
    auto huge = Memo("Huge", 10, 40, c.Width, c.Height);
    matrix.AddObject(*title);
    matrix.AddObject(*huge);
    try {
      matrix.Prepare();
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().startsWith("The layout is too large for a table: ")) << E.Message().toStdString();
    }
    EXPECT_EQ(matrix.Height(), 0) << "no grid was built";
  }
}

TEST_F(IEMatrixTest, EmptyRowsOfAFarGapGoInOnePass) {
  // A gap of a thousand million pixels cut into 1.8 million empty rows,
  // all removed: row by row that took hours.
  Matrix.MaxCellHeight = 562.784;
  Matrix.EmptyLines = false;
  Add(Memo("Top", 0, 0, 50, 20));
  Add(Memo("Bottom", 0, 1e9, 50, 20));
  Matrix.Prepare();
  ASSERT_EQ(Matrix.Height(), 3);
  EXPECT_EQ(Matrix.GetCellYPos(0), 0);
  EXPECT_NEAR(Matrix.GetCellYPos(1), 20, 1e-3);
  EXPECT_NEAR(Matrix.GetCellYPos(2), 40, 1e-3);
  EXPECT_EQ(Grid(Matrix), (QStringList{"Top -", "Bottom -", "- -"}));
}

TEST_F(IEMatrixTest, RichTextIsAPictureItsDocumentOrItsPlainText) {
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Hola {\\b mundo}\\par}";
  struct TCase {
    const char* Name;
    bool RichText, PlainRich;
    bool IsText, IsRichText;
    QString Memo;
  };
  const std::vector<TCase> cases{
      {"a picture by default", false, true, false, false, ""},
      {"its document", true, false, true, true, QString::fromLatin1(rtf)},
      {"its plain text", true, true, true, false, "Hola mundo"},
  };
  for (const TCase& c : cases) {
    // In a page header: the object is marked whichever way it is added.
    TfrxPageHeader band;
    band.SetName("PageHeader1");
    band.SetBounds(0, 0, 300, 60);
    auto* rich = static_cast<TfrxRichView*>(band.Add(std::make_unique<TfrxRichView>()));
    rich->SetName("Rich1");
    rich->SetBounds(10, 10, 200, 40);
    rich->SetRichText(rtf);
    TfrxIEMatrix matrix;
    matrix.ShowProgress = false;
    matrix.RichText = c.RichText;
    matrix.PlainRich = c.PlainRich;
    matrix.SetPageHeader(&band);
    matrix.AddObject(*rich);
    matrix.Prepare();
    ASSERT_EQ(matrix.GetObjectsCount(), 1) << c.Name;
    const TfrxIEMObject& obj = *matrix.GetObjectById(0);
    EXPECT_EQ(obj.IsText, c.IsText) << c.Name;
    EXPECT_EQ(obj.IsRichText, c.IsRichText) << c.Name;
    EXPECT_EQ(obj.Memo.join("\r\n").trimmed(), c.Memo) << c.Name;
    EXPECT_EQ(obj.Name, "Rich1") << c.Name;
    EXPECT_EQ(obj.Left, 10) << c.Name;
    EXPECT_EQ(obj.Top, 10) << c.Name;
    EXPECT_TRUE(obj.Header) << c.Name;
    EXPECT_FALSE(rich->PlainText) << c.Name << ": the view gives its document again";
  }
}

}  // namespace
