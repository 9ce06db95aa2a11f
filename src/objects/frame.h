#pragma once

#include <array>

#include "platform/persistent.h"

enum class TfrxFrameStyle { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare };

// Sides of a frame, as bits of TfrxFrame::Typ.
enum TfrxFrameType : int { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };

class TfrxFrame;

// One side of a frame. Its values are stored only where they differ from
// the frame's own, since setting the frame's colour, style or width sets all
// four sides.
class TfrxFrameLine : public TPersistent {
 public:
  explicit TfrxFrameLine(const TfrxFrame& Frame) : FFrame(Frame) {}
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Color = 0;
  TfrxFrameStyle Style = TfrxFrameStyle::fsSolid;
  double Width = 1;

  const TfrxFrame& Frame() const { return FFrame; }
  void Assign(const TfrxFrameLine& Source);
  bool operator==(const TfrxFrameLine& Other) const;

 private:
  const TfrxFrame& FFrame;
};

// The border of a view: which sides, their colour, style and width, and a
// drop shadow.
class TfrxFrame : public TPersistent {
 public:
  TfrxFrame();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Color() const { return FColor; }
  void SetColor(int Value);
  TfrxFrameStyle Style() const { return FStyle; }
  void SetStyle(TfrxFrameStyle Value);
  double Width() const { return FWidth; }
  void SetWidth(double Value);

  bool DropShadow = false;
  int ShadowColor = 0;
  double ShadowWidth = 4;
  int Typ = 0;  // sum of TfrxFrameType bits

  TfrxFrameLine& LeftLine() { return FLines[0]; }
  TfrxFrameLine& TopLine() { return FLines[1]; }
  TfrxFrameLine& RightLine() { return FLines[2]; }
  TfrxFrameLine& BottomLine() { return FLines[3]; }
  const TfrxFrameLine& LeftLine() const { return FLines[0]; }
  const TfrxFrameLine& TopLine() const { return FLines[1]; }
  const TfrxFrameLine& RightLine() const { return FLines[2]; }
  const TfrxFrameLine& BottomLine() const { return FLines[3]; }

  void Assign(const TfrxFrame& Source);
  bool operator==(const TfrxFrame& Other) const;

 private:
  int FColor = 0;
  TfrxFrameStyle FStyle = TfrxFrameStyle::fsSolid;
  double FWidth = 1;
  // Left, top, right, bottom: held in place, as every view has a frame and
  // pages are built by the hundreds of objects.
  std::array<TfrxFrameLine, 4> FLines{TfrxFrameLine(*this), TfrxFrameLine(*this), TfrxFrameLine(*this),
                                      TfrxFrameLine(*this)};
};
