#pragma once

#include <QString>
#include <algorithm>
#include <cmath>

#include "objects/component_ref.h"
#include "objects/frame.h"
#include "platform/brush_style.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/property_builder.h"
#include "storage/component.h"

// Where a view places itself inside its parent (see frxAlignChildViews).
enum class TfrxAlign { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };
// How the report engine moves a view when objects above it grow.
enum class TfrxShiftMode { smDontShift, smAlways, smWhenOverlapped };
// How the report engine lets a view's height follow its content.
enum class TfrxStretchMode { smDontStretch, smActualHeight, smMaxHeight };

template <>
const TEnumInfo& EnumInfoOf<TfrxAlign>();
template <>
const TEnumInfo& EnumInfoOf<TfrxShiftMode>();
template <>
const TEnumInfo& EnumInfoOf<TfrxStretchMode>();
template <>
const TEnumInfo& EnumInfoOf<TBrushStyle>();

// Device coordinates never go beyond this, in either direction: far past any
// page or zoom, yet small enough that sums and differences of a few of them
// stay within int.
inline constexpr double frxMaxDeviceCoordinate = 1 << 27;

// Rounds to whole pixels: to the nearest, halves to the even neighbour.
// Damaged geometry stays harmless: NaN gives 0, and lengths beyond
// frxMaxDeviceCoordinate give that limit with their sign.
inline int frxRound(double Value) {
  if (std::isnan(Value)) return 0;
  return int(std::lrint(std::clamp(Value, -frxMaxDeviceCoordinate, frxMaxDeviceCoordinate)));
}

// A rectangle by its edges, in pixels.
struct TfrxRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// An object that takes part in printing: bands and views.
class TfrxReportComponent : public TfrxComponent {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  QString Description;
  // Names of script procedures; kept and written back, never run.
  QString OnAfterData;
  QString OnAfterPrint;
  QString OnBeforePrint;
  QString OnPreviewClick;
  QString OnPreviewDblClick;

  // The report engine may change the bounds between these two: BeforePrint
  // saves them, AfterPrint restores them.
  virtual void BeforePrint();
  virtual void AfterPrint();
  // The object's text for search and export; empty for objects without text.
  virtual QString GetComponentText() const { return {}; }
  // (AbsLeft, AbsTop, AbsLeft + Width, AbsTop + Height), unscaled.
  virtual TfrxRect GetRealBounds() const;

  // Draws the object: the scales map its pixels to the canvas's (1 = 96 dpi),
  // the offsets are the canvas position of the page's printable area. Bands
  // draw nothing.
  virtual void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);

  // Applies the Align settings of the child views (frxAlignChildViews).
  void AlignChildren() override;

 private:
  // The bounds before printing.
  double FSavedLeft = 0;
  double FSavedTop = 0;
  double FSavedWidth = 0;
  double FSavedHeight = 0;
};

// A visible rectangle with fill, frame and hyperlink.
class TfrxView : public TfrxReportComponent {
 public:
  TfrxView();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TfrxAlign Align = TfrxAlign::baNone;
  // False: shown on screen, left out when printing and exporting.
  bool Printable = true;
  TfrxShiftMode ShiftMode = TfrxShiftMode::smAlways;
  QString Hint;
  bool ShowHint = false;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  // The fill; a few views derive it from other settings, hence virtual.
  virtual TColor Color() const { return FColor; }
  virtual void SetColor(TColor Value) { FColor = Value; }
  int Cursor = 0;  // platform cursor number, 0 = default
  QString DataField;
  TfrxComponent* DataSet() const { return FDataSet.Get(); }
  void SetDataSet(TfrxComponent* Value) { FDataSet.Set(Value); }
  QString DataSetName;
  TfrxFrame& Frame() { return FFrame; }
  const TfrxFrame& Frame() const { return FFrame; }
  QString TagStr;
  QString URL;
  bool PlainText = false;

  // A data set is bound and a field named.
  bool IsDataField() const;

  // Also save and restore TagStr and URL, which the report engine fills.
  void BeforePrint() override;
  void AfterPrint() override;

  // The component-level difference, then BrushStyle, Align, Color, the frame,
  // Cursor, Printable, TagStr and URL where they differ from Source's.
  QString Diff(const TfrxComponent* Source) const override;

  // PrepareDraw, DrawBackground, the content (subclasses draw it between
  // the two), DrawFrame.
  void Draw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY) override;

 protected:
  // Fills the drawing state below from the geometry, scale and offset.
  virtual void PrepareDraw(Canvas& ACanvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY);
  // The fill colour and hatch over the object's rectangle.
  virtual void DrawBackground();
  // The drop shadow and the frame sides.
  virtual void DrawFrame();
  // The canvas pen for one side of the frame.
  void SetFramePen(const TfrxFrameLine& Line);
  // One side (0 left, 1 right, 2 top, 3 bottom); a joined end meets the
  // neighbouring side and keeps its overlap so that the corner is filled.
  void DrawFrameLine(int X, int Y, int X1, int Y1, const TfrxFrameLine& Line, int Side, bool StartJoined,
                     bool EndJoined);
  // A line W pixels wide made of W parallel one-pixel lines of the current pen.
  void DrawThickLine(int X, int Y, int X1, int Y1, int W);

  // The drawing state, valid during Draw: the canvas, scales and offsets,
  // the object's rectangle in device pixels and the frame width in pixels.
  Canvas* FCanvas = nullptr;
  double FScaleX = 1, FScaleY = 1, FOffsetX = 0, FOffsetY = 0;
  int FX = 0, FY = 0, FX1 = 0, FY1 = 0, FDX = 0, FDY = 0;
  int FFrameWidth = 0;

 private:
  void DrawShadow();
  void DrawDoubleLine(int X, int Y, int X1, int Y1, int W, int Side, bool StartJoined, bool EndJoined);
  void DrawDottedLine(int X, int Y, int X1, int Y1, int W, TfrxFrameStyle Style);

  TColor FColor = clNone;
  TfrxComponentRef<TfrxComponent> FDataSet;
  TfrxFrame FFrame;
  QString FSavedTagStr;
  QString FSavedURL;
};

// A view whose height can follow its content (text, lines). The text view
// overrides these; here a view is one part of its own height.
class TfrxStretcheable : public TfrxView {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TfrxStretchMode StretchMode = TfrxStretchMode::smDontStretch;

  // The height the content needs: the current Height.
  virtual double CalcHeight() { return Height(); }
  // Fits the next part of the content into Height; returns the height left
  // unused: 0.
  virtual double DrawPart() { return 0; }
  // Starts splitting the content into parts: nothing to prepare.
  virtual void InitPart() {}
  // More data parts follow: none.
  virtual bool HasNextDataPart() const { return false; }
};

// Appends one attribute of a difference text: a blank, Name, ="Value"
// (Value already in its text form).
void frxAppendDiff(QString& Text, QStringView Name, const QString& Value);

// Property entries for the tables of the concrete views, which decide which
// of these they publish and where.
namespace frx_view_props {
TPropInfo Description();
TPropInfo OnAfterData();
TPropInfo OnAfterPrint();
TPropInfo OnBeforePrint();
TPropInfo OnPreviewClick();
TPropInfo OnPreviewDblClick();
TPropInfo Align();
TPropInfo Printable();
TPropInfo ShiftMode();
TPropInfo Hint();
TPropInfo ShowHint();
TPropInfo BrushStyle();
TPropInfo Color();
TPropInfo Cursor();
TPropInfo DataField();
TPropInfo DataSet();
TPropInfo DataSetName();
TPropInfo Frame();
TPropInfo TagStr();
TPropInfo URL();
TPropInfo StretchMode();  // TfrxStretcheable only
}  // namespace frx_view_props
