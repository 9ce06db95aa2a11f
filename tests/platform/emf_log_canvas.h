/*
 * Records every drawing call as one line of text in Log, so tests can compare what a player asked
 * the canvas to draw with expected strings instead of pixels. Each figure, line and fill override
 * appends its name and its points or box. Outlined figures also append the current pen and brush
 * colours, and text appends the font name, the height and the advances. Clip calls log only their
 * names and boxes. Text is measured at a fixed 7 pixels per character and 10 pixels high, so any
 * layout derived from it is predictable.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/canvas.h"

// A canvas that writes every drawing call as a line of text.
class TLogCanvas final : public Canvas {
 public:
  // Log holds one entry per drawing call in call order; LastImage is overwritten by each
  // StretchDraw.
  TLogCanvas() : Canvas(TKind::Screen) {}
  std::vector<std::string> Log;
  QImage LastImage;

 protected:
  static std::string Points(std::span<const QPoint> Points) {
    std::string Text;
    for (QPoint P : Points) Text += " " + std::to_string(P.x()) + "," + std::to_string(P.y());
    return Text;
  }
  static std::string Box(const TRect& R) {
    return std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom);
  }
  std::string Colors() const {
    char Text[64];
    // Masking to unsigned and printing six hex digits shows a colour exactly as the test wrote it,
    // so 0x0000FF appears as pen=0000FF.
    std::snprintf(Text, sizeof Text, " pen=%06X brush=%06X", unsigned(Pen().Color), unsigned(Brush().Color));
    return Text;
  }
  void DoPolyline(std::span<const QPoint> P) override { Log.push_back("Polyline" + Points(P) + Colors()); }
  void DoPolygon(std::span<const QPoint> P) override { Log.push_back("Polygon" + Points(P) + Colors()); }
  void DoRectangle(const TRect& R) override { Log.push_back("Rectangle " + Box(R) + Colors()); }
  void DoRoundRect(const TRect& R, int W, int H) override {
    Log.push_back("RoundRect " + Box(R) + " " + std::to_string(W) + "x" + std::to_string(H));
  }
  void DoEllipse(const TRect& R) override { Log.push_back("Ellipse " + Box(R)); }
  void DoFillRect(const TRect& R) override { Log.push_back("FillRect " + Box(R)); }
  void DoTextOut(int X, int Y, const QString& Text, const TTextOutOptions& Options) override {
    std::string Line = "TextOut " + std::to_string(X) + "," + std::to_string(Y) + " " + Text.toStdString() + " " +
                       Font().Name.toStdString() + " " + std::to_string(Font().Height);
    for (int A : Options.Advances) Line += " " + std::to_string(A);
    Log.push_back(Line);
  }
  TTextExtents DoTextExtents(const QString& Text) const override {
    TTextExtents E;
    // Extents are cumulative right edges, so "Hi" gives 7 and 14.
    for (qsizetype I = 1; I <= Text.size(); ++I) E.Extents.push_back(int(7 * I));
    E.Height = 10;
    return E;
  }
  void DoStretchDraw(const TRect& Dest, const QImage& Image, bool) override {
    Log.push_back("StretchDraw " + Box(Dest));
    // Only the most recent image is kept, so a test can check which part of its source bitmap was
    // passed on.
    LastImage = Image;
  }
  // Mask copies leave no line, so they do not show in Log.
  void DoMaskCopy(const TRect&, const QImage&, TColor) override {}
  void DoSaveClip() override { Log.push_back("SaveClip"); }
  void DoIntersectClipRect(const TRect& R) override { Log.push_back("IntersectClipRect " + Box(R)); }
  void DoRestoreClip() override { Log.push_back("RestoreClip"); }
  std::optional<TRect> DoSurfaceBounds() const override { return std::nullopt; }
  QSize DoPixelsPerInch() const override { return QSize(96, 96); }
};
