#pragma once

#include <QString>

#include "objects/memo_view.h"
#include "objects/view.h"

// The symbologies a barcode view can show.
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
};
