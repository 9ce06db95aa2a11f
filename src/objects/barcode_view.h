#pragma once

#include <QString>

#include "objects/barcode.h"
#include "objects/memo_view.h"
#include "objects/view.h"

// A one-dimensional barcode with its human-readable text. Prepared pages keep
// it by its full property set.
class TfrxBarCodeView : public TfrxView {
 public:
  // Code 39 of "12345678" in Arial 9 points.
  TfrxBarCodeView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  TfrxBarcodeType BarType = TfrxBarcodeType::bcCode39;
  // Append the check digit where the symbology has an optional one.
  bool CalcCheckSum = false;
  // Where the report engine takes the text from.
  QString Expression;
  // The edge that stays in place when the width follows the symbol.
  TfrxHAlign HAlign = TfrxHAlign::haLeft;
  int Rotation = 0;  // 0, 90, 180 or 270 degrees
  bool ShowText = true;
  QString Text = QStringLiteral("12345678");
  double WideBarRatio = 2;  // wide element in narrow elements
  double Zoom = 1;          // pixels per module at scale 1

  // The text is never larger than 9 points.
  void FontChanged() override;

  // Sets Width (Height when turned by a quarter) from the symbol and moves
  // Left as HAlign says; a text the symbology cannot encode leaves the size
  // and sets ErrorMessage.
  void FollowSymbol();
  // FollowSymbol, then fill, the symbol or the error message in red, and
  // frame.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;
  // The rectangle the next Draw covers, widened for text that stands
  // outside the bars.
  TfrxRect GetRealBounds() const override;

  // The generator as the last Draw set it up.
  const TfrxBarcode& Barcode() const { return FBarcode; }
  // The message of a text the symbology cannot encode, from the last Draw;
  // empty when the symbol was drawn.
  const QString& ErrorMessage() const { return FErrorMessage; }

 private:
  // What Draw makes of the current properties: the generator set up, the
  // symbol's geometry and the encoder's message, if any.
  struct TSymbolLayout {
    double Left = 0, Width = 0, Height = 0, Zoom = 1;
    QString Error;
  };
  TSymbolLayout Layout(TfrxBarcode& Generator) const;
  void DrawError();

  TfrxBarcode FBarcode;
  QString FErrorMessage;
};
