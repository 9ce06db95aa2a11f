#pragma once

#include <QString>

#include "platform/colors.h"
#include "platform/font.h"
#include "platform/persistent.h"

// The conditional appearance of a text object: in a prepared page only
// whether the condition held (Active) matters; the font and fill then replace
// the object's own.
class TfrxHighlight : public TPersistent {
 public:
  TfrxHighlight();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool Active = false;
  TFont Font;
  TColor Color = clNone;
  QString Condition;

  void Assign(const TfrxHighlight& Source);
};

enum class TfrxFormatKind { fkText, fkNumeric, fkDateTime, fkBoolean };

// How the report engine formats a text object's value.
class TfrxFormat : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString DecimalSeparator;
  QString ThousandSeparator;
  QString FormatStr;
  TfrxFormatKind Kind = TfrxFormatKind::fkText;

  void Assign(const TfrxFormat& Source);
};
