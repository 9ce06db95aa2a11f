// The rich-text view: its document read from RTF, laid out and drawn.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "objects/rich_text_layout.h"
#include "objects/rich_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/font.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

std::vector<TTextRecord> TextsOf(const TRecordingCanvas& Canvas) {
  std::vector<TTextRecord> found;
  for (const TCanvasRecord& record : Canvas.Records())
    if (const auto* text = std::get_if<TTextRecord>(&record)) found.push_back(*text);
  return found;
}

// The hexadecimal digits of a PNG of one colour.
QByteArray PngHex(int Width, int Height, QColor Color) {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(Color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toHex();
}

class RichViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureFontDatabase(); }

  static std::unique_ptr<TfrxRichView> View(const QByteArray& Rtf, double Width = 200, double Height = 60) {
    auto view = std::make_unique<TfrxRichView>();
    view->SetBounds(0, 0, Width, Height);
    view->SetRichText(Rtf);
    return view;
  }

  // The view drawn on a white image of its size times Scale.
  static QImage Drawn(TfrxRichView& View, double Scale = 1) {
    QImage image(int(View.Width() * Scale) + 20, int(View.Height() * Scale) + 20, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    View.Draw(canvas, Scale, Scale, 10, 10);
    return image;
  }

  // The bounding box of the pixels for which Match holds.
  static QRect Ink(const QImage& Image, const std::function<bool(QRgb)>& Match) {
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (Match(Image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  }
  static bool Reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
  static bool Dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
};

TEST_F(RichViewTest, DocumentTextComesFromTheTree) {
  const struct {
    const char* Rtf;
    const char* Text;
  } cases[] = {
      {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\*\generator x;}{\info{\title t}}Hola {\b negrita}\par dos})",
       "Hola negrita\ndos"},
      // Characters of the code page, and a Unicode character with the one
      // that stands in for it dropped.
      {R"({\rtf1 caf\'e9 \u8364?\tab x\line y})", "caf\u00e9 \u20ac\tx\ny"},
      {R"({\rtf1\uc2 a\u233XYb})", "a\u00e9b"},
      // Table rows: cells side by side, a row a paragraph.
      {R"({\rtf1\trowd\cellx100\cellx200 a\cell b\cell\row c\cell d\cell\row})", "a\tb\nc\td"},
      // The text shows a non-breaking space as a blank.
      {R"({\rtf1 a\{b\}\\c\~d})", "a{b}\\c d"},
      // What cannot be read shows nothing.
      {R"({\rtf1 {} x})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rtf);
    EXPECT_EQ(TfrxRichTextLayout(c.Rtf, 200, 96).PlainText(), QString::fromUtf8(c.Text));
  }
}

TEST_F(RichViewTest, ComponentTextIsTheRtfOrInPlainModeTheText) {
  const QByteArray rtf = R"({\rtf1 uno\par dos})";
  const auto view = View(rtf);
  EXPECT_EQ(view->GetComponentText(), QString::fromLatin1(rtf));
  view->PlainText = true;
  EXPECT_EQ(view->GetComponentText(), "uno\r\ndos");
  view->PlainText = false;
  EXPECT_EQ(view->GetComponentText(), QString::fromLatin1(rtf));
}

TEST_F(RichViewTest, RunsKeepTheirFontStyleSizeAndColour) {
  const auto view = View(R"({\rtf1{\fonttbl{\f0 Liberation Serif;}{\f1 Liberation Mono;}})"
                         R"({\colortbl;\red255\green0\blue0;}\f0\fs24 a {\b\i\ul b} {\f1\fs48\cf1 c}})");
  TRecordingCanvas canvas;
  view->Draw(canvas, 1, 1, 0, 0);
  std::vector<TTextRecord> texts = TextsOf(canvas);
  std::erase_if(texts, [](const TTextRecord& t) { return t.Text.trimmed().isEmpty(); });
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text.trimmed(), "a");
  EXPECT_EQ(texts[0].Font.Name, "Liberation Serif");
  EXPECT_EQ(texts[0].Font.Height, -16);  // 12 points at 96 dpi
  EXPECT_EQ(texts[1].Font.Style, fsBold | fsItalic | fsUnderline);
  EXPECT_EQ(texts[2].Font.Name, "Liberation Mono");
  EXPECT_EQ(texts[2].Font.Height, -32);
  EXPECT_EQ(texts[2].Font.Color, clRed);
  // One line: the runs follow each other on it.
  EXPECT_LT(texts[0].Origin.x(), texts[1].Origin.x());
  EXPECT_LT(texts[1].Origin.x(), texts[2].Origin.x());
}

TEST_F(RichViewTest, RedTextStaysInsideTheViewAtEveryScale) {
  const auto view = View(
      R"({\rtf1{\colortbl;\red255\green0\blue0;}\pard\fs40\cf1 rojo rojo rojo rojo rojo rojo rojo rojo\par})", 120, 40);
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const QImage image = Drawn(*view, scale);
    const QRect red = Ink(image, Reddish);
    ASSERT_FALSE(red.isEmpty());
    // Inside the rectangle and its gaps (the view is at 10, 10).
    EXPECT_GE(red.left(), 10 + int(2 * scale));
    EXPECT_GE(red.top(), 10 + int(1 * scale));
    EXPECT_LE(red.right(), 10 + int(120 * scale));
    EXPECT_LE(red.bottom(), 10 + int(40 * scale));
  }
}

TEST_F(RichViewTest, ParagraphsAreAlignedAndWrappedAgainstTheReference) {
  // A centred word: as much room on its left as on its right.
  const auto centred = View(R"({\rtf1\qc\fs24 centro\par})", 200, 30);
  const QRect ink = Ink(Drawn(*centred), Dark);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.left() - 10, 10 + 200 - ink.right(), 4);

  // Long text wraps into lines below each other, and the lines are the
  // same for every scale (laid out at the reference resolution).
  const QByteArray longText = R"({\rtf1\fs24 uno dos tres cuatro cinco seis siete ocho nueve diez once doce\par})";
  const auto wrapped = View(longText, 100, 200);
  TRecordingCanvas one, two;
  wrapped->Draw(one, 1, 1, 0, 0);
  wrapped->Draw(two, 2, 2, 0, 0);
  const auto lines = [](const TRecordingCanvas& Canvas) {
    std::vector<QString> words;
    for (const TTextRecord& t : TextsOf(Canvas)) words.push_back(t.Text.trimmed());
    return words;
  };
  EXPECT_GT(TextsOf(one).size(), 2u);
  EXPECT_EQ(lines(one), lines(two));
  EXPECT_GT(TextsOf(one).back().Origin.y(), TextsOf(one).front().Origin.y());

  // Stretching asks for the height of the lines and the gaps: more lines,
  // more height.
  const double oneLine = View(R"({\rtf1\fs24 uno\par})", 100, 10)->CalcHeight();
  EXPECT_GT(oneLine, 2 + 12);
  EXPECT_LT(oneLine, 2 + 30);
  EXPECT_GT(wrapped->CalcHeight(), 3 * (oneLine - 2));
}

TEST_F(RichViewTest, PicturesAreDrawnAtTheirGoalSize) {
  // 600 by 300 twips: 40 by 20 pixels.
  const auto view =
      View("{\\rtf1{\\pict\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300 " + PngHex(4, 2, Qt::red) + "}}", 100, 40);
  const QRect red = Ink(Drawn(*view), Reddish);
  EXPECT_NEAR(red.width(), 40, 2);
  EXPECT_NEAR(red.height(), 20, 2);
  EXPECT_GE(red.left(), 12);
}

TEST_F(RichViewTest, UnreadableDocumentsDrawOnlyFillAndFrame) {
  for (const QByteArray& rtf : {QByteArray(R"({\rtf1 {} texto})"), QByteArray("x"), QByteArray(),
                                QByteArray(R"({\rtf1{\colortbl;\red1\green2;} texto})")}) {
    SCOPED_TRACE(rtf.toStdString());
    const auto view = View(rtf);
    view->SetColor(clRed);
    const QImage image = Drawn(*view);
    EXPECT_TRUE(Ink(image, Dark).isEmpty());
    EXPECT_EQ(Ink(image, Reddish), QRect(10, 10, 200, 60));
  }
}

}  // namespace
