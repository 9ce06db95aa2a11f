#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>

#include "platform/canvas.h"

class QPaintDevice;

// A canvas font as Qt draws and measures it at one device resolution, with
// the glyph, rounded advance and ink box of each character looked up once.
// A report draws thousands of texts in a handful of fonts, page after page:
// the fonts are kept for the thread (the most recently used few), so that
// neither a font nor a character is resolved again for every canvas.
class TPainterFont {
 public:
  // A UTF-16 unit in the font's own face. Direct is false when the general
  // text path must handle it: a surrogate, a right-to-left letter, or a
  // printable character the face lacks (Qt falls back to another face).
  // Ink bounds the pixels the glyph paints, relative to its origin on the
  // baseline.
  struct TGlyph {
    quint32 Index = 0;
    int Advance = 0;
    QRect Ink;
    bool Direct = false;
  };

  // The font for Font on Device: one already made for the same font and
  // resolution, or a new one.
  static std::shared_ptr<const TPainterFont> Of(const TCanvasFont& Font, const QPaintDevice* Device);

  TPainterFont(const TCanvasFont& Font, const QPaintDevice* Device);
  TPainterFont(const TPainterFont&) = delete;
  TPainterFont& operator=(const TPainterFont&) = delete;

  // Whether this is the font for Font on a device of that resolution.
  bool Fits(const TCanvasFont& Font, const QPaintDevice* Device) const;
  const QFont& Font() const { return FFont; }
  const QFontMetrics& Metrics() const { return FMetrics; }
  const QRawFont& Raw() const { return FRaw; }
  int Ascent() const { return FAscent; }
  int Height() const { return FHeight; }
  const TGlyph& Glyph(QChar C) const;

 private:
  TGlyph MakeGlyph(QChar C) const;

  TCanvasFont FKey;
  int FDpiX;
  int FDpiY;
  QFont FFont;
  QFontMetrics FMetrics;
  QRawFont FRaw;
  int FAscent;
  int FHeight;
  mutable std::array<TGlyph, 256> FLatin1{};
  mutable std::array<bool, 256> FLatin1Known{};
  mutable std::unordered_map<char16_t, TGlyph> FOthers;
};
