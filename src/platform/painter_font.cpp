#include "platform/painter_font.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/font.h"

namespace {

// Round to nearest, halves to the even neighbour.
int RoundEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// Pixel size of a font of the given height: a negative height is the
// character (em) height, a positive one the cell height.
QFont ToQFont(const TCanvasFont& Font, const QPaintDevice* Device) {
  QFont Result(Font.Name);
  Result.setBold(Font.Style & fsBold);
  Result.setItalic(Font.Style & fsItalic);
  Result.setUnderline(Font.Style & fsUnderline);
  Result.setStrikeOut(Font.Style & fsStrikeOut);
  Result.setKerning(false);
  // Advances must not depend on the device: outlines unhinted everywhere.
  Result.setHintingPreference(QFont::PreferNoHinting);
  // A damaged file may give any font size. A character larger than this
  // (about 490 points measured at 600 dpi, 3000 points on the screen) is
  // rasterised into images of hundreds of megabytes and is drawn at this
  // size instead; no report needs a larger one.
  constexpr double LargestPixelSize = 4096;
  const double Height = Font.Height == 0 ? -13 : Font.Height;
  Result.setPixelSize(RoundEven(std::clamp(std::abs(Height), 1.0, LargestPixelSize)));
  if (Height > 0) {
    const int Cell = QFontMetrics(Result, Device).height();
    if (Cell > 0) Result.setPixelSize(RoundEven(std::clamp(Height * Height / Cell, 1.0, LargestPixelSize)));
  }
  return Result;
}

// Fonts kept per thread; the most recently used first.
constexpr std::size_t kKeptFonts = 32;

}  // namespace

std::shared_ptr<const TPainterFont> TPainterFont::Of(const TCanvasFont& Font, const QPaintDevice* Device) {
  thread_local std::vector<std::shared_ptr<const TPainterFont>> Kept;
  const auto Found =
      std::find_if(Kept.begin(), Kept.end(), [&](const auto& Entry) { return Entry->Fits(Font, Device); });
  if (Found != Kept.end()) {
    std::rotate(Kept.begin(), Found, Found + 1);
    return Kept.front();
  }
  if (Kept.size() == kKeptFonts) Kept.pop_back();
  Kept.insert(Kept.begin(), std::make_shared<const TPainterFont>(Font, Device));
  return Kept.front();
}

TPainterFont::TPainterFont(const TCanvasFont& Font, const QPaintDevice* Device)
    : FKey(Font),
      FDpiX(Device->logicalDpiX()),
      FDpiY(Device->logicalDpiY()),
      FFont(ToQFont(Font, Device)),
      FMetrics(FFont, Device),
      FRaw(QRawFont::fromFont(FFont)),
      FAscent(FMetrics.ascent()),
      FHeight(FMetrics.height()) {}

bool TPainterFont::Fits(const TCanvasFont& Font, const QPaintDevice* Device) const {
  return FKey == Font && FDpiX == Device->logicalDpiX() && FDpiY == Device->logicalDpiY();
}

const TPainterFont::TGlyph& TPainterFont::Glyph(QChar C) const {
  const char16_t Unit = C.unicode();
  if (Unit < FLatin1.size()) {
    if (!FLatin1Known[Unit]) {
      FLatin1[Unit] = MakeGlyph(C);
      FLatin1Known[Unit] = true;
    }
    return FLatin1[Unit];
  }
  const auto Found = FOthers.find(Unit);
  if (Found != FOthers.end()) return Found->second;
  return FOthers.emplace(Unit, MakeGlyph(C)).first->second;
}

TPainterFont::TGlyph TPainterFont::MakeGlyph(QChar C) const {
  TGlyph Result;
  if (!FRaw.isValid() || C.isSurrogate() || C.direction() == QChar::DirR || C.direction() == QChar::DirAL)
    return Result;
  int Count = 1;
  if (!FRaw.glyphIndexesForChars(&C, 1, &Result.Index, &Count) || Count != 1) return Result;
  if (Result.Index == 0 && C.isPrint()) return Result;
  QPointF Advance;
  FRaw.advancesForGlyphIndexes(&Result.Index, &Advance, 1);
  // Each advance rounded on its own, as the per-character measure does.
  Result.Advance = qRound(Advance.x());
  // The engine's box of the glyph is that of the image it paints: the
  // outline's box (synthesised bold and slant included) rounded out.
  const QRectF Box = FRaw.boundingRect(Result.Index);
  Result.Ink = QRect(QPoint(int(std::floor(Box.left())), int(std::floor(Box.top()))),
                     QPoint(int(std::ceil(Box.right())) - 1, int(std::ceil(Box.bottom())) - 1));
  Result.Direct = true;
  return Result;
}
