#pragma once

#include <QString>

#include "objects/view.h"

// A straight line, optionally with arrow heads. Its frame gives the line's
// colour, style and width; a line that is not Diagonal runs along one side of
// its rectangle. Prepared pages keep it by its view difference text.
class TfrxCustomLineView : public TfrxStretcheable {
 public:
  TfrxCustomLineView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString GetDescription() const override;

  bool ArrowEnd = false;
  int ArrowLength = 20;  // pixels along the line
  bool ArrowSolid = false;
  bool ArrowStart = false;
  int ArrowWidth = 5;  // pixels, half the width of a head
  // From the top-left to the bottom-right corner (negative sizes give the
  // other directions).
  bool Diagonal = false;

  // A line that is not Diagonal first becomes vertical (Width 0, left frame
  // side) or horizontal (Height 0, top frame side), whichever its size is
  // closer to, and is drawn as that frame side; a diagonal line is drawn
  // corner to corner. Then the arrow heads.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 private:
  // An arrow head with its tip at (TX, TY) on a line whose other end is
  // (OX, OY).
  void DrawArrow(int TX, int TY, int OX, int OY);
};

class TfrxLineView : public TfrxCustomLineView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};
