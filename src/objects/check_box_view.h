#pragma once

#include <QString>

#include "objects/view.h"

// The mark of a checked and of an unchecked box.
enum class TfrxCheckStyle { csCross, csCheck, csLineCross, csPlus };
enum class TfrxUncheckStyle { usEmpty, usCross, usLineCross, usMinus };

template <>
const TEnumInfo& EnumInfoOf<TfrxCheckStyle>();
template <>
const TEnumInfo& EnumInfoOf<TfrxUncheckStyle>();

// A check mark in a box. Prepared pages keep it by its full property set.
class TfrxCheckBoxView : public TfrxView {
 public:
  // A new box is 5 mm square.
  TfrxCheckBoxView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  TColor CheckColor = clBlack;
  bool Checked = true;
  TfrxCheckStyle CheckStyle = TfrxCheckStyle::csCross;
  // The report engine takes Checked from it (or from the data field).
  QString Expression;
  TfrxUncheckStyle UncheckStyle = TfrxUncheckStyle::usEmpty;

  // Fill, the mark of the checked or unchecked state, frame.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  enum class TMark { None, Cross, Tick, LineCross, Plus, Minus };
  TMark CurrentMark() const;
  // The brush-stroke cross or tick, a character cell as high as the box,
  // centred across it and cut at its edges.
  void DrawSymbol(TMark Mark);
  // Diagonals, plus or minus: one-pixel lines FFrameWidth thick.
  void DrawStrokes(TMark Mark);
};
