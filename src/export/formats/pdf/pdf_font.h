#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"

// Values of a font's outline metrics, in thousandths of an em.
struct TfrxPDFFontMetrics {
  int BBoxLeft = 0, BBoxBottom = 0, BBoxRight = 0, BBoxTop = 0;
  double ItalicAngle = 0;  // degrees, negative when slanted to the right
  int Ascent = 0;
  int Descent = 0;  // negative below the baseline
  int InternalLeading = 0;
  int CellHeight = 0;
  int Weight = 400;
  int AvgCharWidth = 0;
  int MaxCharWidth = 0;
  QChar DefaultChar = QLatin1Char(' ');
};

// One face and style of the document: the installed font file that
// fontconfig chooses for the report's face name, its metrics, the glyphs the
// document shows by index (composite fonts) with their advances, and the
// font file or a subset of it for embedding.
class TfrxPDFFont {
 public:
  // Selects the file for Font's face, bold and italic style. A face that
  // has no outline file falls back to "Arial".
  explicit TfrxPDFFont(const TFont& Font);
  ~TfrxPDFFont();
  TfrxPDFFont(const TfrxPDFFont&) = delete;
  TfrxPDFFont& operator=(const TfrxPDFFont&) = delete;

  TFont SourceFont;
  QByteArray Name;  // resource name "/F<index>"

  // The face name the report asked for, before any fallback.
  const QString& RequestedName() const { return FRequestedName; }
  const TfrxPDFFontMetrics& Metrics() const { return FMetrics; }
  const QString& FileName() const { return FFileName; }
  const std::vector<quint16>& UsedAlphabet() const { return FUsedAlphabet; }
  const std::vector<int>& Widths() const { return FWidths; }
  const std::vector<QString>& UsedAlphabetUnicode() const { return FUsedAlphabetUnicode; }
  // The face maps character codes to its own pictures, not to Unicode
  // letters (Symbol, Wingdings): its glyphs have no standard names.
  bool Symbolic() const { return FSymbolic; }
  // The font descriptor's /Flags: fixed pitch, serif, symbolic or not, italic.
  int DescriptorFlags() const;

  // Shapes Str and returns its glyph indices in visual order, one 16-bit unit
  // each; records every glyph not seen before with its advance and text.
  QString RemapString(const QString& Str, bool RTL);
  // The characters of Str in visual order, when each is shown by its own
  // glyph, the one the face's character map gives it: a reader that has the
  // face then shows the same glyphs from the characters alone. False when
  // shaping makes other glyphs (joined letters, ligatures, marks) or the
  // face is symbolic.
  bool Characters(const QString& Str, bool RTL, std::u32string& Out);
  // The advance of the glyph that shows Ch, thousandths of an em.
  int CharWidth(char32_t Ch) const;
  // The PDF name of the face: reserved characters as #xx, ",Bold" and/or
  // "Italic" appended for the style.
  QByteArray GetFontName() const;
  // The whole font file, or an empty array when the file is not a single
  // TrueType font (a collection or a CFF outline cannot be embedded as is).
  QByteArray GetFontFile() const;
  // A TrueType font made of the glyphs of UsedAlphabet under their own
  // indices, or an empty array when the face has no TrueType outlines.
  QByteArray GetFontSubset() const;
  // The character map that lets readers extract the used glyphs' text.
  QByteArray ToUnicodeText() const;

 private:
  struct Face;
  bool Open(const QString& Family);
  void FillOutlineTextMetrix();
  // Adds a glyph not seen before, with its advance and the text it shows.
  void Record(quint32 Glyph, const QString& Text);
  // Runs the shaper over Str; the glyphs stay in the face's buffer.
  unsigned Shape(const QString& Str, bool RTL);

  QString FRequestedName;
  std::unique_ptr<Face> FFace;
  QString FFileName;
  int FFaceIndex = 0;
  bool FSymbolic = false;
  TfrxPDFFontMetrics FMetrics;
  std::vector<quint16> FUsedAlphabet;
  std::vector<int> FWidths;
  std::vector<QString> FUsedAlphabetUnicode;
  std::vector<int> FSlot;  // per glyph index: position in FUsedAlphabet, or -1
};
