#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "platform/canvas.h"

class TGraphic;

// A Rich Text Format document laid out for the rich-text view: the RTF is
// read into the document tree (TGmlRtf) and turned into paragraphs (with
// alignment, indents and spacing), runs (font, size, bold, italic,
// underline, strike-out, colour, sub- and superscript), tabs, line breaks,
// table rows (their cells separated by tabs) and pictures. Qt's text
// layout breaks the lines at a reference resolution, so that the lines are
// the same on every device; drawing then places each run through Canvas
// scaled to the device, which keeps screen, printing, PDF and images alike.
class TfrxRichTextLayout {
 public:
  // Rtf: the document's bytes; Width: the width of the text area in object
  // pixels (96 per inch); Dpi: the reference resolution of the layout.
  TfrxRichTextLayout(const QByteArray& Rtf, double Width, int Dpi);
  ~TfrxRichTextLayout();
  TfrxRichTextLayout(const TfrxRichTextLayout&) = delete;
  TfrxRichTextLayout& operator=(const TfrxRichTextLayout&) = delete;

  // The document's text: paragraphs separated by line feeds.
  QString PlainText() const;
  // The height of the laid-out document in object pixels.
  double Height() const;
  // Draws the document with its top-left corner at (Left, Top) on the
  // device, object pixels scaled by ScaleX and ScaleY.
  void Draw(Canvas& Target, int Left, int Top, double ScaleX, double ScaleY) const;

 private:
  class TBuilder;

  QTextDocument FDocument;
  int FDpi;
  // The pictures of the document, by the number in their image names.
  std::vector<std::unique_ptr<TGraphic>> FPictures;
};
