// A streamed matrix must read exactly as the whole matrix: the same grid,
// ids, fragments, positions and styles in the same order.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <functional>
#include <limits>

#include "export/layout/ie_matrix.h"
#include "objects/class_registration.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/shape_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/exception.h"

namespace {

using TFill = std::function<void(TfrxIEMatrix&)>;

constexpr int kAllSides = ftLeft | ftRight | ftTop | ftBottom;

// Objects outlive the matrix: a fixture keeps what it adds.
class TObjects {
 public:
  TfrxMemoView& Memo(const QString& Text, double Left, double Top, double Width, double Height) {
    auto memo = std::make_unique<TfrxMemoView>();
    memo->SetName(Text.isEmpty() ? QStringLiteral("Fill") : Text);
    memo->SetText(Text);
    memo->SetBounds(Left, Top, Width, Height);
    TfrxMemoView& kept = *memo;
    FKept.push_back(std::move(memo));
    return kept;
  }
  template <class T>
  T& Add(std::unique_ptr<T> View) {
    T& kept = *View;
    FKept.push_back(std::move(View));
    return kept;
  }

 private:
  std::vector<std::unique_ptr<TfrxView>> FKept;
};

void NextPage(TfrxIEMatrix& M, int Index) {
  M.AddPage(TPrinterOrientation::poPortrait, 210, 297, 10, 10, 10, 10, false, Index);
}

QString StyleText(const TfrxIEMStyle* S) {
  if (!S) return QStringLiteral("none");
  return QStringLiteral("%1/%2/%3/%4 frame %5/%6/%7 fill %8 brush %9")
      .arg(S->Font.Name)
      .arg(S->Font.Size())
      .arg(S->Font.Color)
      .arg(S->Font.Style)
      .arg(S->FrameTyp)
      .arg(S->FrameWidth)
      .arg(S->FrameColor)
      .arg(S->Color)
      .arg(int(S->BrushStyle));
}

// Everything a writer can read of a prepared matrix, as lines.
QStringList Reading(TfrxIEMatrix& M) {
  QStringList out;
  out << QStringLiteral("size %1 x %2, %3 objects, %4 styles")
             .arg(M.Width())
             .arg(M.Height())
             .arg(M.GetObjectsCount())
             .arg(M.GetStylesCount());
  QStringList xs, ys;
  for (int x = 0; x < M.Width(); ++x) xs << QString::number(M.GetXPosById(x));
  for (int y = 0; y < M.Height(); ++y) ys << QString::number(M.GetYPosById(y));
  out << "x " + xs.join(' ') << "y " + ys.join(' ');
  for (int s = 0; s < M.GetStylesCount(); ++s) out << QStringLiteral("s%1 ").arg(s) + StyleText(M.GetStyleById(s));
  // Rows first, as writers read them, then every id in order.
  for (int y = 0; y < M.Height(); ++y) {
    QStringList cells;
    for (int x = 0; x < M.Width(); ++x) cells << QString::number(M.GetCell(x, y));
    out << cells.join(' ');
  }
  for (int i = 0; i < M.GetObjectsCount(); ++i) {
    const TfrxIEMObject* o = M.GetObjectById(i);
    if (!o) {
      out << QStringLiteral("#%1 missing").arg(i);
      continue;
    }
    int x = -1, y = -1, dx = -1, dy = -1;
    M.GetObjectPos(i, x, y, dx, dy);
    const QByteArray image =
        o->Image.isNull() ? QByteArray()
                          : QCryptographicHash::hash(
                                QByteArray(reinterpret_cast<const char*>(o->Image.constBits()), o->Image.sizeInBytes()),
                                QCryptographicHash::Md5)
                                .toHex();
    out << QStringLiteral("#%1 %2 [%3] s%4 at %5,%6 %7x%8 cells %9,%10 %11x%12 text %13 image %14 %15 %16x%17")
               .arg(i)
               .arg(o->Name, o->Memo.join('|'))
               .arg(o->StyleIndex)
               .arg(o->Left)
               .arg(o->Top)
               .arg(o->Width)
               .arg(o->Height)
               .arg(x)
               .arg(y)
               .arg(dx)
               .arg(dy)
               .arg(o->IsText)
               .arg(QString::fromLatin1(image))
               .arg(int(o->Image.format()))
               .arg(o->Image.width())
               .arg(o->Image.height());
  }
  return out;
}

QStringList Prepared(const TfrxIEMatrixSettings& Settings, bool Stream, const TFill& Fill) {
  TfrxIEMatrix m(Settings);
  m.ShowProgress = false;
  m.Stream = Stream;
  Fill(m);
  m.Prepare();
  return Reading(m);
}

// Page 1: a framed object cut by a later one (its top keeps three sides).
// Page 2: two transparent objects over fills, each taking a new style, the
// second the same three-sided red one: the whole matrix numbers the grid's
// fills before any fragment.
void StylesAskedAcrossPages(TfrxIEMatrix& M) {
  static TObjects objects;
  TfrxMemoView& framed = objects.Memo("Framed", 0, 0, 100, 60);
  framed.Frame().Typ = kAllSides;
  framed.SetColor(0x000000FF);
  M.AddObject(framed);
  M.AddObject(objects.Memo("Over", 0, 30, 100, 30));
  NextPage(M, 0);
  TfrxMemoView& blue = objects.Memo("", 0, 0, 100, 20);
  blue.SetColor(0x00FF0000);
  M.AddObject(blue);
  TfrxMemoView& onBlue = objects.Memo("On blue", 0, 0, 100, 20);
  onBlue.SetColor(clNone);
  onBlue.Font().SetSize(12);
  M.AddObject(onBlue);
  TfrxMemoView& red = objects.Memo("", 0, 20, 100, 20);
  red.SetColor(0x000000FF);
  M.AddObject(red);
  TfrxMemoView& onRed = objects.Memo("On red", 0, 20, 100, 20);
  onRed.SetColor(clNone);
  onRed.Frame().Typ = ftLeft | ftRight | ftTop;
  M.AddObject(onRed);
  NextPage(M, 1);
}

// Pages of rows with gaps, the last page's line reaching up into the page
// above, and a picture on each page.
void RowsLinesAndPictures(TfrxIEMatrix& M) {
  static TObjects objects;
  for (int page = 0; page < 4; ++page) {
    for (int row = 0; row < 5; ++row) {
      TfrxMemoView& cell =
          objects.Memo(QStringLiteral("p%1r%2").arg(page).arg(row), 20 + row % 2 * 7, 30 + row * 25, 120, 20);
      cell.Frame().Typ = row % 2 ? ftBottom : kAllSides;
      M.AddObject(cell);
    }
    auto picture = std::make_unique<TfrxShapeView>();
    picture->SetName(QStringLiteral("Circle%1").arg(page));
    picture->Shape = TfrxShapeKind::skEllipse;
    picture->SetBounds(150, 40 + page * 3, 30, 20 + page);
    picture->SetColor(0x0000FF00 + page);
    M.AddObject(objects.Add(std::move(picture)));
    if (page == 3) {
      // Drawn upwards from the page's top: its rows belong to page 3.
      auto line = std::make_unique<TfrxLineView>();
      line->SetName("Up");
      line->SetBounds(60, 10, 0, -60);
      M.AddObject(objects.Add(std::move(line)));
    }
    NextPage(M, page);
  }
}

// Framed rows touching across the page boundary: the lower object's top
// border is the upper one's bottom border.
void BordersMeetAcrossPages(TfrxIEMatrix& M) {
  static TObjects objects;
  for (int page = 0; page < 3; ++page) {
    TfrxMemoView& top = objects.Memo(QStringLiteral("top%1").arg(page), 0, 0, 80, 20);
    top.Frame().Typ = kAllSides;
    M.AddObject(top);
    TfrxMemoView& bottom = objects.Memo(QStringLiteral("bottom%1").arg(page), 0, 20, 80, 20);
    bottom.Frame().Typ = kAllSides;
    M.AddObject(bottom);
    NextPage(M, page);
  }
}

// The page background admitted on every page, behind its texts.
void Backgrounds(TfrxIEMatrix& M) {
  static TObjects objects;
  for (int page = 0; page < 3; ++page) {
    auto background = std::make_unique<TfrxPictureView>();
    background->SetName(kPageBackgroundName);
    background->SetBounds(0, 0, 200, 120);
    background->SetColor(0x00EEEEEE);
    M.AddObject(objects.Add(std::move(background)));
    M.AddObject(objects.Memo(QStringLiteral("text%1").arg(page), 30, 30, 100, 20));
    NextPage(M, page);
  }
}

// An object of no number for its height: the pages cannot be told apart.
void DamagedHeight(TfrxIEMatrix& M) {
  static TObjects objects;
  M.AddObject(objects.Memo("a", 0, 0, 50, 20));
  NextPage(M, 0);
  M.AddObject(objects.Memo("b", 0, 0, 50, std::numeric_limits<double>::quiet_NaN()));
  M.AddObject(objects.Memo("c", 0, 30, 50, 20));
  NextPage(M, 1);
}

TEST(IEMatrixStreamTest, StreamedGridReadsAsTheWholeMatrix) {
  EnsureFontDatabase();
  frxRegisterClasses();
  TfrxIEMatrixSettings plain;
  TfrxIEMatrixSettings noEmptyRows;
  noEmptyRows.EmptyLines = false;
  noEmptyRows.MaxCellHeight = 12;
  TfrxIEMatrixSettings frames;
  frames.FramesOptimization = true;
  frames.Inaccuracy = 0.5;
  TfrxIEMatrixSettings background;
  background.Background = true;
  background.EmptyLines = false;
  TfrxIEMatrixSettings loose;
  loose.Inaccuracy = 10;
  loose.PageTop = 10;
  const struct {
    const char* Name;
    TfrxIEMatrixSettings Settings;
    TFill Fill;
  } cases[] = {
      {"styles asked across pages", plain, StylesAskedAcrossPages},
      {"styles asked across pages, shared borders", frames, StylesAskedAcrossPages},
      {"rows, lines and pictures", plain, RowsLinesAndPictures},
      {"rows without empty rows, tall gaps cut", noEmptyRows, RowsLinesAndPictures},
      {"rows merged loosely from the page top", loose, RowsLinesAndPictures},
      {"rows with shared borders", frames, RowsLinesAndPictures},
      {"borders meeting across pages", frames, BordersMeetAcrossPages},
      {"page backgrounds", background, Backgrounds},
      {"damaged height", plain, DamagedHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList whole = Prepared(c.Settings, false, c.Fill);
    const QStringList streamed = Prepared(c.Settings, true, c.Fill);
    EXPECT_EQ(streamed.join('\n').toStdString(), whole.join('\n').toStdString());
  }
}

TEST(IEMatrixStreamTest, BordersAcrossPagesAreDroppedInTheStreamedGrid) {
  // Guards the fixture above: the lower object really loses its top border
  // to the page above, so the comparison covers the band boundary.
  EnsureFontDatabase();
  frxRegisterClasses();
  TfrxIEMatrixSettings frames;
  frames.FramesOptimization = true;
  TfrxIEMatrix m(frames);
  m.ShowProgress = false;
  m.Stream = true;
  BordersMeetAcrossPages(m);
  m.Prepare();
  int top1 = -1;
  for (int y = 0; y < m.Height() && top1 < 0; ++y)
    if (const TfrxIEMObject* o = m.GetObject(0, y); o && o->Name == "top1") top1 = y;
  ASSERT_GT(top1, 0);
  EXPECT_EQ(m.GetObject(0, top1 - 1)->Name, "bottom0");
  EXPECT_EQ(m.GetStyle(0, top1)->FrameTyp, ftLeft | ftRight | ftBottom);
}

}  // namespace
