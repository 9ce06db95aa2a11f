#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include "export/formats/pdf/pdf_fonts.h"
#include "export/formats/pdf/pdf_format.h"
#include "export/formats/pdf/pdf_object_writer.h"
#include "export/formats/pdf/pdf_page_writer.h"
#include "objects/barcode_view.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/picture_view.h"
#include "objects/shape_view.h"
#include "platform/canvas_test_fonts.h"

namespace {

// A page of 600 x 750 points without margin corrections: X(x) = 0.75 x and
// Y(y) = 750 - 0.75 y.
class PdfPage : public ::testing::Test {
 protected:
  PdfPage() {
    EnsureFontDatabase();
    FBuffer.open(QIODevice::WriteOnly);
    FWriter.StartPage(600, 750, 0, 0);
  }
  QByteArray Content(TfrxView& Obj) {
    FWriter.ExportObject(Obj);
    return FWriter.TakeContent();
  }

  QBuffer FBuffer;
  TfrxPDFObjectWriter FFile{FBuffer};
  TfrxPDFFonts FFonts;
  TfrxPDFPageWriter FWriter{FFile, FFonts};
};

TEST_F(PdfPage, ColoursAndDashPatterns) {
  const struct {
    TColor Color;
    const char* Text;
  } colours[] = {{clBlack, "0 0 0"},        {clWhite, "1 1 1"},           {clNone, "1 1 1"},
                 {clRed, "1.00 0.00 0.00"}, {0x804020, "0.13 0.25 0.50"}, {0x804020, "0.13 0.25 0.50"}};
  for (const auto& c : colours) EXPECT_EQ(FWriter.PdfColor(c.Color), QByteArray(c.Text)) << c.Color;

  const struct {
    TfrxFrameStyle Style;
    double Width;
    const char* Text;
  } dashes[] = {{TfrxFrameStyle::fsSolid, 1, "[] 0 d"},
                {TfrxFrameStyle::fsDash, 1, "[6.00 ] 0 d"},
                {TfrxFrameStyle::fsDot, 0.5, "[1.00 3.00 ] 0 d"},
                {TfrxFrameStyle::fsDashDot, 1, "[6.00 6.00 2.00 6.00 ] 0 d"},
                {TfrxFrameStyle::fsDashDotDot, 1, "[6.00 6.00 2.00 6.00 2.00 6.00 ] 0 d"},
                {TfrxFrameStyle::fsDouble, 2, "[] 0 d"}};
  for (const auto& d : dashes) EXPECT_EQ(TfrxPDFPageWriter::DashPattern(d.Style, d.Width), QByteArray(d.Text));
}

TEST_F(PdfPage, EmptyTextObjectWritesClipFillAndFrameOnly) {
  TfrxMemoView memo;
  memo.SetBounds(10, 20, 100, 50);
  memo.SetColor(clRed);
  memo.Frame().Typ = ftLeft | ftTop;
  const QByteArray content = Content(memo);
  EXPECT_EQ(content,
            "q\r\n6.75 696.75 76.50 39.00 re\r\nW\r\nn\r\n"
            "1.00 0.00 0.00 rg\r\n7.50 697.50 75.00 37.50 re\r\nf\r\n"
            "0 0 0 RG\r\n"
            "[] 0 d\r\n0.75 w\r\n7.50 735.00 m\r\n82.50 735.00 l\r\nS\r\n"
            "[] 0 d\r\n0.75 w\r\n7.50 735.00 m\r\n7.50 697.50 l\r\nS\r\n"
            "Q\r\n");
}

// Text with markup is a picture of the object unless markup export is off.
TEST_F(PdfPage, MarkupTextBecomesAPictureOnlyWhenMarkupIsExported) {
  for (bool htmlTags : {true, false}) {
    TfrxMemoView memo;
    memo.SetBounds(0, 0, 120, 20);
    memo.AllowHTMLTags = true;
    memo.SetText("<b>Hola</b> mundo");
    FWriter.Settings.HTMLTags = htmlTags;
    const QByteArray content = Content(memo);
    EXPECT_EQ(content.contains(" Do\r\n"), htmlTags) << htmlTags;
    EXPECT_EQ(content.contains("\r\nBT\r\n"), !htmlTags) << htmlTags;
  }
  EXPECT_EQ(FFonts.Count(), 1);
}

TEST_F(PdfPage, TextIsWrittenInADocumentFont) {
  TfrxMemoView memo;
  memo.SetBounds(0, 0, 200, 40);
  memo.Font().SetSize(12);
  memo.Font().Style = fsUnderline;
  memo.SetText("Hola");
  // Without embedding: the characters' codes in the Windows encoding.
  const QByteArray content = Content(memo);
  EXPECT_TRUE(content.contains("/F0 12 Tf\r\n0 0 0 rg\r\nBT\r\n")) << content.constData();
  EXPECT_TRUE(content.contains("<486F6C61> Tj\r\nET\r\n0 0 0 RG\r\n0.96 w\r\n")) << content.constData();

  // Embedded: the glyph indices of the face.
  TfrxPDFFonts fonts(true);
  TfrxPDFPageWriter writer(FFile, fonts);
  writer.StartPage(600, 750, 0, 0);
  writer.ExportObject(memo);
  const QByteArray embedded = writer.TakeContent();
  const QByteArray glyphs = PdfHexUnits(fonts.Font(0).RemapString("Hola", false));
  EXPECT_TRUE(embedded.contains("/F0 12 Tf\r\n0 0 0 rg\r\nBT\r\n")) << embedded.constData();
  EXPECT_TRUE(embedded.contains("<" + glyphs + "> Tj\r\nET\r\n")) << embedded.constData();
}

// A character beyond the Windows encoding switches to the face's next font
// and back, within the line.
TEST_F(PdfPage, CharactersBeyondTheEncodingSwitchFontsWithinALine) {
  TfrxMemoView memo;
  memo.SetBounds(0, 0, 200, 40);
  memo.SetText(QString::fromUtf8("a\u2192b\r\n\u00BA"));
  const QByteArray content = Content(memo);
  EXPECT_TRUE(content.contains(" Td\r\n<61> Tj\r\n/F0.1 10 Tf\r\n<01> Tj\r\n/F0 10 Tf\r\n<62> Tj\r\nET\r\n"))
      << content.constData();
  // The second line starts in the font the first one ended with.
  EXPECT_TRUE(content.contains(" Td\r\n<BA> Tj\r\nET\r\n")) << content.constData();
}

TEST_F(PdfPage, RoundedCornersAndVerticalArrows) {
  TfrxShapeView shape;
  shape.SetBounds(0, 0, 100, 100);
  shape.Shape = TfrxShapeKind::skRoundRectangle;
  const QByteArray rounded = Content(shape);
  EXPECT_TRUE(rounded.contains("\r\n5.61 675.00 m\r\n69.39 675.00 l\r\n72.20 675.00 75.00 677.80 75.00 680.61 c"))
      << rounded.constData();

  TfrxLineView line;
  line.SetBounds(100, 100, 0, 100);
  line.ArrowStart = true;
  line.ArrowSolid = true;
  EXPECT_TRUE(Content(line).endsWith(
      "S\r\n[] 0 d\r\n71.25 660.00 m\r\n75.00 675.00 l\r\n78.75 660.00 l\r\n1 j\r\n0 0 0 rg\r\nb\r\n"));
}

// A picture is an image object of the file, written once however often
// pages show it; the page names it among its resources.
TEST_F(PdfPage, PicturesOfPageBackgroundAndBarcodes) {
  TfrxPictureView background;
  background.SetName("_pagebackground");
  background.SetBounds(0, 0, 50, 40);
  EXPECT_TRUE(Content(background).isEmpty());
  FWriter.Settings.Background = true;
  const QByteArray picture = Content(background);
  EXPECT_EQ(picture, "q\r\n37.50 0 0 30.00 0.00 720.00 cm\r\n/Im1 Do\r\nQ\r\n");
  const QByteArray file = FBuffer.data();
  EXPECT_TRUE(
      file.startsWith("1 0 obj\r\n<< /Type /XObject /Subtype /Image /Width 51 /Height 41 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Interpolate true /Filter /DCTDecode /Length "))
      << file.left(200).constData();
  EXPECT_TRUE(file.contains(">>\r\nstream\r\n\xFF\xD8"));
  EXPECT_TRUE(file.endsWith("\xFF\xD9\r\nendstream\r\nendobj\r\n"));
  EXPECT_EQ(Content(background), picture);
  EXPECT_EQ(FBuffer.data(), file);
  EXPECT_EQ(FWriter.TakeImages(), "/Im1 1 0 R\r\n");

  FWriter.Settings.PrintOptimized = true;
  EXPECT_EQ(Content(background), "q\r\n37.50 0 0 30.00 0.00 720.00 cm\r\n/Im2 Do\r\nQ\r\n");
  EXPECT_TRUE(FBuffer.data().contains("/Width 153 /Height 123 "));
  FWriter.Settings.PrintOptimized = false;

  // A barcode is drawn at twice the scale into a picture of its real
  // bounds (the symbol with its text), not of the view's rectangle.
  TfrxBarCodeView barcode;
  barcode.SetBounds(0, 0, 100, 30);
  const TfrxRect real = barcode.GetRealBounds();
  ASSERT_NE(real.Right - real.Left, 100);
  Content(barcode);
  const QByteArray size = "/Width " + QByteArray::number(2 + PdfRoundEven(2 * (real.Right - real.Left))) + " /Height " +
                          QByteArray::number(2 + PdfRoundEven(2 * (real.Bottom - real.Top))) + " ";
  EXPECT_TRUE(FBuffer.data().contains(size)) << size.constData();
  EXPECT_EQ(FWriter.TakeImages(), "/Im2 2 0 R\r\n/Im3 3 0 R\r\n");
}

// An EAN-13 object wider than its symbol (95 pixels, its first digit 8
// pixels to the left of the bars): the picture starts at that digit, where
// the symbol stands after the alignment moved it.
TEST_F(PdfPage, BarcodePictureCoversTheSymbolWhereItsAlignmentPutsIt) {
  const struct {
    TfrxHAlign Align;
    const char* Matrix;
  } cases[] = {{TfrxHAlign::haLeft, "77.25 0 0 30.00 1.50 705.00 cm"},
               {TfrxHAlign::haCenter, "77.25 0 0 30.00 40.88 705.00 cm"},
               {TfrxHAlign::haRight, "77.25 0 0 30.00 80.25 705.00 cm"}};
  for (const auto& c : cases) {
    TfrxBarCodeView barcode;
    barcode.BarType = TfrxBarcodeType::bcCodeEAN13;
    barcode.CalcCheckSum = true;
    barcode.Text = "590123412345";
    barcode.HAlign = c.Align;
    barcode.SetBounds(10, 20, 200, 40);
    EXPECT_TRUE(Content(barcode).contains(c.Matrix)) << c.Matrix;
  }
}

// As vectors a barcode is filled rectangles and text, no picture; a drawing
// that has no vector form here (a hatched fill) stays a picture.
TEST_F(PdfPage, BarcodesAsVectorsAreBarsAndText) {
  FWriter.Settings.BarcodesAsVectors = true;
  TfrxBarCodeView barcode;
  barcode.BarType = TfrxBarcodeType::bcCodeEAN13;
  barcode.CalcCheckSum = true;
  barcode.Text = "590123412345";
  barcode.SetBounds(10, 20, 100, 40);
  const QByteArray vectors = Content(barcode);
  EXPECT_FALSE(vectors.contains(" Do"));
  EXPECT_TRUE(FBuffer.data().isEmpty());
  // The first guard bar, one module (0.75 point) wide, on the bars' left edge.
  const QRegularExpression guard(QStringLiteral("0 0 0 rg\r\n7\\.50 [0-9.]+ 0\\.75 [0-9.]+ re\r\n"));
  EXPECT_TRUE(QString::fromLatin1(vectors).contains(guard)) << vectors.left(300).constData();
  EXPECT_EQ(vectors.count("> Tj"), 3);  // the three groups of digits

  barcode.BrushStyle = TBrushStyle::bsBDiagonal;
  EXPECT_TRUE(Content(barcode).contains(" Do"));
}

TEST_F(PdfPage, LinksToPagesAndAnchorsBecomeAnnotations) {
  FWriter.FindAnchor = [](const QString& Name, int& Page, int& Top) {
    if (Name != "Totales") return false;
    Page = 4;
    Top = 100;
    return true;
  };
  const struct {
    const char* URL;
    const char* Target;  // empty: no annotation
  } cases[] = {{"@3", "P2Y750.00"}, {"#Totales", "P4Y675.00"}, {"@x", ""}, {"#missing", ""}, {"http://a.example", ""}};
  for (const auto& c : cases) {
    TfrxMemoView memo;
    memo.SetBounds(0, 0, 40, 20);
    memo.URL = c.URL;
    const qint64 before = FBuffer.size();
    Content(memo);
    const QByteArray written = FBuffer.data().mid(before);
    const QByteArray annotations = FWriter.TakeAnnotations();
    if (!*c.Target) {
      EXPECT_TRUE(written.isEmpty()) << c.URL;
      EXPECT_TRUE(annotations.isEmpty()) << c.URL;
      continue;
    }
    EXPECT_TRUE(written.contains("/Rect [0.00 735.00 30.00 750.00]\n/Border [16 16 0]\n/Dest /" + QByteArray(c.Target)))
        << written.constData();
    EXPECT_EQ(annotations, PdfRef(FFile.ObjectCount()) + " \r\n");
  }
  ASSERT_EQ(FWriter.LinkTargets().size(), 2u);
  EXPECT_EQ(FWriter.LinkTargets()[1].PageIndex, 4);
}

}  // namespace
