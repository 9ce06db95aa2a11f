#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "objects/html_tags.h"
#include "objects/text_align.h"
#include "platform/canvas.h"

class TFont;
class TfrxReport;

// Lays out and draws the text of a memo so that line breaks and character
// positions are the same on every device. All measuring and wrapping happen
// on a private canvas at DefPPI (600 dots per inch); when drawing, the
// characters are measured again on the target and the difference is spread
// over the characters (or the spaces of justified text) through explicit
// per-character advances, and likewise the difference in line heights over
// the gaps between lines (the Wysiwyg mode).
//
// Use: Lock, then SetFont, SetOptions, SetGaps, SetDimensions, SetText,
// SetParaBreaks, then DrawText or the questions (CalcHeight, CalcWidth,
// GetOutBoundsText ...), then Unlock. Drawing and CalcWidth consume the run
// boundaries of the markup, so SetText comes again before each of them.
class TfrxDrawText {
 public:
  static constexpr int DefPPI = 600;
  static constexpr int ScrPPI = 96;
  // Paragraph flags of an output line.
  static constexpr int ParagraphStart = 1;
  static constexpr int ParagraphEnd = 2;

  TfrxDrawText();
  ~TfrxDrawText();
  TfrxDrawText(const TfrxDrawText&) = delete;
  TfrxDrawText& operator=(const TfrxDrawText&) = delete;

  // One lock, shared by every engine of the process, around every use.
  static void Lock();
  static void Unlock();

  void SetFont(const TFont& Font);
  void SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak, bool Clipped, bool Wysiwyg,
                  int Rotation);
  // First-line indent, space after every character, space below every line;
  // object pixels.
  void SetGaps(double ParagraphGap, double CharSpacing, double LineSpacing);
  // OriginalRect: the text area in object pixels at scale 1; ScaledRect: the
  // same area on the device.
  void SetDimensions(double ScaleX, double ScaleY, double PrintScale, const TRect& OriginalRect,
                     const TRect& ScaledRect);
  // Parses the markup of the source lines and wraps them.
  void SetText(const QStringList& Lines);
  // The text begins (First) or ends (Last) inside a paragraph.
  void SetParaBreaks(bool FirstParaBreak, bool LastParaBreak);

  // Draws the wrapped text into ScaledRect.
  void DrawText(Canvas& Target, TfrxHAlign HAlign, TfrxVAlign VAlign);

  // Character height and line height in object pixels.
  double TextHeight() const;
  double LineHeight() const;
  // Height and width the wrapped text needs, object pixels.
  double CalcHeight() const;
  double CalcWidth();
  // What is left below the last whole line that fits in OriginalRect.
  double UnusedSpace() const;
  // The source text of the lines that fit (after GetOutBoundsText).
  QString GetInBoundsText() const { return FPlainText; }
  // The source text that does not fit into OriginalRect, with the markup
  // state it starts in; ParaBreak tells whether it continues a paragraph.
  QString GetOutBoundsText(bool& ParaBreak);
  // Text without its markup.
  QString DeleteTags(const QString& Text);
  // The output lines joined with line breaks.
  QString WrappedText() const;

  // Output lines, their paragraph flags and their markup.
  int LineCount() const { return static_cast<int>(FLines.size()); }
  const QString& Line(int Index) const { return FLines[Index]; }
  int LineFlags(int Index) const { return FFlags[Index]; }
  const TfrxHTMLTagsList& HTMLTags() const { return FTags; }

  bool UseDefaultCharset = false;

 private:
  int MeasureLine(Canvas& On, const QString& Text, TfrxHTMLTags Tags, int Spacing, bool Cumulative);
  void WrapLine(QString Line, int Full, int Spacing, int First);
  void DrawTextLine(Canvas& Target, int Index, TfrxHAlign Align, int Width, int X, int Y);
  void SetTargetStyle(Canvas& Target, const TfrxHTMLTag& Tag);
  int TargetHeight(const Canvas& Target, int Size) const;
  int BlockHeight(const Canvas& Target) const;
  int MeasuringHeight() const;

  // Measuring happens on a canvas of our own.
  QImage FMeasureImage;
  std::unique_ptr<QPainter> FMeasurePainter;
  std::unique_ptr<Canvas> FMeasureCanvas;

  TCanvasFont FFont;  // the measuring font at 600 dpi
  int FFontSize = 10;

  bool FWordWrap = true;
  bool FHTMLTags = false;
  bool FRTLReading = false;
  bool FWordBreak = false;
  bool FClipped = true;
  bool FWysiwyg = true;
  int FRotation = 0;
  // Of the rotation angle.
  double FCos = 1;
  double FSin = 0;

  double FParagraphGap = 0;
  double FCharSpacing = 0;
  double FLineSpacing = 0;

  double FScaleX = 1;
  double FScaleY = 1;
  double FPrintScale = 1;
  TRect FOriginalRect;
  TRect FScaledRect;

  QStringList FLines;
  std::vector<int> FFlags;
  QString FPlainText;
  TfrxHTMLTagsList FTags;
  // Per-character widths and advances, grown as lines need.
  std::vector<int> FWidths;
  std::vector<int> FAdvances;
};

// Holds the engine lock for a scope.
class TfrxDrawTextLock {
 public:
  TfrxDrawTextLock() { TfrxDrawText::Lock(); }
  ~TfrxDrawTextLock() { TfrxDrawText::Unlock(); }
  TfrxDrawTextLock(const TfrxDrawTextLock&) = delete;
  TfrxDrawTextLock& operator=(const TfrxDrawTextLock&) = delete;
};

// The program-wide engine, and the engine of a report (the program-wide
// one for objects outside any report).
TfrxDrawText& frxDrawText();
TfrxDrawText& frxDrawTextOf(TfrxReport* Report);
