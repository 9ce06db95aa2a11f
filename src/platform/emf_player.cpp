/*
 * Replays an enhanced metafile onto a Canvas, scaled so the picture frame fills a destination
 * rectangle. TEmfPlayer::Play reads records with TEmfReader and hands each one to TPlayback.
 * TPlayback keeps a device-context state (mapping, world transform, pen, brush, font, colours,
 * alignment, current position), a table of created objects and a stack of saved states. After each
 * handled record the logical-to-destination transform FTransform is rebuilt. Drawing records map
 * their points through it, and they select the scaled pen and font on the canvas just before
 * drawing. Each state save also saves the canvas clip, and each restore restores it.
 */
#include "platform/emf_player.h"

#include <QTransform>
#include <QtEndian>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <variant>

#include "platform/emf_reader.h"
#include "platform/font.h"
#include "platform/picture.h"

namespace {

// Map modes, background modes, text alignment and text output options.
enum : quint32 {
  // These are the metafile's own codes. The unit table in UpdateTransform relies on MM_LOMETRIC
  // through MM_TWIPS being consecutive.
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};
enum : quint32 { OPAQUE = 2 };
// TA_CENTER contains TA_RIGHT's bit and TA_BASELINE contains TA_BOTTOM's, so those two are tested
// by comparing the masked value for equality.
enum : quint32 { TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : quint32 { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000 };
enum : quint32 { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum : quint32 { PS_STYLE_MASK = 0xF, PS_NULL = 5, PS_USERSTYLE = 7, PS_ALTERNATE = 8 };
enum : quint32 { PS_ENDCAP_MASK = 0xF00, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_GEOMETRIC = 0x10000 };
enum : quint32 { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum : quint32 { DIB_RGB_COLORS = 0 };
constexpr quint32 SRCCOPY = 0x00CC0020;
// A set high bit marks an index as a stock object rather than a created one.
constexpr quint32 kStockObject = 0x80000000;

// Device coordinates handed to the canvas stay within what it draws.
constexpr double kCoordinateLimit = Canvas::CoordinateLimit;
// The part of a font's cell above the baseline, for baseline-aligned text;
// the canvas tells only the whole cell height.
constexpr double kAscentShare = 0.8;
// Points on the outline of an ellipse drawn under rotation or shear.
constexpr int kEllipseSegments = 64;
// Object indices and saved states kept at most; a metafile of many tiny
// records must not make the player hold many times its size.
constexpr quint32 kMaxObjectIndex = 0xFFFF;
constexpr std::size_t kMaxSavedStates = 4096;

// Non-finite values give 0. Others are clamped to the limit and rounded half away from zero, so
// 2.5 gives 3 and -2.5 gives -3.
int DeviceCoordinate(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int>(std::lround(std::clamp(Value, -kCoordinateLimit, kCoordinateLimit)));
}

// Only the low three bytes survive, so a metafile colour can never read as a system colour or
// clNone.
TColor ColorOf(quint32 ColorRef) { return static_cast<TColor>(ColorRef & 0xFFFFFF); }

// A pen as created: its width in logical units, scaled when selected.
struct TLogPen {
  TCanvasPen Pen;
  // A cosmetic pen is never scaled; its device width is at most 1.
  bool Cosmetic = true;
  int Width = 0;
};

// A font as created: its height in logical units.
struct TLogFont {
  TCanvasFont Font;
};

using TObject = std::variant<TLogPen, TCanvasBrush, TLogFont>;

// The device context state that SaveDC keeps and RestoreDC brings back.
struct TDcState {
  // World is applied before the window-to-viewport mapping.
  QTransform World;
  quint32 MapMode = MM_TEXT;
  QPointF WindowOrg, ViewportOrg;
  // Extents of 1 x 1 make an anisotropic mapping with no extents set the identity.
  QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
  TLogPen Pen;
  TCanvasBrush Brush;
  TLogFont Font;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  quint32 BkMode = OPAQUE;
  quint32 TextAlign = 0;
  // The current position is kept in logical units, before any transform.
  QPointF Position;
};

class TPlayback {
 public:
  TPlayback(Canvas& Target, const TRect& Dest, const TEmfHeader& Header) : FTarget(Target) {
    // The picture frame in reference device pixels, or the bounds when the
    // header gives no usable frame.
    QRectF Picture(QPointF(Header.Bounds.left(), Header.Bounds.top()),
                   QPointF(Header.Bounds.right() + 1.0, Header.Bounds.bottom() + 1.0));
    const QRect& Frame = Header.Frame;
    // The frame is in hundredths of a millimetre. It is used only when the header also gives the
    // reference device in both millimetres and pixels.
    if (Frame.right() > Frame.left() && Frame.bottom() > Frame.top() && Header.Millimeters.width() > 0 &&
        Header.Millimeters.height() > 0 && Header.Device.width() > 0 && Header.Device.height() > 0) {
      // These are device pixels per hundredth of a millimetre. For example, 1920 pixels over 320
      // mm gives 0.06, so a frame right edge of 21000 maps to 1260.
      const double PerX = double(Header.Device.width()) / (Header.Millimeters.width() * 100.0);
      const double PerY = double(Header.Device.height()) / (Header.Millimeters.height() * 100.0);
      Picture = QRectF(QPointF(Frame.left() * PerX, Frame.top() * PerY),
                       QPointF(Frame.right() * PerX, Frame.bottom() * PerY));
    }
    // Qt applies the last operation to points first: the picture origin is subtracted, then the
    // picture is scaled to the destination size, then the destination origin is added.
    FDeviceToDest.translate(Dest.Left, Dest.Top);
    // A picture with no area is only shifted, never scaled.
    if (Picture.width() > 0 && Picture.height() > 0)
      FDeviceToDest.scale(Dest.Width() / Picture.width(), Dest.Height() / Picture.height());
    FDeviceToDest.translate(-Picture.left(), -Picture.top());
    // Without millimetres FDevicePerMm stays 0 x 0, and the metric map modes take that as their
    // scale.
    if (Header.Millimeters.width() > 0 && Header.Millimeters.height() > 0)
      FDevicePerMm = QSizeF(double(Header.Device.width()) / Header.Millimeters.width(),
                            double(Header.Device.height()) / Header.Millimeters.height());
    UpdateTransform();
  }

  void Play(const TEmfRecord& R);
  // Play uses this to balance every SaveClip that a SaveDC record made.
  int SavedLevels() const { return static_cast<int>(FSaved.size()); }

 private:
  void UpdateTransform();
  QPoint Map(QPointF Point) const {
    const QPointF P = FTransform.map(Point);
    return QPoint(DeviceCoordinate(P.x()), DeviceCoordinate(P.y()));
  }
  TRect MapBox(const QRect& Box) const {
    // The box's corners are the record's own coordinates; QRect's inclusive right and bottom are
    // used with no +1.
    return MapBox(QRectF(QPointF(Box.left(), Box.top()), QPointF(Box.right(), Box.bottom())));
  }
  TRect MapBox(const QRectF& Box) const {
    const QRectF R = FTransform.mapRect(Box);
    return {DeviceCoordinate(R.left()), DeviceCoordinate(R.top()), DeviceCoordinate(R.right()),
            DeviceCoordinate(R.bottom())};
  }
  // Only translation and scaling are allowed, so a mapped rectangle stays a rectangle.
  bool AxisAligned() const { return FTransform.type() <= QTransform::TxScale; }
  // Scale of lengths: along x, along y, and overall.
  double ScaleX() const { return std::hypot(FTransform.m11(), FTransform.m12()); }
  double ScaleY() const { return std::hypot(FTransform.m21(), FTransform.m22()); }
  // This is the square root of the area scale. Scales of 2 and 8 give 4.
  double Scale() const { return std::sqrt(std::abs(FTransform.determinant())); }

  void SelectPen();
  void SelectFont();
  void SelectObject(quint32 Index);
  void Store(quint32 Index, TObject Object) {
    // Indices above kMaxObjectIndex are dropped, which keeps the table bounded.
    if (Index <= kMaxObjectIndex) FObjects[Index] = std::move(Object);
  }
  void CreatePen(const TEmfRecord& R, bool Extended);
  void CreateBrush(const TEmfRecord& R);
  void CreateFont(const TEmfRecord& R);

  std::vector<QPoint> Points(const TEmfRecord& R, qsizetype Offset, quint32 Count, bool Short) const;
  void Poly(const TEmfRecord& R, bool Short, bool Closed, bool FromPosition);
  void PolyPoly(const TEmfRecord& R, bool Short, bool Closed);
  void Figure(const TEmfRecord& R);
  void TextOut(const TEmfRecord& R);
  void StretchDIBits(const TEmfRecord& R);
  void SetWorldTransform(const QTransform& Value);
  void RestoreDC(qint32 Level);

  Canvas& FTarget;
  QTransform FDeviceToDest;
  QSizeF FDevicePerMm;
  QTransform FTransform;  // logical coordinates to destination pixels
  TDcState FState;
  // Each entry was pushed together with one SaveClip on the canvas.
  std::vector<TDcState> FSaved;
  std::map<quint32, TObject> FObjects;
};

void TPlayback::UpdateTransform() {
  const TDcState& S = FState;
  double Sx = 1, Sy = 1;
  // MM_TEXT and unknown modes map one logical unit to one device pixel.
  switch (S.MapMode) {
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      if (S.WindowExt.width() != 0 && S.WindowExt.height() != 0) {
        Sx = S.ViewportExt.width() / S.WindowExt.width();
        Sy = S.ViewportExt.height() / S.WindowExt.height();
      }
      if (S.MapMode == MM_ISOTROPIC) {
        // Isotropic mode uses the smaller scale on both axes with each axis keeping its sign.
        // Window 1000 x 1000 with viewport 500 x -250 gives 0.5 and -0.25, and then 0.25 and
        // -0.25.
        const double Common = std::min(std::abs(Sx), std::abs(Sy));
        Sx = std::copysign(Common, Sx);
        Sy = std::copysign(Common, Sy);
      }
      break;
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS: {
      // Millimetres per logical unit; y grows upwards.
      static const double kUnit[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
      // MM_HIMETRIC is index 1, which is 0.01 mm. At 6 device pixels per mm that makes 0.06 pixels
      // per unit.
      const double Mm = kUnit[S.MapMode - MM_LOMETRIC];
      Sx = Mm * FDevicePerMm.width();
      Sy = -Mm * FDevicePerMm.height();
      break;
    }
    default:
      break;
  }
  // The window origin lands on the viewport origin.
  const QTransform PageToDevice(Sx, 0, 0, Sy, S.ViewportOrg.x() - S.WindowOrg.x() * Sx,
                                S.ViewportOrg.y() - S.WindowOrg.y() * Sy);
  // Points pass through the world transform first, then the page mapping, then the
  // picture-to-destination step.
  FTransform = S.World * PageToDevice * FDeviceToDest;
}

void TPlayback::SelectPen() {
  TCanvasPen Pen = FState.Pen.Pen;
  const double Width = FState.Pen.Width * Scale();
  // A cosmetic width of 0 stays 0 and any larger width becomes 1. A geometric width is scaled and
  // capped, so 20 units at scale 0.06 gives 1.2, which rounds to 1.
  Pen.Width = FState.Pen.Cosmetic ? std::min(FState.Pen.Width, 1) : DeviceCoordinate(std::min(Width, 1e4));
  FTarget.SetPen(Pen);
}

void TPlayback::SelectFont() {
  TCanvasFont Font = FState.Font.Font;
  const double Height = Font.Height * ScaleY();
  Font.Height = DeviceCoordinate(std::clamp(Height, -1e4, 1e4));
  // A nonzero height that rounds to 0 keeps its sign as -1 or 1.
  if (Font.Height == 0 && FState.Font.Font.Height != 0) Font.Height = FState.Font.Font.Height < 0 ? -1 : 1;
  // A rotated world turns the baseline with it.
  const double Turn = std::atan2(-FTransform.m12(), FTransform.m11()) * 1800 / std::numbers::pi;
  // Escapement is in tenths of a degree, and C++ % keeps the sign. A world turned so that m11 is 0
  // and m12 is 1 adds -900.
  Font.Escapement = (Font.Escapement + DeviceCoordinate(Turn)) % 3600;
  // The text colour travels with the font.
  Font.Color = FState.TextColor;
  FTarget.SetFont(Font);
}

void TPlayback::SelectObject(quint32 Index) {
  if (Index & kStockObject) {
    const quint32 Stock = Index & ~kStockObject;
    static const TColor kBrushColors[] = {clWhite, 0xC0C0C0, 0x808080, 0x404040, clBlack};
    // Stock numbers 0 to 4 are brushes from white to black, 5 is the null brush, 6 and 7 are white
    // and black pens, 8 is the null pen, and 10 to 17 all reset the font. Other numbers are
    // ignored.
    if (Stock <= 4) {
      FState.Brush = {kBrushColors[Stock], TBrushStyle::bsSolid};
    } else if (Stock == 5) {
      FState.Brush = {clWhite, TBrushStyle::bsClear};
    } else if (Stock <= 8) {
      FState.Pen = TLogPen{};
      FState.Pen.Pen.Color = Stock == 6 ? clWhite : clBlack;
      if (Stock == 8) FState.Pen.Pen.Style = TPenStyle::psClear;
    } else if (Stock >= 10 && Stock <= 17) {
      FState.Font = TLogFont{};
    }
    return;
  }
  const auto Found = FObjects.find(Index);
  // An unknown index changes nothing. The state keeps copies, so deleting an object later leaves a
  // selected one in use.
  if (Found == FObjects.end()) return;
  if (auto* Pen = std::get_if<TLogPen>(&Found->second)) FState.Pen = *Pen;
  if (auto* Brush = std::get_if<TCanvasBrush>(&Found->second)) FState.Brush = *Brush;
  if (auto* Font = std::get_if<TLogFont>(&Found->second)) FState.Font = *Font;
}

void TPlayback::CreatePen(const TEmfRecord& R, bool Extended) {
  TLogPen Pen;
  quint32 Style;
  // Offsets count from the data after the record's type and size.
  if (Extended) {
    // Index, then the offsets and sizes of a pattern bitmap, then the pen.
    Style = R.UInt32(20);
    Pen.Width = R.Int32(24);
    Pen.Pen.Color = ColorOf(R.UInt32(32));
    Pen.Cosmetic = (Style & PS_GEOMETRIC) == 0;
    // A null brush style makes the pen draw nothing.
    if (R.UInt32(28) == BS_NULL) Style = PS_NULL;
  } else {
    Style = R.UInt32(4);
    Pen.Width = R.Int32(8);
    Pen.Pen.Color = ColorOf(R.UInt32(16));
    // A plain pen of width 0 or 1 is cosmetic and not scaled.
    Pen.Cosmetic = Pen.Width <= 1;
  }
  // A negative width becomes 0.
  Pen.Width = std::max(Pen.Width, 0);
  const quint32 Dash = Style & PS_STYLE_MASK;
  // User and alternate styles draw solid.
  Pen.Pen.Style = Dash <= 6 ? static_cast<TPenStyle>(Dash) : TPenStyle::psSolid;
  Pen.Pen.Geometric = !Pen.Cosmetic;
  const quint32 Cap = Style & PS_ENDCAP_MASK;
  // Any other cap value draws round.
  Pen.Pen.EndCap = Cap == PS_ENDCAP_SQUARE ? TPenEndCap::pecSquare
                   : Cap == PS_ENDCAP_FLAT ? TPenEndCap::pecFlat
                                           : TPenEndCap::pecRound;
  Store(R.UInt32(0), Pen);
}

void TPlayback::CreateBrush(const TEmfRecord& R) {
  const quint32 Style = R.UInt32(4);
  TCanvasBrush Brush{ColorOf(R.UInt32(8)), TBrushStyle::bsSolid};
  if (Style == BS_NULL) Brush.Style = TBrushStyle::bsClear;
  if (Style == BS_HATCHED) {
    const quint32 Hatch = R.UInt32(12);
    // Hatch codes 0 to 5 are offsets from bsHorizontal, so 2 gives the third hatched style. Larger
    // codes draw solid.
    Brush.Style = Hatch <= 5 ? static_cast<TBrushStyle>(static_cast<int>(TBrushStyle::bsHorizontal) + Hatch)
                             : TBrushStyle::bsSolid;
  }
  Store(R.UInt32(0), Brush);
}

void TPlayback::CreateFont(const TEmfRecord& R) {
  // Index, then the logical font: height, width, escapement, orientation,
  // weight, italic, underline, strike-out and character set bytes, four
  // more bytes, and a face name of 32 UTF-16 units.
  TLogFont Font;
  Font.Font.Height = R.Int32(4);
  Font.Font.Escapement = R.Int32(12) % 3600;
  int Style = 0;
  // A weight of 400 stays regular, while 600 and above, such as 700, is bold.
  if (R.Int32(20) >= 600) Style |= fsBold;
  if (R.Byte(24)) Style |= fsItalic;
  if (R.Byte(25)) Style |= fsUnderline;
  if (R.Byte(26)) Style |= fsStrikeOut;
  Font.Font.Style = Style;
  Font.Font.Charset = R.Byte(27);
  QString Name = R.Utf16(32, 32);
  // The name ends at its first NUL.
  Name.truncate(Name.indexOf(QChar(0)) < 0 ? Name.size() : Name.indexOf(QChar(0)));
  // A blank face name keeps the canvas's default face.
  if (!Name.trimmed().isEmpty()) Font.Font.Name = Name;
  Store(R.UInt32(0), Font);
}

std::vector<QPoint> TPlayback::Points(const TEmfRecord& R, qsizetype Offset, quint32 Count, bool Short) const {
  const qint64 Size = Short ? 4 : 8;
  R.Bytes(Offset, Size * Count);  // checks that all the points are there
  std::vector<QPoint> Result;
  Result.reserve(Count);
  for (quint32 I = 0; I < Count; ++I) {
    // I * Size is computed in 64 bits, so a large count cannot wrap.
    const qsizetype At = Offset + static_cast<qsizetype>(I * Size);
    Result.push_back(Map(Short ? R.Point16(At) : R.Point(At)));
  }
  return Result;
}

void TPlayback::Poly(const TEmfRecord& R, bool Short, bool Closed, bool FromPosition) {
  // Bounds, count, points.
  std::vector<QPoint> Device = Points(R, 20, R.UInt32(16), Short);
  // An empty point list draws nothing and leaves the current position as it was.
  if (Device.empty()) return;
  if (FromPosition) {
    // The current position becomes the first vertex.
    Device.insert(Device.begin(), Map(FState.Position));
    // After the insert, Device.size() - 2 indexes the record's last point. With three points the
    // size is 4 and the offset is 20 + 8 * 2, the third point.
    FState.Position = Short ? QPointF(R.Point16(20 + 4 * qsizetype(Device.size() - 2)))
                            : QPointF(R.Point(20 + 8 * qsizetype(Device.size() - 2)));
  }
  if (Closed)
    FTarget.Polygon(Device);
  else
    FTarget.Polyline(Device);
}

void TPlayback::PolyPoly(const TEmfRecord& R, bool Short, bool Closed) {
  // Bounds, number of figures, total points, the point count of each
  // figure, then all the points.
  const quint32 Figures = R.UInt32(16), Total = R.UInt32(20);
  // This checks that the whole per-figure count array is inside the record.
  R.Bytes(24, 4 * qint64(Figures));
  const std::vector<QPoint> All = Points(R, 24 + 4 * qsizetype(Figures), Total, Short);
  std::size_t First = 0;
  for (quint32 F = 0; F < Figures; ++F) {
    const quint32 Count = R.UInt32(24 + 4 * qsizetype(F));
    // A count past the points remaining throws, which stops playback and marks the picture
    // damaged. Points beyond the last figure's count are not drawn.
    if (Count > All.size() - First)
      throw EEmfRecordError(QStringLiteral("Metafile figure of %1 points past the record's %2").arg(Count).arg(Total));
    const std::span<const QPoint> Figure(All.data() + First, Count);
    if (Closed)
      FTarget.Polygon(Figure);
    else
      FTarget.Polyline(Figure);
    First += Count;
  }
}

// Rectangle, rounded rectangle and ellipse; drawn as polygons when the
// world is rotated or sheared.
void TPlayback::Figure(const TEmfRecord& R) {
  const QRect Box = R.Box(0);
  if (AxisAligned()) {
    const TRect D = MapBox(Box);
    if (R.Type() == EMR_RECTANGLE) FTarget.Rectangle(D.Left, D.Top, D.Right, D.Bottom);
    if (R.Type() == EMR_ELLIPSE) FTarget.Ellipse(D.Left, D.Top, D.Right, D.Bottom);
    if (R.Type() == EMR_ROUNDRECT) {
      const QPoint Corner = R.Point(16);
      // The corner ellipse's width and height scale with their own axes.
      FTarget.RoundRect(D.Left, D.Top, D.Right, D.Bottom, DeviceCoordinate(std::abs(Corner.x() * ScaleX())),
                        DeviceCoordinate(std::abs(Corner.y() * ScaleY())));
    }
    return;
  }
  // Under rotation or shear a rounded rectangle is drawn with its four plain corners.
  std::vector<QPoint> Outline;
  if (R.Type() == EMR_ELLIPSE) {
    const QPointF Centre((double(Box.left()) + Box.right()) / 2, (double(Box.top()) + Box.bottom()) / 2);
    const double Rx = (double(Box.right()) - Box.left()) / 2, Ry = (double(Box.bottom()) - Box.top()) / 2;
    for (int I = 0; I < kEllipseSegments; ++I) {
      // The ellipse becomes a closed polygon of 64 points.
      const double A = 2 * std::numbers::pi * I / kEllipseSegments;
      Outline.push_back(Map(Centre + QPointF(Rx * std::cos(A), Ry * std::sin(A))));
    }
  } else {
    for (QPoint Corner : {QPoint(Box.left(), Box.top()), QPoint(Box.right(), Box.top()),
                          QPoint(Box.right(), Box.bottom()), QPoint(Box.left(), Box.bottom())})
      Outline.push_back(Map(Corner));
  }
  FTarget.Polygon(Outline);
}

void TPlayback::TextOut(const TEmfRecord& R) {
  // Bounds, graphics mode, two scales, then the text: reference point,
  // character count, offset of the characters, options, rectangle, offset
  // of the advances (offsets count from the record's start).
  constexpr qsizetype kText = 28;
  const quint32 Count = R.UInt32(kText + 8), Options = R.UInt32(kText + 16);
  if (Options & ETO_GLYPH_INDEX) return;  // glyph numbers of a font we do not have
  // Record offsets count from the record's start, including its 8-byte type and size, while the
  // accessors start after it; hence the -8.
  const QString Text = R.Utf16(qsizetype(R.UInt32(kText + 12)) - 8, Count);
  const bool UpdatePosition = FState.TextAlign & TA_UPDATECP;
  // With TA_UPDATECP the current position replaces the record's reference point.
  const QPointF Reference = UpdatePosition ? FState.Position : QPointF(R.Point(kText));

  // The scaled font must be on the canvas before the text is measured.
  SelectFont();
  TTextOutOptions Out;
  double LogicalWidth = 0;
  const quint32 DxOffset = R.UInt32(kText + 36);
  if (DxOffset != 0 && Count > 0) {
    // With ETO_PDY each entry is an x,y pair, but only the x advance is read.
    const qint64 Step = Options & ETO_PDY ? 8 : 4;
    R.Bytes(qsizetype(DxOffset) - 8, Step * Count);
    double Sum = 0;
    int Placed = 0;
    for (quint32 I = 0; I < Count; ++I) {
      Sum += R.Int32(qsizetype(DxOffset) - 8 + qsizetype(I * Step));
      // Advances are summed in logical units and rounded at each edge, so rounding errors do not
      // pile up. Three advances of 10 at scale 0.25 give edges 3, 5 and 8, so the advances are 3,
      // 2 and 3.
      const int Edge = DeviceCoordinate(Sum * ScaleX());
      Out.Advances.push_back(Edge - Placed);
      Placed = Edge;
    }
    LogicalWidth = Sum;
  }
  const TTextExtents Extents = FTarget.TextExtents(Text);
  const double Width =
      Out.Advances.empty() ? Extents.Width() : std::accumulate(Out.Advances.begin(), Out.Advances.end(), 0.0);
  // Without advances, the measured width is turned back into logical units so TA_UPDATECP can
  // advance.
  if (Out.Advances.empty() && ScaleX() > 0) LogicalWidth = Width / ScaleX();

  // From the reference point to the cell's top-left corner, along the baseline.
  double Dx = 0, Dy = 0;
  // Alignment 6 centres the text (Dx = -Width / 2), 2 right-aligns it (Dx = -Width), and 0 leaves
  // the reference point at the left.
  if ((FState.TextAlign & TA_CENTER) == TA_CENTER)
    Dx = -Width / 2;
  else if (FState.TextAlign & TA_RIGHT)
    Dx = -Width;
  // The ascent is taken as 0.8 of the cell height, so a 50-pixel cell moves up 40.
  if ((FState.TextAlign & TA_BASELINE) == TA_BASELINE)
    Dy = -Extents.Height * kAscentShare;
  else if (FState.TextAlign & TA_BOTTOM)
    Dy = -Extents.Height;
  // The shift is turned with the escapement, counter-clockwise on a y-down page. At 900, Dx = -100
  // moves the point 100 pixels down.
  const double Angle = FTarget.Font().Escapement * std::numbers::pi / 1800;
  const QPointF Anchor = FTransform.map(Reference);
  const double X = Anchor.x() + Dx * std::cos(Angle) + Dy * std::sin(Angle);
  const double Y = Anchor.y() - Dx * std::sin(Angle) + Dy * std::cos(Angle);

  const QRect Box = R.Box(kText + 20);
  // An empty or inverted rectangle neither fills nor clips.
  if ((Options & (ETO_OPAQUE | ETO_CLIPPED)) && Box.right() > Box.left() && Box.bottom() > Box.top()) {
    const TRect Rect = MapBox(Box);
    if (Options & ETO_OPAQUE) {
      FTarget.SetBrush({FState.BkColor, TBrushStyle::bsSolid});
      FTarget.FillRect(Rect);
    }
    if (Options & ETO_CLIPPED) Out.ClipRect = Rect;
  }
  // The brush carries the background colour and mode to the canvas's TextOut.
  FTarget.SetBrush({FState.BkColor, FState.BkMode == OPAQUE ? TBrushStyle::bsSolid : TBrushStyle::bsClear});
  FTarget.TextOut(DeviceCoordinate(X), DeviceCoordinate(Y), Text, Out);
  // Only logical x advances, even for turned text.
  if (UpdatePosition) FState.Position += QPointF(LogicalWidth, 0);
}

void TPlayback::StretchDIBits(const TEmfRecord& R) {
  // Bounds, destination and source corners, source size, offsets and sizes
  // of the bitmap header and bits (from the record's start), colour usage,
  // raster operation, destination size.
  const QPoint DestAt = R.Point(16), SrcAt = R.Point(24);
  const QSize SrcSize(R.Int32(32), R.Int32(36)), DestSize(R.Int32(64), R.Int32(68));
  const quint32 InfoOffset = R.UInt32(40), InfoSize = R.UInt32(44), BitsOffset = R.UInt32(48), BitsSize = R.UInt32(52);
  // Only copies of pixels in their own colours are drawn; other raster
  // operations combine with what lies below, which the canvas cannot do.
  if (R.UInt32(56) != DIB_RGB_COLORS || R.UInt32(60) != SRCCOPY || InfoSize < 12) return;
  const QByteArrayView Info = R.Bytes(qsizetype(InfoOffset) - 8, InfoSize);
  const QByteArrayView Bits = R.Bytes(qsizetype(BitsOffset) - 8, BitsSize);
  // A bitmap file of the record's header and bits.
  QByteArray File(14, '\0');
  File[0] = 'B';
  File[1] = 'M';
  qToLittleEndian<quint32>(quint32(14 + Info.size() + Bits.size()), File.data() + 2);
  qToLittleEndian<quint32>(quint32(14 + Info.size()), File.data() + 10);
  File.append(Info.data(), Info.size()).append(Bits.data(), Bits.size());
  TBitmap Bitmap;
  Bitmap.LoadFromData(File);
  QImage Image = Bitmap.Image();
  if (Image.isNull() || SrcSize.width() == 0 || SrcSize.height() == 0) return;
  // Source rows count from the bottom of a bottom-up bitmap. Only the part
  // of the source inside the bitmap is copied.
  const bool BottomUp = InfoSize < 40 || qFromLittleEndian<qint32>(Info.data() + 8) > 0;
  const qint64 Left = std::min<qint64>(SrcAt.x(), qint64(SrcAt.x()) + SrcSize.width());
  const qint64 Width = std::abs(qint64(SrcSize.width())), Height = std::abs(qint64(SrcSize.height()));
  // With negative sizes the range starts at its smaller end. Bottom-up, a range from 0 with height
  // 10 in a 100-row image starts at row 90.
  const qint64 Bottom = std::min<qint64>(SrcAt.y(), qint64(SrcAt.y()) + SrcSize.height());
  const qint64 Top = BottomUp ? Image.height() - Bottom - Height : Bottom;
  // A source range reaching outside the bitmap draws nothing.
  if (Left < 0 || Top < 0 || Left + Width > Image.width() || Top + Height > Image.height()) return;
  Image = Image.copy(int(Left), int(Top), int(Width), int(Height));
  // The image is mirrored on an axis only when source and destination sizes disagree in sign
  // there.
  const bool FlipX = (SrcSize.width() < 0) != (DestSize.width() < 0);
  const bool FlipY = (SrcSize.height() < 0) != (DestSize.height() < 0);
  if (FlipX || FlipY) Image = Image.mirrored(FlipX, FlipY);
  const QPointF Corner(DestAt), Opposite(double(DestAt.x()) + DestSize.width(), double(DestAt.y()) + DestSize.height());
  // Normalizing turns negative destination sizes into a proper rectangle.
  FTarget.StretchDraw(MapBox(QRectF(Corner, Opposite).normalized()), Image, true);
}

void TPlayback::SetWorldTransform(const QTransform& Value) {
  // A matrix with a non-finite entry is ignored, and the previous world stays.
  for (double M : {Value.m11(), Value.m12(), Value.m21(), Value.m22(), Value.dx(), Value.dy()})
    if (!std::isfinite(M)) return;
  FState.World = Value;
}

void TPlayback::RestoreDC(qint32 Level) {
  // Negative: that many levels back; positive: the state of that save.
  const qint64 Back = Level < 0 ? -qint64(Level) : qint64(FSaved.size()) - Level + 1;
  if (Level == 0 || Back < 1 || Back > qint64(FSaved.size())) return;
  for (qint64 I = 0; I < Back; ++I) {
    FState = FSaved.back();
    FSaved.pop_back();
    // Each popped state also pops the canvas clip saved with it.
    FTarget.RestoreClip();
  }
}

void TPlayback::Play(const TEmfRecord& R) {
  switch (R.Type()) {
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
      const bool Short = R.Type() == EMR_POLYGON16 || R.Type() == EMR_POLYLINE16 || R.Type() == EMR_POLYLINETO16;
      // The pen is chosen anew before each drawing because the transform, and with it the pen's
      // scale, may have changed.
      SelectPen();
      FTarget.SetBrush(FState.Brush);
      Poly(R, Short, R.Type() == EMR_POLYGON || R.Type() == EMR_POLYGON16,
           R.Type() == EMR_POLYLINETO || R.Type() == EMR_POLYLINETO16);
      break;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
      SelectPen();
      FTarget.SetBrush(FState.Brush);
      PolyPoly(R, R.Type() == EMR_POLYPOLYGON16 || R.Type() == EMR_POLYPOLYLINE16,
               R.Type() == EMR_POLYPOLYGON || R.Type() == EMR_POLYPOLYGON16);
      break;
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
    case EMR_ELLIPSE:
      SelectPen();
      FTarget.SetBrush(FState.Brush);
      Figure(R);
      break;
    case EMR_MOVETOEX:
      FState.Position = R.Point(0);
      break;
    case EMR_LINETO: {
      SelectPen();
      // The line runs from the current position, which then moves to the end point in logical
      // units.
      const QPoint Line[2] = {Map(FState.Position), Map(R.Point(0))};
      FTarget.Polyline(Line);
      FState.Position = R.Point(0);
      break;
    }
    case EMR_EXTTEXTOUTW:
      TextOut(R);
      break;
    case EMR_STRETCHDIBITS:
      StretchDIBits(R);
      break;
    case EMR_SETWINDOWEXTEX:
      // Zero extents are stored as given; UpdateTransform leaves the scale at 1 for them.
      FState.WindowExt = QSizeF(R.Int32(0), R.Int32(4));
      break;
    case EMR_SETWINDOWORGEX:
      FState.WindowOrg = R.Point(0);
      break;
    case EMR_SETVIEWPORTEXTEX:
      FState.ViewportExt = QSizeF(R.Int32(0), R.Int32(4));
      break;
    case EMR_SETVIEWPORTORGEX:
      FState.ViewportOrg = R.Point(0);
      break;
    case EMR_SETMAPMODE:
      FState.MapMode = R.UInt32(0);
      break;
    case EMR_SETWORLDTRANSFORM:
      // The six floats are m11, m12, m21, m22, dx, dy.
      SetWorldTransform(QTransform(R.Float(0), R.Float(4), R.Float(8), R.Float(12), R.Float(16), R.Float(20)));
      break;
    case EMR_MODIFYWORLDTRANSFORM: {
      const QTransform Given(R.Float(0), R.Float(4), R.Float(8), R.Float(12), R.Float(16), R.Float(20));
      switch (R.UInt32(24)) {
        case MWT_IDENTITY:
          SetWorldTransform(QTransform());
          break;
        case MWT_LEFTMULTIPLY:
          // With Qt's row-vector product, Given acts on points before the existing world.
          SetWorldTransform(Given * FState.World);
          break;
        case MWT_RIGHTMULTIPLY:
          SetWorldTransform(FState.World * Given);
          break;
        case MWT_SET:
          SetWorldTransform(Given);
          break;
        default:
          break;
      }
      break;
    }
    case EMR_SAVEDC:
      // Past the cap a SaveDC is ignored and saves no clip, keeping states and clips paired.
      if (FSaved.size() == kMaxSavedStates) break;
      FSaved.push_back(FState);
      FTarget.SaveClip();
      break;
    case EMR_RESTOREDC:
      RestoreDC(R.Int32(0));
      break;
    case EMR_INTERSECTCLIPRECT:
      // The clip is taken in destination pixels, narrowing the current one.
      FTarget.IntersectClipRect(MapBox(R.Box(0)));
      break;
    case EMR_SETTEXTCOLOR:
      FState.TextColor = ColorOf(R.UInt32(0));
      break;
    case EMR_SETBKCOLOR:
      FState.BkColor = ColorOf(R.UInt32(0));
      break;
    case EMR_SETBKMODE:
      FState.BkMode = R.UInt32(0);
      break;
    case EMR_SETTEXTALIGN:
      FState.TextAlign = R.UInt32(0);
      break;
    case EMR_CREATEPEN:
      CreatePen(R, false);
      break;
    case EMR_EXTCREATEPEN:
      CreatePen(R, true);
      break;
    case EMR_CREATEBRUSHINDIRECT:
      CreateBrush(R);
      break;
    case EMR_EXTCREATEFONTINDIRECTW:
      CreateFont(R);
      break;
    case EMR_SELECTOBJECT:
      SelectObject(R.UInt32(0));
      break;
    case EMR_DELETEOBJECT:
      // Only the table entry goes; a state that selected the object keeps its copy.
      FObjects.erase(R.UInt32(0));
      break;
    default:
      // Returning skips the transform rebuild, which only handled records need.
      return;  // a record this player does not draw
  }
  // The transform is rebuilt after every handled record, whether or not it changed the mapping.
  UpdateTransform();
}

}  // namespace

bool TEmfPlayer::Play(QByteArrayView Data) {
  TEmfReader Reader(Data);
  // An unreadable header draws nothing and reports failure.
  if (!Reader.Valid()) return false;
  TPlayback Playback(FTarget, FDest, Reader.Header());
  FTarget.SaveClip();
  // The clip keeps drawing inside the destination rectangle.
  FTarget.IntersectClipRect(FDest);
  bool Intact = true;
  try {
    TEmfRecord Record(0, {});
    while (Reader.Next(Record)) Playback.Play(Record);
    Intact = !Reader.Damaged();
  } catch (const EEmfRecordError&) {
    Intact = false;
  }
  // The loop runs SavedLevels() + 1 times: once per unbalanced SaveDC and once for the save above.
  // Two unbalanced saves give three restores.
  for (int I = Playback.SavedLevels(); I >= 0; --I) FTarget.RestoreClip();
  return Intact;
}
