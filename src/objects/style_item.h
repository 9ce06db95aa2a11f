#pragma once

#include <QString>

#include "objects/frame.h"
#include "platform/colors.h"
#include "platform/font.h"
#include "platform/persistent.h"

// A named appearance (fill, font, frame) that objects of a report can take.
class TfrxStyleItem : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Name;
  TColor Color = clNone;
  TFont Font;
  TfrxFrame Frame;
};
