#pragma once

#include <QString>
#include <functional>

#include "platform/persistent.h"

// Font styles, as bits of TFont::Style.
enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
enum class TFontQuality {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

// A font description. Size is in points; Height is the matching negative
// character height in pixels at 96 pixels per inch, which is what is stored.
class TFont : public TPersistent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Name = QStringLiteral("Arial");
  int Color = 0;        // 0x00BBGGRR
  int Style = 0;        // sum of TFontStyle bits
  int Charset = 1;      // default character set
  int Orientation = 0;  // tenths of a degree
  TFontPitch Pitch = TFontPitch::fpDefault;
  TFontQuality Quality = TFontQuality::fqDefault;

  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  int Height() const;
  void SetHeight(int Value);

  // Called after a property was set through the class's property table (as
  // the serializer does); Assign and direct field writes do not call it.
  std::function<void()> OnChange;
  void Changed() {
    if (OnChange) OnChange();
  }

  void Assign(const TFont& Source);
  bool operator==(const TFont& Other) const;

 private:
  int FSize = 10;
};
