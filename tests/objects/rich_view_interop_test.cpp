// An RTF document written by LibreOffice, read by our tree and drawn by the
// rich-text view.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "libreoffice.h"
#include "objects/rich_text_layout.h"
#include "objects/rich_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/font.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"

namespace {

// The test calls ConvertWithLibreOffice, so it needs LibreOffice to run; a small RTF is written,
// rewritten by the converter, read into the view, and then checked three ways: its plain text, the
// font recorded for each styled run, and where its red pixels land when painted.
TEST(RichViewInterop, LibreOfficeRtfIsDrawnWithItsLooks) {
  EnsureFontDatabase();
  QTemporaryDir dir;
  // Our small document; LibreOffice reads it and writes its own RTF, with
  // its style sheet, information group and paragraph properties.
  {
    QFile source(dir.filePath("fuente.rtf"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The \'e1 escape is a code-page character, which the plain-text check expects back as "á" in
    // "párrafo".
    source.write(R"({\rtf1\ansi{\fonttbl{\f0 Liberation Sans;}}{\colortbl;\red255\green0\blue0;})"
                 R"(\pard\f0\fs28 {\b negrita} {\i cursiva} {\cf1 rojo}\par segundo p\'e1rrafo\par})");
  }
  const QByteArray rtf = ConvertWithLibreOffice(dir.path(), dir.filePath("fuente.rtf"), "rtf:Rich Text Format", ".rtf");
  // The source has no style sheet, so finding \stylesheet shows the bytes being read are the
  // converter's output and not the file written above.
  ASSERT_TRUE(rtf.contains("\\stylesheet")) << "not LibreOffice's own RTF";

  TfrxRichView view;
  view.SetBounds(0, 0, 300, 80);
  view.SetRichText(rtf);
  // With PlainText set, GetComponentText gives the document's text with paragraphs joined by CR LF
  // instead of the RTF; it is cleared again so Draw shows the formatted document.
  view.PlainText = true;
  EXPECT_EQ(view.GetComponentText().trimmed(), QString::fromUtf8("negrita cursiva rojo\r\nsegundo párrafo"));
  view.PlainText = false;

  TRecordingCanvas recording;
  view.Draw(recording, 1, 1, 0, 0);
  // Each count must end at exactly 1: a run drawn twice, or drawn without its bold, italic or red
  // colour, fails the checks below.
  int bold = 0, italic = 0, red = 0;
  for (const TCanvasRecord& record : recording.Records()) {
    const auto* text = std::get_if<TTextRecord>(&record);
    if (!text) continue;
    if (text->Text.contains("negrita")) bold += (text->Font.Style & fsBold) != 0;
    if (text->Text.contains("cursiva")) italic += (text->Font.Style & fsItalic) != 0;
    if (text->Text.contains("rojo")) red += text->Font.Color == clRed;
  }
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(italic, 1);
  EXPECT_EQ(red, 1);

  // Red pixels, all inside the view's rectangle (placed at 10, 10).
  QImage image(340, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    // The offset of 10, 10 places the 300 x 80 view at (10, 10)-(310, 90) inside the 340 x 120
    // image, so any red found outside that rectangle has left the view's bounds.
    view.Draw(canvas, 1, 1, 10, 10);
  }
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) box |= QRect(x, y, 1, 1);
    }
  ASSERT_FALSE(box.isEmpty());
  EXPECT_TRUE(QRect(10, 10, 300, 80).contains(box))
      << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
}

}  // namespace
