// The barcode generator's symbologies (patterns written out from the
// symbology tables by hand, check digits worked out by hand) and the barcode
// view's size, drawing and real bounds, checked on small images.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "drawn_image.h"
#include "objects/barcode.h"
#include "objects/barcode_view.h"
#include "platform/canvas_test_fonts.h"
#include "platform/painter_canvas.h"

namespace {

using T = TfrxBarcodeType;

// The pattern as modules, "1" for bar and "0" for space, for patterns made
// with ratio 2 (elements of 1 to 4 modules).
QByteArray Modules(const QByteArray& Pattern) {
  QByteArray bits;
  for (char c : Pattern) {
    if (c >= '0' && c <= '3')
      bits += QByteArray(c - '0' + 1, '0');
    else if (c >= '5' && c <= '8')
      bits += QByteArray(c - '5' + 1, '1');
    else if (c >= 'A' && c <= 'D')
      bits += QByteArray(c - 'A' + 1, 'h');
    else
      ADD_FAILURE() << "not an element: " << c;
  }
  return bits;
}

TfrxBarcodeEncoding Encode(T Type, const QByteArray& Text, bool Checksum = false) {
  return frxEncodeBarcode(Type, Text, Checksum, TfrxCheckSumMethod::csmModulo10);
}

// Module strings of Code 128 symbols from their values (module counts of
// the symbol table), so that the cases below name values, not bars.
QByteArray Code128Modules(std::initializer_list<const char*> Counts) {
  QByteArray bits;
  bool bar = true;
  for (const char* counts : Counts)
    for (const char* c = counts; *c; ++c, bar = !bar) bits += QByteArray(*c - '0', bar ? '1' : '0');
  return bits;
}

struct TPatternCase {
  const char* Name;
  T Type;
  QByteArray Text;
  bool Checksum;
  QByteArray Expected;  // the pattern in the generator's notation, or as modules when AsModules
  bool AsModules;
};

class BarcodePatterns : public testing::TestWithParam<TPatternCase> {};

TEST_P(BarcodePatterns, EncodeToTheSymbologysElements) {
  const TPatternCase& c = GetParam();
  const TfrxBarcodeEncoding e = Encode(c.Type, c.Text, c.Checksum);
  EXPECT_EQ(c.AsModules ? Modules(e.Pattern) : e.Pattern, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodePatterns,
    testing::Values(
        // 1 = wide-narrow-narrow-narrow-wide; 2 = narrow-wide-narrow-narrow-wide,
        // interleaved as bars and spaces.
        TPatternCase{"Interleaved", T::bcCode_2_5_interleaved, "12", false,
                     "5050"
                     "6051505061"
                     "605",
                     false},
        TPatternCase{"Industrial", T::bcCode_2_5_industrial, "1", false,
                     "55055050"
                     "6050505060"
                     "55050550",
                     false},
        TPatternCase{"Matrix", T::bcCode_2_5_matrix, "1", false,
                     "705050"
                     "60506"
                     "0"
                     "70505",
                     false},
        TPatternCase{"PostNet", T::bcCodePostNet, "1", false,
                     "51"
                     "A1A1A15151"
                     "5",
                     false},
        // A, 1 and B of the Codabar table, each character followed by a
        // narrow space.
        TPatternCase{"Codabar", T::bcCodeCodabar, "1", false,
                     "5061515"
                     "0"
                     "5050615"
                     "0"
                     "5151506",
                     false},
        // MSI 12: start, the bits of 1 (0001), 2 (0010), check 5 (0101):
        // 2 doubled is 4, plus 1 is 5.
        TPatternCase{"MSI", T::bcCodeMSI, "12", false,
                     "60"
                     "51515160"
                     "51516051"
                     "51605160"
                     "515",
                     false},
        // Code 39 "A" with its check character (A = 10, so A again).
        TPatternCase{"Code39", T::bcCode39, "A", true,
                     "515060605"
                     "0"
                     "605051506"
                     "0"
                     "605051506"
                     "0"
                     "515060605",
                     false},
        // EAN-13 5901234123457: parity ABBAAB for the leading 5.
        TPatternCase{"EAN13", T::bcCodeEAN13, "5901234123457", false,
                     "101"
                     "0001011"
                     "0100111"
                     "0110011"
                     "0010011"
                     "0111101"
                     "0011101"
                     "01010"
                     "1100110"
                     "1101100"
                     "1000010"
                     "1011100"
                     "1001110"
                     "1000100"
                     "101",
                     true},
        // EAN-8 9638507 + check 4.
        TPatternCase{"EAN8", T::bcCodeEAN8, "9638507", true,
                     "101"
                     "0001011"
                     "0101111"
                     "0111101"
                     "0110111"
                     "01010"
                     "1001110"
                     "1110010"
                     "1000100"
                     "1011100"
                     "101",
                     true},
        // UPC-E 425261, check 4 of the UPC-A number 04210000526: parity BABBAA.
        TPatternCase{"UPC_E0", T::bcCodeUPC_E0, "425261", true,
                     "101"
                     "0011101"
                     "0010011"
                     "0111001"
                     "0011011"
                     "0101111"
                     "0011001"
                     "010101",
                     true},
        // Number system 1 exchanges the parity: the check digit of
        // 14210000526 is 1, row BBABAA becomes AABABB.
        TPatternCase{"UPC_E1", T::bcCodeUPC_E1, "425261", true,
                     "101"
                     "0100011"
                     "0010011"
                     "0111001"
                     "0010011"
                     "0000101"
                     "0110011"
                     "010101",
                     true},
        // Add-on 12: 12 mod 4 = 0, both digits of odd parity.
        TPatternCase{"Supp2", T::bcCodeUPC_Supp2, "12", false,
                     "1011"
                     "0011001"
                     "01"
                     "0010011",
                     true},
        // Add-on 52495: check 1, parity BABAA.
        TPatternCase{"Supp5", T::bcCodeUPC_Supp5, "52495", false,
                     "1011"
                     "0111001"
                     "01"
                     "0010011"
                     "01"
                     "0011101"
                     "01"
                     "0001011"
                     "01"
                     "0110001",
                     true},
        // Code 128 B "AB": Start B (104), 33, 34, check (104 + 33 + 68) mod 103 = 102.
        TPatternCase{"Code128B", T::bcCode128B, "AB", false,
                     Code128Modules({"211214", "111323", "131123", "411131", "2331112"}), true},
        // Code 128 A puts control characters in: tab (9) is value 73.
        // Check (103 + 73) mod 103 = 73.
        TPatternCase{"Code128A", T::bcCode128A, "\t", false, Code128Modules({"211412", "142112", "142112", "2331112"}),
                     true},
        // Code 128 C "123456": 12, 34, 56; check (105 + 12 + 68 + 168) mod 103 = 44.
        TPatternCase{"Code128C", T::bcCode128C, "123456", false,
                     Code128Modules({"211232", "112232", "131123", "331121", "132131", "2331112"}), true},
        // EAN-128 C: Start C, FNC1 after it, FNC1 from the text, 01, 12;
        // check (105 + 102 + 204 + 3 + 48) mod 103 = 50.
        TPatternCase{"EAN128C", T::bcCodeEAN128C, "&FNC1;0112", false,
                     Code128Modules({"211232", "411131", "411131", "222122", "112232", "231131", "2331112"}), true},
        // Code 93 "TEST93": checks C = "+" (41) and K = "6".
        TPatternCase{"Code93", T::bcCode93, "TEST93", false,
                     Code128Modules({"111141", "211221", "221211", "211122", "211221", "141111", "111411", "113121",
                                     "121311", "1111411"}),
                     true}),
    [](const testing::TestParamInfo<TPatternCase>& Info) { return std::string(Info.param.Name); });

struct TTextCase {
  const char* Name;
  T Type;
  QByteArray Text;
  bool Checksum;
  QByteArray Shown;
};

class BarcodeShownText : public testing::TestWithParam<TTextCase> {};

TEST_P(BarcodeShownText, CarriesPaddingAndCheckDigits) {
  const TTextCase& c = GetParam();
  EXPECT_EQ(Encode(c.Type, c.Text, c.Checksum).ShownText, c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeShownText,
    testing::Values(
        TTextCase{"Ean13From12Digits", T::bcCodeEAN13, "400638133393", true, "4006381333931"},
        TTextCase{"Ean13ThirteenDigitsKeptWithChecksum", T::bcCodeEAN13, "4006381333930", true, "4006381333930"},
        TTextCase{"Ean13PaddedWithoutChecksum", T::bcCodeEAN13, "12345", false, "0000000012345"},
        TTextCase{"Ean13From14DigitsWithChecksum", T::bcCodeEAN13, "12345678901234", true, "2345678901234"},
        TTextCase{"Ean8From7Digits", T::bcCodeEAN8, "9638507", true, "96385074"},
        TTextCase{"Ean8Padded", T::bcCodeEAN8, "123", false, "00000123"},
        TTextCase{"UpcAFrom11Digits", T::bcCodeUPC_A, "03600029145", true, "036000291452"},
        TTextCase{"UpcEReplacesSeventhDigit", T::bcCodeUPC_E0, "4252619", true, "4252614"},
        TTextCase{"UpcESixDigitsAllData", T::bcCodeUPC_E0, "425261", true, "4252614"},
        TTextCase{"UpcEPaddedWithoutChecksum", T::bcCodeUPC_E0, "425261", false, "0425261"},
        TTextCase{"UpcATwelveDigitsReplaceTheLast", T::bcCodeUPC_A, "036000291459", true, "036000291452"},
        TTextCase{"Supp5AppendsCheck", T::bcCodeUPC_Supp5, "52495", true, "524951"},
        TTextCase{"InterleavedOddWithCheck", T::bcCode_2_5_interleaved, "1234567", true, "12345670"},
        TTextCase{"InterleavedOddPaddedInFront", T::bcCode_2_5_interleaved, "123", false, "0123"},
        TTextCase{"DigitsTrimmed", T::bcCode_2_5_interleaved, " \t1234\r\n", false, "1234"},
        TTextCase{"Ean128CheckOverDigits", T::bcCodeEAN128C, "&FNC1;0012345678901234567", true, "00123456789012345675"},
        TTextCase{"Code128COddPadded", T::bcCode128C, "12345", false, "012345"},
        // Each stretch between FNC1 marks is made even on its own, so that
        // no pair straddles a mark.
        TTextCase{"Code128CPairsAroundFnc1", T::bcCode128C, "12&FNC1;345", false, "120345"},
        TTextCase{"Code39ExtendedShowsItsText", T::bcCode39Extended, "ab", false, "ab"}),
    [](const testing::TestParamInfo<TTextCase>& Info) { return std::string(Info.param.Name); });

TEST(BarcodeEncoding, ExtendedSymbologiesEncodeTheFullAsciiSequences) {
  // Lower case, NUL and DEL through their shift sequences; characters above
  // 127 are dropped.
  EXPECT_EQ(Encode(T::bcCode39Extended, QByteArray("a\0\x7F\xE9", 4)).Pattern, Encode(T::bcCode39, "+A%U%T").Pattern);
  EXPECT_EQ(Encode(T::bcCode93Extended, QByteArray("a\0!", 3)).Pattern, Encode(T::bcCode93, "}A]U{A").Pattern);
}

TEST(BarcodeEncoding, CharactersOutsideTheSetAreSkippedOrCountAsSpace) {
  EXPECT_EQ(Encode(T::bcCode39, "A?b").Pattern, Encode(T::bcCode39, "A").Pattern);
  EXPECT_EQ(Encode(T::bcCode128B, "A\xE9").Pattern, Encode(T::bcCode128B, "A ").Pattern);
}

TEST(BarcodeEncoding, EveryCode128AndCode93SymbolHasItsModuleCount) {
  // Each Code 128 symbol is 11 modules, the stop 13; Code 93 symbols are 9,
  // the stop 10. A wrong table entry shows as a wrong total.
  QByteArray all;
  for (int c = 32; c < 128; ++c) all += char(c);
  const QByteArray code128 = Modules(Encode(T::bcCode128B, all).Pattern);
  EXPECT_EQ(code128.size(), 11 * (all.size() + 2) + 13);
  const QByteArray chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
  EXPECT_EQ(Modules(Encode(T::bcCode93, chars).Pattern).size(), 9 * (chars.size() + 3) + 10);
}

struct TErrorCase {
  const char* Name;
  T Type;
  QByteArray Text;
  bool Checksum;
  const char* Message;
};

class BarcodeErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(BarcodeErrors, RaiseTheGeneratorsMessage) {
  const TErrorCase& c = GetParam();
  try {
    Encode(c.Type, c.Text, c.Checksum);
    ADD_FAILURE() << "no error";
  } catch (const EfrxBarcodeError& e) {
    EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeErrors,
    testing::Values(TErrorCase{"Ean13TooLong", T::bcCodeEAN13, "12345678901234", false, "Invalid Text len (EAN13)"},
                    TErrorCase{"Ean8TooLong", T::bcCodeEAN8, "123456789", false, "Invalid Text len (EAN8)"},
                    TErrorCase{"UpcATooLong", T::bcCodeUPC_A, "1234567890123", false, "Invalid Text len (UPC_A)"},
                    TErrorCase{"UpcETooLong", T::bcCodeUPC_E1, "12345678", true, "Invalid Text len (UPC_E1)"},
                    TErrorCase{"Supp2TooLong", T::bcCodeUPC_Supp2, "123", false, "Invalid Text len (UPC Supp2)"},
                    TErrorCase{"LetterInDigits", T::bcCodeEAN13, "12a", false, "Barcode must be numeric"},
                    TErrorCase{"LetterInEan128C", T::bcCodeEAN128C, "&FNC1;12x4", false, "Barcode must be numeric"},
                    TErrorCase{"Code93BadData", T::bcCode93, "ab", false, "TfrxBarcode:Code93 bad Data <ab>"},
                    TErrorCase{"CodabarBadData", T::bcCodeCodabar, "12X", false, "TfrxBarcode: internal Error"},
                    TErrorCase{"TypeBeyondTheList", static_cast<T>(23), "1", false, "TfrxBarcode: wrong BarcodeType"}),
    [](const testing::TestParamInfo<TErrorCase>& Info) { return std::string(Info.param.Name); });

TEST(BarcodeGenerator, ElementWidthsFollowTheRatioWithinTheSymbologysLimits) {
  struct {
    T Type;
    double Ratio;
    int Modul;
    int W[4];
  } cases[] = {
      {T::bcCode39, 2, 1, {1, 2, 3, 4}},
      {T::bcCode39, 3, 1, {1, 3, 4, 6}},
      {T::bcCode39, 9, 1, {1, 3, 4, 6}},
      {T::bcCode39, 1, 2, {2, 4, 6, 8}},
      {T::bcCode_2_5_matrix, 2, 4, {4, 9, 13, 18}},
      // Tables written in module counts keep 1, 2, 3 and 4 modules.
      {T::bcCode128B, 3, 1, {1, 2, 3, 4}},
      {T::bcCodeEAN13, 2.9, 1, {1, 2, 3, 4}},
      {T::bcCodeMSI, std::nan(""), 1, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    TfrxBarcode barcode;
    barcode.Typ = c.Type;
    barcode.Ratio = c.Ratio;
    barcode.Modul = c.Modul;
    int w[4];
    barcode.ModuleWidths(w);
    EXPECT_EQ(std::vector<int>(w, w + 4), std::vector<int>(c.W, c.W + 4))
        << frxBarcodeTypeName(c.Type).toStdString() << " ratio " << c.Ratio;
  }
}

// --- the view ---------------------------------------------------------------

constexpr QRgb kBlack = 0xFF000000, kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

class BarCodeView : public testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureFontDatabase(); }
};

TDrawn DrawView(TfrxView& View, int Width, int Height, double Scale = 1) {
  TDrawn drawn{QImage(Width, Height, QImage::Format_ARGB32)};
  drawn.Image.fill(kGreen);
  QPainter painter(&drawn.Image);
  TPainterCanvas canvas(painter);
  View.Draw(canvas, Scale, Scale, 0, 0);
  return drawn;
}

TEST_F(BarCodeView, DefaultViewIsAsWideAsItsCode39Pattern) {
  // Ten characters (start, eight digits, stop) of 13 modules, the last one
  // without its gap: 129.
  TfrxBarCodeView view;
  view.SetBounds(10, 0, 300, 60);
  DrawView(view, 400, 80);
  EXPECT_EQ(view.Width(), 129);
  EXPECT_EQ(view.Left(), 10);

  TfrxBarCodeView right;
  right.HAlign = TfrxHAlign::haRight;
  right.SetBounds(10, 0, 300, 60);
  DrawView(right, 400, 80);
  EXPECT_EQ(right.Width(), 129);
  EXPECT_EQ(right.Left(), 10 + 300 - 129);

  TfrxBarCodeView centre;
  centre.HAlign = TfrxHAlign::haCenter;
  centre.Zoom = 2;
  centre.SetBounds(10, 0, 300, 60);
  DrawView(centre, 400, 80);
  EXPECT_EQ(centre.Width(), 258);
  EXPECT_EQ(centre.Left(), 10 + 21);
}

// The pixels along one line of the image: "1" dark, "0" light, "?" the
// green ground.
QByteArray Scan(const TDrawn& Drawn, int Fixed, int From, int To, bool Horizontal) {
  QByteArray bits;
  const int step = From <= To ? 1 : -1;
  for (int i = From; i != To + step; i += step) {
    const QRgb c = Horizontal ? Drawn.At(i, Fixed) : Drawn.At(Fixed, i);
    bits += c == kGreen ? '?' : qGray(c) < 128 ? '1' : '0';
  }
  return bits;
}

TEST_F(BarCodeView, BarsAreDrawnModuleByModuleAtEachQuarterTurn) {
  // EAN-8 without text at zoom 1: each module one pixel, read along the
  // symbol from its start, which lies left, bottom, right or top.
  const QByteArray modules = Modules(Encode(T::bcCodeEAN8, "96385074").Pattern);
  struct {
    int Rotation;
    bool Horizontal;
  } cases[] = {{0, true}, {90, false}, {180, true}, {270, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rotation);
    TfrxBarCodeView view;
    view.BarType = T::bcCodeEAN8;
    view.Text = QStringLiteral("96385074");
    view.ShowText = false;
    view.Rotation = c.Rotation;
    view.SetBounds(5, 5, 40, 40);
    const TDrawn drawn = DrawView(view, 120, 120);
    const int n = modules.size();
    ASSERT_EQ(c.Horizontal ? view.Width() : view.Height(), n);
    switch (c.Rotation) {
      case 0:
        EXPECT_EQ(Scan(drawn, 20, 5, 5 + n - 1, true), modules);
        break;
      case 90:
        EXPECT_EQ(Scan(drawn, 20, 5 + n - 1, 5, false), modules);
        break;
      case 180:
        EXPECT_EQ(Scan(drawn, 20, 5 + n - 1, 5, true), modules);
        break;
      case 270:
        EXPECT_EQ(Scan(drawn, 20, 5, 5 + n - 1, false), modules);
        break;
    }
  }
}

TEST_F(BarCodeView, ZoomAndScaleStretchEveryModule) {
  const QByteArray modules = Modules(Encode(T::bcCodeEAN8, "96385074").Pattern);
  TfrxBarCodeView view;
  view.BarType = T::bcCodeEAN8;
  view.Text = QStringLiteral("96385074");
  view.ShowText = false;
  view.Zoom = 1.5;
  view.SetBounds(0, 0, 10, 30);
  const TDrawn drawn = DrawView(view, 300, 80, 2);
  QByteArray expected;
  for (char m : modules) expected += QByteArray(3, m);
  EXPECT_EQ(Scan(drawn, 30, 0, expected.size() - 1, true), expected);
}

TEST_F(BarCodeView, TextRunsAlongTheEdgeOfTheTurnedSymbol) {
  // The default Code 39 symbol, 129 modules long and 60 across: the text line
  // (16 pixels) is at the bottom unturned, on the right edge at 90 degrees,
  // on top at 180 and on the left edge at 270. A line through the middle of
  // the digits holds a little ink; a line near the far edge crosses every bar.
  struct {
    int Rotation;
    int TextLine, BarLine;  // row (0, 180) or column (90, 270)
  } cases[] = {{0, 52, 2}, {90, 52, 2}, {180, 7, 57}, {270, 7, 57}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rotation);
    TfrxBarCodeView view;
    view.Rotation = c.Rotation;
    view.SetBounds(0, 0, 60, 60);
    const TDrawn drawn = DrawView(view, 200, 200);
    const bool horizontal = c.Rotation == 0 || c.Rotation == 180;
    EXPECT_EQ(horizontal ? view.Width() : view.Height(), 129);
    const QByteArray text = Scan(drawn, c.TextLine, 0, 128, horizontal);
    const QByteArray bars = Scan(drawn, c.BarLine, 0, 128, horizontal);
    EXPECT_GE(text.count('1'), 4) << text.constData();
    EXPECT_LT(text.count('1'), 40) << text.constData();
    EXPECT_GT(bars.count('1'), 50) << bars.constData();
    EXPECT_EQ(bars.count('?') + text.count('?'), 0);
  }
}

TEST_F(BarCodeView, TextThatCannotBeEncodedShowsTheMessageInRedAndKeepsTheSize) {
  TfrxBarCodeView view;
  view.BarType = T::bcCodeEAN13;
  view.Text = QStringLiteral("12345678901234");
  view.SetBounds(0, 0, 150, 60);
  const TDrawn drawn = DrawView(view, 200, 80);
  EXPECT_EQ(view.ErrorMessage(), QStringLiteral("Invalid Text len (EAN13)"));
  EXPECT_EQ(view.Width(), 150);
  int red = 0;
  for (int y = 0; y < drawn.Image.height(); ++y)
    for (int x = 0; x < drawn.Image.width(); ++x) {
      const QRgb c = drawn.At(x, y);
      red += qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(drawn.Count(kBlack), 0);

  // With the check digit the same text is digits 2..13 plus their check.
  view.CalcCheckSum = true;
  DrawView(view, 200, 80);
  EXPECT_TRUE(view.ErrorMessage().isEmpty());
  EXPECT_EQ(view.Barcode().Encode().ShownText, QByteArray("2345678901234"));
  EXPECT_EQ(view.Width(), 95);
}

TEST_F(BarCodeView, DrawingTwiceGivesTheSameSymbol) {
  TfrxBarCodeView view;
  view.BarType = T::bcCodeEAN128C;
  view.CalcCheckSum = true;
  view.Text = QStringLiteral("&FNC1;0012345678901234567");
  view.SetBounds(0, 0, 100, 60);
  const QImage first = DrawView(view, 300, 80).Image;
  const double width = view.Width();
  const QImage second = DrawView(view, 300, 80).Image;
  EXPECT_EQ(view.Width(), width);
  EXPECT_TRUE(first == second);
}

TEST_F(BarCodeView, RealBoundsMakeRoomForTextOutsideTheBars) {
  struct {
    const char* Name;
    T Type;
    const char* Text;
    int Rotation;
    double Zoom;
    TfrxRect Expected;  // relative to (Left, Top) = (100, 50), the view 95 or 129 long
  } cases[] = {
      {"Ean13FirstDigitLeft", T::bcCodeEAN13, "400638133393", 0, 1, {-8, 0, 95, 60}},
      {"Ean13Turned90Below", T::bcCodeEAN13, "400638133393", 90, 1, {0, 0, 60, 95 + 8}},
      {"Ean13Turned270Above", T::bcCodeEAN13, "400638133393", 270, 1, {0, -8, 60, 95}},
      {"UpcABothSides", T::bcCodeUPC_A, "03600029145", 0, 1, {-8, 0, 95 + 8, 60}},
      {"UpcA180", T::bcCodeUPC_A, "03600029145", 180, 1, {-8, 0, 95 + 8, 60}},
      {"Ean13ZoomedDigitFurtherOut", T::bcCodeEAN13, "400638133393", 0, 2, {-16, 0, 190, 60}},
      // With its check character the symbol is 11 characters long.
      {"Code39FitsItsText", T::bcCode39, "12345678", 0, 1, {0, 0, 142, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrxBarCodeView view;
    view.BarType = c.Type;
    view.CalcCheckSum = true;
    view.Text = QString::fromLatin1(c.Text);
    view.Rotation = c.Rotation;
    view.Zoom = c.Zoom;
    view.SetBounds(100, 50, 60, 60);
    const TfrxRect r = view.GetRealBounds();
    EXPECT_EQ(r.Left - 100, c.Expected.Left);
    EXPECT_EQ(r.Top - 50, c.Expected.Top);
    EXPECT_EQ(r.Right - 100, c.Expected.Right);
    EXPECT_EQ(r.Bottom - 50, c.Expected.Bottom);
  }
}

TEST_F(BarCodeView, TextWiderThanTheBarsWidensTheBoundsAtBothEnds) {
  // Code 128 C packs two digits into 11 modules, less than the width of
  // the two digits in 9-point Arial: 60 digits stand out at both ends of
  // the symbol, upright or turned.
  for (int rotation : {0, 90}) {
    SCOPED_TRACE(rotation);
    TfrxBarCodeView view;
    view.BarType = T::bcCode128C;
    view.Text = QString(60, u'8');
    view.Rotation = rotation;
    view.SetBounds(100, 50, 60, 60);
    const TfrxRect r = view.GetRealBounds();
    view.FollowSymbol();
    const double start = rotation ? r.Top : r.Left, end = rotation ? r.Bottom : r.Right;
    const double from = rotation ? 50 : 100, length = rotation ? view.Height() : view.Width();
    EXPECT_LT(start, from);
    EXPECT_GT(end, from + length);
    EXPECT_DOUBLE_EQ(from - start, end - (from + length));
  }
}

TEST_F(BarCodeView, FontAboveNinePointsIsReduced) {
  TfrxBarCodeView view;
  TFont font;
  font.SetSize(12);
  view.SetFont(font);
  view.FontChanged();
  EXPECT_EQ(view.Font().Size(), 9);
}

}  // namespace
