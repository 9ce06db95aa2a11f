#pragma once

#include <QByteArray>
#include <QString>

#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/exception.h"
#include "platform/font.h"
#include "platform/property_builder.h"

// The symbologies of the barcode generator, in their stored order.
enum class TfrxBarcodeType {
  bcCode_2_5_interleaved,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C,
};

template <>
const TEnumInfo& EnumInfoOf<TfrxBarcodeType>();

// How the modulo-10 check digit is made; csmNone leaves the text unchanged.
enum class TfrxCheckSumMethod { csmNone, csmModulo10 };

// A text the chosen symbology cannot encode, with the generator's message.
class EfrxBarcodeError : public Exception {
 public:
  using Exception::Exception;
};

// What an encoder makes of a text. Pattern holds one character per element:
// "0".."3" spaces and "5".."8" full-length bars of the widths w0..w3, "A".."D"
// bars of two fifths of the length standing on the bottom line. ShownText is
// the human-readable text, with the padding and check digits the encoder
// added.
struct TfrxBarcodeEncoding {
  QByteArray Pattern;
  QByteArray ShownText;
};

// The generator's display name of a symbology ("EAN13", "Code39 Extended").
QString frxBarcodeTypeName(TfrxBarcodeType Type);
// Whether the symbology takes digits only.
bool frxBarcodeDigitsOnly(TfrxBarcodeType Type);

// The modulo-10 check digit of a digit string: weights 3, 1, 3 ... from the
// rightmost digit, check = (10 - sum mod 10) mod 10.
char frxModulo10(const QByteArray& Digits);

// Turns a text into a pattern (Encode, below); EfrxBarcodeError for a text
// the symbology cannot encode. Checksum appends the optional check digit.
TfrxBarcodeEncoding frxEncodeBarcode(TfrxBarcodeType Type, const QByteArray& Text, bool Checksum,
                                     TfrxCheckSumMethod Method);

// The barcode generator: turns Text into bars and spaces of one symbology
// and draws them with the human-readable text at one of four angles.
//
// Encoding is a function of the settings: the text as set is never
// rewritten, so every Width request and every drawing of the same settings
// gives the same pattern and shown text.
class TfrxBarcode {
 public:
  TfrxBarcode();

  QByteArray Text;   // the data, 8-bit text of the system code page
  int Modul = 1;     // width of a narrow element in pixels
  double Ratio = 2;  // wide-to-narrow ratio
  TfrxBarcodeType Typ = TfrxBarcodeType::bcCodeEAN13;
  bool Checksum = false;
  TfrxCheckSumMethod CheckSumMethod = TfrxCheckSumMethod::csmModulo10;
  double Angle = 0;  // degrees; drawn at the nearest quarter turn
  int Height = 0;    // bar length in pixels, set by DrawBarcode
  int Left = 0, Top = 0;
  TColor Color = clWhite;     // spaces and text boxes
  TColor ColorBar = clBlack;  // bars
  TFont Font;                 // Arial, 9 points

  // Every member but Font.
  void Assign(const TfrxBarcode& Source);

  // The encoded symbol of the current settings.
  TfrxBarcodeEncoding Encode() const;
  // The ratio the element widths are made with: Ratio held within the
  // symbology's limits.
  double EffectiveRatio() const;
  // The element widths w0..w3 in pixels.
  void ModuleWidths(int (&W)[4]) const;
  // Sum of the element widths of the pattern, in pixels.
  int Width() const;

  // Draws the symbol stretched into ARect: the pattern at module resolution
  // scaled so that its length fills the rectangle along the symbol, with the
  // text pieces below the bars when ShowText is set. Pieces that stand
  // outside the bars (the first digit of EAN-13) are drawn outside ARect.
  void DrawBarcode(Canvas& ACanvas, const TRect& ARect, bool ShowText);

  // The angle as a quarter turn: 0, 90, 180 or 270.
  int QuarterTurn() const;

 private:
  int PatternWidth(const QByteArray& Pattern) const;
};
