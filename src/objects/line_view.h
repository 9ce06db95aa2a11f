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
};

class TfrxLineView : public TfrxCustomLineView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};
