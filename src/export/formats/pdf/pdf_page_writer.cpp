#include "export/formats/pdf/pdf_page_writer.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <typeinfo>
#include <variant>

#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_fonts.h"
#include "export/formats/pdf/pdf_format.h"
#include "export/formats/pdf/pdf_object_writer.h"
#include "export/formats/pdf/pdf_security.h"
#include "export/layout/picture_box.h"
#include "objects/barcode_view.h"
#include "objects/draw_text.h"
#include "objects/line_view.h"
#include "objects/memo_view.h"
#include "objects/shape_view.h"
#include "platform/exception.h"
#include "platform/jpeg_encoder.h"
#include "platform/painter_canvas.h"
#include "platform/painter_font.h"
#include "platform/recording_canvas.h"
#include "storage/report.h"

namespace {

QByteArray F(double Value) { return PdfFloat(Value); }

QByteArray Point(double X, double Y) { return F(X) + " " + F(Y); }

// Placement of text lines, in fractions of the font size in points: the
// first glyph sits a hundredth of a pixel in per point, the baseline a tenth
// of a pixel up per point; a turned line's baseline sits 0.4 point below its
// line centre per point.
constexpr double kTextIndentPerPoint = 0.01;
constexpr double kBaselineRisePerPoint = 0.1;
constexpr double kTurnedBaselineDropPerPoint = 0.4;
// The text starts one and a half gaps in from the object's left edge.
constexpr double kGapXLead = 1.5;
// Underline and strike-out: their distance below and above the baseline and
// their thickness, per point of font size.
constexpr double kUnderlineDrop = 0.12;
constexpr double kStrikeOutRise = 0.28;
constexpr double kDecorationWidth = 0.08;

// A rounded rectangle's corner in pixels per unit of Curve, and the corner
// when Curve is 0.
constexpr double kCornerPerCurve = 3.74;
constexpr double kDefaultCorner = 2 * kCornerPerCurve;
// Control points of the four Bezier curves of an ellipse, as fractions of a
// radius from the bounding box's edge: 1 ± 0.5522847498, the circle constant.
constexpr double kEllipseFar = 1.5522847498, kEllipseNear = 0.4477152502;

// Pictures are drawn at three times the resolution where that is asked for
// or where text must stay legible; a barcode at twice, moved two pixels
// right, so that its bars land on whole device pixels.
constexpr int kSharpPictureScale = 3;
constexpr int kBarcodePictureScale = 2;
constexpr int kBarcodePictureShift = 2;
// Drawings written as vectors are recorded at this scale, so that edges
// placed at fractions of a pixel keep their places.
constexpr double kVectorScale = 8;
// JPEG quality: barcodes need their edges more than photographs do.
constexpr int kBarcodeJpegQuality = 95;
constexpr int kPictureJpegQuality = 90;

// Guards the text engine against another export interleaving its settings.
std::mutex& PdfWriterLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The object's corners and size in points.
struct TfrxPDFPageWriter::Box {
  double Left, Top, Width, Height;  // pixels
  double L, T, R, B, W, H;          // points
};

// Where each run's baseline is and how wide the face draws it, measured on
// a 96 dpi reference as drawings measure them.
struct TfrxPDFPageWriter::TextReference {
  QImage Image{1, 1, QImage::Format_RGB32};
  QPainter Painter{&Image};
  TPainterCanvas Canvas{Painter};
};

TfrxPDFPageWriter::TfrxPDFPageWriter(TfrxPDFObjectWriter& File, TfrxPDFFonts& Fonts) : FFile(File), FFonts(Fonts) {}

void TfrxPDFPageWriter::StartPage(double Width, double Height, double MarginLeft, double MarginTop) {
  FWidth = Width;
  FHeight = Height;
  FMarginLeft = MarginLeft;
  FMarginTop = MarginTop;
  FContent.clear();
}

QByteArray TfrxPDFPageWriter::TakeContent() { return std::exchange(FContent, {}); }
QByteArray TfrxPDFPageWriter::TakeAnnotations() { return std::exchange(FAnnots, {}); }
QByteArray TfrxPDFPageWriter::TakeImages() { return std::exchange(FImages, {}); }

void TfrxPDFPageWriter::Clear() {
  FContent.clear();
  FAnnots.clear();
  FImages.clear();
  FImageObjects.clear();
  FLinkTargets.clear();
  FLastColor = 0;
  FLastColorResult = "0 0 0";
}

double TfrxPDFPageWriter::X(double Value) const { return PdfPoints(Value) + FMarginLeft; }
double TfrxPDFPageWriter::Y(double Value) const { return FHeight - FMarginTop - PdfPoints(Value); }

void TfrxPDFPageWriter::Line(QByteArrayView Text) {
  FContent.append(Text);
  FContent.append("\r\n", 2);
}

void TfrxPDFPageWriter::Op(std::initializer_list<double> Numbers, const char* Operator) {
  // The line is put together here and appended once: operators are most of
  // a page's content.
  constexpr std::size_t kMost = 6;
  char line[kMost * (kPdfFloatChars + 1) + 16];
  char* end = line;
  std::size_t count = 0;
  for (double number : Numbers) {
    if (++count > kMost) throw Exception(QStringLiteral("An operator takes at most %1 numbers").arg(kMost));
    end = PdfFormatFloat(end, number);
    *end++ = ' ';
  }
  while (*Operator) *end++ = *Operator++;
  *end++ = '\r';
  *end++ = '\n';
  FContent.append(line, end - line);
}

void TfrxPDFPageWriter::SetFont(const QByteArray& Name, QByteArrayView Size) {
  FContent.append(Name);
  FContent.append(' ');
  FContent.append(Size);
  Line(" Tf");
}

void TfrxPDFPageWriter::ColorOp(TColor Color, const char* Operator) {
  FContent.append(PdfColor(Color));
  FContent.append(' ');
  Line(Operator);
}

QByteArray TfrxPDFPageWriter::PdfColor(TColor Color) {
  if (Color == 0) return "0 0 0";
  const TColor rgb = ColorToRGB(Color);
  const int red = rgb & 0xFF, green = (rgb >> 8) & 0xFF, blue = (rgb >> 16) & 0xFF;
  if (red == 255 && green == 255 && blue == 255) return "1 1 1";
  if (Color == FLastColor) return FLastColorResult;
  FLastColor = Color;
  FLastColorResult = F(red / 255.0) + " " + F(green / 255.0) + " " + F(blue / 255.0);
  return FLastColorResult;
}

QByteArray TfrxPDFPageWriter::DashPattern(TfrxFrameStyle Style, double Width) {
  const QByteArray D = F(Width * 6) + " ", d = F(Width * 2) + " ";
  switch (Style) {
    case TfrxFrameStyle::fsDash:
      return "[" + D + "] 0 d";
    case TfrxFrameStyle::fsDot:
      return "[" + d + D + "] 0 d";
    case TfrxFrameStyle::fsDashDot:
      return "[" + D + D + d + D + "] 0 d";
    case TfrxFrameStyle::fsDashDotDot:
      return "[" + D + D + d + D + d + D + "] 0 d";
    default:
      return "[] 0 d";
  }
}

void TfrxPDFPageWriter::ExportObject(TfrxView& Obj) {
  // A barcode's size follows its symbol when it is drawn: its box is taken
  // as the drawing leaves it, so that picture, frame and link cover the
  // symbol where the preview shows it.
  auto* barcode = dynamic_cast<TfrxBarCodeView*>(&Obj);
  if (barcode) barcode->FollowSymbol();
  Box b;
  b.Left = Obj.AbsLeft();
  b.Top = Obj.AbsTop();
  b.Width = Obj.Width();
  b.Height = Obj.Height();
  b.L = X(b.Left);
  b.T = Y(b.Top);
  b.R = X(b.Left + b.Width);
  b.B = Y(b.Top + b.Height);
  b.W = PdfPoints(b.Width);
  b.H = PdfPoints(b.Height);
  WriteLink(Obj, b);

  const bool hatched = Obj.BrushStyle != TBrushStyle::bsSolid && Obj.BrushStyle != TBrushStyle::bsClear;
  if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(&Obj)) {
    const bool markup = memo->AllowHTMLTags && Settings.HTMLTags && memo->Text().contains(QLatin1Char('<'));
    if (!hatched && !markup) return WriteText(*memo, b);
    if (!hatched && Settings.RichTextAsText && memo->Rotation() == 0) return WriteMarkupText(*memo, b);
  }
  if (auto* line = dynamic_cast<TfrxCustomLineView*>(&Obj)) return WriteLine(*line, b);
  if (auto* shape = dynamic_cast<TfrxShapeView*>(&Obj)) return WriteShape(*shape, b);
  if (b.Width <= 0 || b.Height <= 0 || (Obj.Name() == kPageBackgroundName && !Settings.Background)) return;
  if (barcode && Settings.BarcodesAsVectors && WriteVectorDrawing(Obj, b)) return;
  WritePicture(Obj, b);
}

void TfrxPDFPageWriter::WriteLink(const TfrxView& Obj, const Box& B) {
  int page = 0, top = 0;
  if (Obj.URL.startsWith(QLatin1Char('#'))) {
    if (!FindAnchor || !FindAnchor(Obj.URL.mid(1), page, top)) return;
  } else if (Obj.URL.startsWith(QLatin1Char('@'))) {
    // A page number that is not a number links nowhere rather than ending
    // the whole export.
    bool ok = false;
    page = Obj.URL.mid(1).trimmed().toInt(&ok) - 1;
    if (!ok || page < 0) return;
  } else {
    return;
  }
  TfrxPDFLinkTarget target{{}, page, Y(top)};
  target.Name = "P" + QByteArray::number(page) + "Y" + F(target.Y);
  bool known = false;
  for (const TfrxPDFLinkTarget& t : FLinkTargets) known = known || t.Name == target.Name;
  if (!known) FLinkTargets.push_back(target);

  const int number = FFile.Allocate();
  FFile.Line(QByteArray::number(number) + " 0 obj\n<< /Type /Annot\n/Subtype /Link\n/Rect [" + F(B.L) + " " + F(B.B) +
             " " + F(B.R) + " " + F(B.T) + "]\n/Border [16 16 0]\n/Dest /" + target.Name + "\n>>\nendobj");
  FAnnots += PdfRef(number) + " \r\n";
}

void TfrxPDFPageWriter::WriteFrameLines(const TfrxView& Obj, const Box& B) {
  const TfrxFrame& frame = Obj.Frame();
  if (frame.Typ == 0 || frame.Color() == clNone) return;
  ColorOp(frame.Color(), "RG");
  auto side = [&](int Type, const TfrxFrameLine& L, double X1, double Y1, double X2, double Y2) {
    if (!(frame.Typ & Type)) return;
    Line(DashPattern(L.Style, L.Width));
    Op({PdfPoints(L.Width)}, "w");
    Op({X1, Y1}, "m");
    Op({X2, Y2}, "l");
    Line("S");
  };
  side(ftTop, frame.TopLine(), B.L, B.T, B.R, B.T);
  side(ftRight, frame.RightLine(), B.R, B.T, B.R, B.B);
  side(ftBottom, frame.BottomLine(), B.L, B.B, B.R, B.B);
  side(ftLeft, frame.LeftLine(), B.L, B.T, B.L, B.B);
}

void TfrxPDFPageWriter::ClipToFrame(const TfrxView& Obj, const Box& B) {
  const double fw = Obj.Frame().Width();
  Line("q");
  Op({X(B.Left - fw), Y(B.Top + B.Height + fw), PdfPoints(2 * fw + B.Width), PdfPoints(2 * fw + B.Height)}, "re");
  Line("W");
  Line("n");
}

void TfrxPDFPageWriter::WriteFill(TColor Color, const Box& B) {
  if (Color == clNone) return;
  ColorOp(Color, "rg");
  Op({B.L, B.B, B.W, B.H}, "re");
  Line("f");
}

void TfrxPDFPageWriter::WriteText(TfrxCustomMemoView& Memo, Box B) {
  ClipToFrame(Memo, B);
  // The text area leaves room for a shadow whether or not one is drawn.
  const double sw = Memo.Frame().ShadowWidth;
  const TextArea area{B.Width - sw, B.Height - sw};
  if (Memo.Frame().DropShadow) WriteShadow(Memo.Frame(), area, B);

  TfrxDrawTextLock engineLock;
  std::lock_guard writerLock(PdfWriterLock());
  TfrxDrawText& engine = frxDrawTextOf(dynamic_cast<TfrxReport*>(Memo.GetReport()));
  if (Memo.Highlight().Active) {
    Memo.Font().Assign(Memo.Highlight().Font);
    Memo.SetColor(Memo.Highlight().Color);
  }
  const double lh = SetUpEngine(engine, Memo, B);
  WriteFill(Memo.Color(), B);
  WriteFrameLines(Memo, B);
  if (Memo.Underlines && lh > 0) WriteUnderlines(Memo, B, lh);
  if (Memo.Rotation() > 0) RotateAboutCentre(Memo.Rotation(), B);
  WriteTextLines(Memo, engine, B, area, lh);
  Line("Q");
}

void TfrxPDFPageWriter::WriteShadow(const TfrxFrame& Frame, const TextArea& Area, Box& B) {
  // The object shrinks by the shadow, which fills the strips it leaves on the
  // right and at the bottom.
  const double sw = Frame.ShadowWidth;
  B.W = PdfPoints(Area.Width);
  B.H = PdfPoints(Area.Height);
  B.R = X(B.Left + Area.Width);
  B.B = Y(B.Top + Area.Height);
  const QByteArray shadow = PdfColor(Frame.ShadowColor);
  Line(shadow + " rg");
  Line(shadow + " RG");
  Line(Point(X(B.Left + Area.Width), Y(B.Top + Area.Height + sw)) + " " + F(PdfPoints(sw)) + " " +
       F(PdfPoints(Area.Height)) + " re");
  Line("B");
  Line(Point(X(B.Left + sw), Y(B.Top + Area.Height + sw)) + " " + F(PdfPoints(Area.Width)) + " " + F(PdfPoints(sw)) +
       " re");
  Line("B");
}

double TfrxPDFPageWriter::SetUpEngine(TfrxDrawText& Engine, const TfrxCustomMemoView& Memo, const Box& B) {
  Engine.SetFont(Memo.Font());
  Engine.SetOptions(Memo.WordWrap, Memo.AllowHTMLTags, Memo.RTLReading, Memo.WordBreak, Memo.Clipped, Memo.Wysiwyg,
                    Memo.Rotation());
  Engine.SetGaps(Memo.ParagraphGap, Memo.CharSpacing, Memo.LineSpacing);
  // The text rectangle in whole pixels, inside the frame's lines and gaps.
  const TfrxFrame& frame = Memo.Frame();
  const double fw = frame.Width();
  int left = PdfRoundEven(B.Left), top = PdfRoundEven(B.Top);
  int right = PdfRoundEven(B.Left + B.Width), bottom = PdfRoundEven(B.Top + B.Height);
  if (frame.Typ & ftLeft) left += PdfRoundEven((fw - 1) / 2);
  if (frame.Typ & ftTop) top += PdfRoundEven((fw - 1) / 2);
  if (frame.Typ & ftRight) right -= PdfRoundEven(fw / 2);
  if (frame.Typ & ftBottom) bottom -= PdfRoundEven(fw / 2);
  const int gx = PdfRoundEven(Memo.GapX), gy = PdfRoundEven(Memo.GapY);
  const TRect rect{left + gx, top + gy, right - gx + 1, bottom - gy + 1};
  Engine.SetDimensions(1, 1, 1, rect, rect);
  Engine.SetText(Memo.Memo().Lines());
  return Engine.LineHeight();
}

void TfrxPDFPageWriter::WriteUnderlines(const TfrxCustomMemoView& Memo, const Box& B, double LineHeight) {
  const TfrxFrame& frame = Memo.Frame();
  const int n = int(B.Height / LineHeight);
  for (int j = 1; j <= n; ++j) {
    const double y = Y(B.Top + Memo.GapY + 1 + j * LineHeight);
    ColorOp(frame.Color(), "RG");
    Op({PdfPoints(frame.Width())}, "w");
    Op({B.L, y}, "m");
    Op({B.R, y}, "l");
    Line("S");
  }
}

void TfrxPDFPageWriter::RotateAboutCentre(int Rotation, const Box& B) {
  const double a = Rotation * M_PI / 180;
  Line(F(std::cos(a)) + " " + F(std::sin(a)) + " " + F(-std::sin(a)) + " " + F(std::cos(a)) + " " +
       Point(X(B.Left + B.Width / 2), Y(B.Top + B.Height / 2)) + " cm");
}

void TfrxPDFPageWriter::WriteTextLines(const TfrxCustomMemoView& Memo, TfrxDrawText& Engine, const Box& B,
                                       const TextArea& Area, double LineHeight) {
  QStringList lines = Engine.WrappedText().split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (lines.size() == 1 && lines.front().isEmpty()) return;

  const TFont& font = Memo.Font();
  const int fontIndex = FFonts.Lookup(font);
  const double size = font.Size();
  const TColor color = font.Color == clNone ? clBlack : font.Color;
  char sizeDigits[16];
  const QByteArrayView sizeText(sizeDigits, std::to_chars(sizeDigits, sizeDigits + sizeof sizeDigits, font.Size()).ptr);
  const double cs = PdfPoints(Memo.CharSpacing);
  Engine.SetGaps(0, Memo.CharSpacing, Memo.LineSpacing);
  // The PDF font set last: a line may need other fonts of the face for
  // characters beyond the first one's encoding.
  const QByteArray* shown = nullptr;
  const int count = int(lines.size());
  for (int i = 0; i < count; ++i) {
    if (lines[i].isEmpty()) continue;
    FFonts.Encode(fontIndex, lines[i], Memo.RTLReading, FRuns, FCodes);
    if (FRuns.empty()) continue;
    if (!shown) {
      shown = FRuns.front().Name;
      SetFont(*shown, sizeText);
      ColorOp(color, "rg");
      if (cs != 0) Line(F(cs) + " Tc");
    }
    // Measuring is the costly part: only alignment and decorations need
    // the width, and a single line without indent is already set.
    const bool underline = font.Style & fsUnderline, strikeOut = font.Style & fsStrikeOut;
    double tw = 0;
    if (Memo.HAlign == TfrxHAlign::haRight || Memo.HAlign == TfrxHAlign::haCenter || underline || strikeOut) {
      if (count > 1 || Memo.ParagraphGap != 0) Engine.SetText({lines[i]});
      tw = Engine.CalcWidth();
    }
    const TextLine at{i, count, tw, LineHeight, size};
    const QPointF origin =
        Memo.Rotation() < 1 ? UprightLineOrigin(Memo, B, Area, at) : TurnedLineOrigin(Memo, Area, at);
    const double x = origin.x() + (Memo.HAlign == TfrxHAlign::haRight ? cs : 0), y = origin.y();
    Line("BT");
    Op({x, y}, "Td");
    ShowRuns(shown, sizeText);
    Line("ET");
    if (underline) WriteTextDecoration(color, size, x, y - size * kUnderlineDrop, PdfPoints(tw));
    if (strikeOut) WriteTextDecoration(color, size, x, y + size * kStrikeOutRise, PdfPoints(tw));
  }
}

QPointF TfrxPDFPageWriter::UprightLineOrigin(const TfrxCustomMemoView& Memo, const Box& B, const TextArea& Area,
                                             const TextLine& At) const {
  // The paragraph gap indents only the first line of the whole text.
  const double indent = At.Index == 0 ? Memo.ParagraphGap : 0;
  const double x0 = B.Left + kGapXLead * Memo.GapX + kTextIndentPerPoint * At.Size + indent;
  const double avail = Area.Width - 2 * Memo.GapX - indent;
  double x = x0;
  if (Memo.HAlign == TfrxHAlign::haRight)
    x = x0 + avail - At.Width;
  else if (Memo.HAlign == TfrxHAlign::haCenter)
    x = x0 + (avail - At.Width) / 2;

  const double y0 = B.Top + Memo.GapY - kBaselineRisePerPoint * At.Size;
  const double availH = Area.Height - 2 * Memo.GapY;
  const double lh = At.LineHeight;
  double y = y0 + (At.Index + 1) * lh;
  if (Memo.VAlign == TfrxVAlign::vaBottom)
    y = y0 + availH - (At.Count - At.Index - 1) * lh;
  else if (Memo.VAlign == TfrxVAlign::vaCenter)
    y = y0 + (availH - At.Count * lh) / 2 + (At.Index + 1) * lh;
  return {X(x), Y(y)};
}

QPointF TfrxPDFPageWriter::TurnedLineOrigin(const TfrxCustomMemoView& Memo, const TextArea& Area,
                                            const TextLine& At) const {
  // Relative to the object's centre in the turned system; near a quarter
  // turn the text runs along the object's height.
  const int rotation = Memo.Rotation();
  const bool upright = (rotation >= 45 && rotation <= 135) || (rotation >= 225 && rotation <= 315);
  const double t = upright ? Area.Height : Area.Width, u = upright ? Area.Width : Area.Height;
  double x = -t / 2;
  if (Memo.HAlign == TfrxHAlign::haCenter)
    x = -At.Width / 2;
  else if (Memo.HAlign == TfrxHAlign::haRight)
    x = t / 2 - At.Width;

  const double lh = At.LineHeight;
  double v = (At.Index + 1) * lh - u / 2;
  if (Memo.VAlign == TfrxVAlign::vaBottom)
    v = u / 2 - (At.Count - At.Index - 1) * lh;
  else if (Memo.VAlign == TfrxVAlign::vaCenter)
    v = (At.Index + 1) * lh - At.Count * lh / 2;
  return {PdfPoints(x), -PdfPoints(v) + kTurnedBaselineDropPerPoint * At.Size};
}

void TfrxPDFPageWriter::ShowRuns(const QByteArray*& Shown, QByteArrayView Size) {
  qsizetype begin = 0;
  for (const TfrxPDFTextRun& run : FRuns) {
    if (run.Name != Shown) {
      Shown = run.Name;
      SetFont(*Shown, Size);
    }
    FContent.append('<');
    FContent.append(FCodes.constData() + begin, run.End - begin);
    FContent.append("> Tj\r\n", 6);
    begin = run.End;
  }
}

void TfrxPDFPageWriter::WriteTextDecoration(TColor Color, double Size, double X0, double Y0, double Width) {
  ColorOp(Color, "RG");
  Op({Size * kDecorationWidth}, "w");
  Op({X0, Y0}, "m");
  Op({X0 + Width, Y0}, "l");
  Line("S");
}

void TfrxPDFPageWriter::WriteMarkupText(TfrxCustomMemoView& Memo, const Box& B) {
  // The memo draws itself as the preview does at 100 %; its text runs are
  // taken from that drawing with their fonts, colours and places, so lines
  // and positions are the preview's. Fill and frame are vector graphics.
  TRecordingCanvas drawing;
  Memo.Draw(drawing, 1, 1, 0, 0);
  drawing.Finish();

  ClipToFrame(Memo, B);
  WriteFill(Memo.Color(), B);
  WriteFrameLines(Memo, B);

  TextReference reference;
  std::lock_guard writerLock(PdfWriterLock());
  for (const TCanvasRecord& item : drawing.Records())
    if (const auto* run = std::get_if<TTextRecord>(&item)) WriteTextRun(*run, reference, 1);
  Line("Q");
}

void TfrxPDFPageWriter::WriteTextRun(const TTextRecord& Run, TextReference& Reference, double Scale) {
  if (Run.Text.isEmpty() || Run.Font.Color == clNone) return;
  Reference.Canvas.SetFont(Run.Font);
  const TTextExtents extents = Reference.Canvas.TextExtents(Run.Text);
  double drawn = 0;
  for (int advance : Run.Options.Advances) drawn += advance;
  if (Run.Options.Advances.empty()) drawn = extents.Width();
  // The face's own width of the run at a large size, where hinting does
  // not round the advances; the PDF scales the run to the drawn width.
  QFont face = TPainterFont::Of(Run.Font, &Reference.Image)->Font();
  face.setPixelSize(1000);
  const double pixelHeight = std::abs(Run.Font.Height) > 0 ? std::abs(Run.Font.Height) : 13;
  const double natural = QFontMetricsF(face).horizontalAdvance(Run.Text) * pixelHeight / 1000;
  const double size = PdfPoints(pixelHeight / Scale);

  TFont font;
  font.Name = Run.Font.Name;
  font.Style = Run.Font.Style;
  font.Charset = Run.Font.Charset;
  FFonts.Encode(FFonts.Lookup(font), Run.Text, Run.Options.RightToLeft, FRuns, FCodes);
  if (FRuns.empty()) return;
  // A turned run is written upright in a system turned about its baseline's
  // start, which lies the ascent below the origin across the run.
  const bool turned = Run.Font.Escapement != 0;
  const double angle = Run.Font.Escapement * M_PI / 1800;
  double x = X(Run.Origin.x() / Scale), y = Y((Run.Origin.y() + extents.Ascent) / Scale);
  if (turned) {
    x = X((Run.Origin.x() + extents.Ascent * std::sin(angle)) / Scale);
    y = Y((Run.Origin.y() + extents.Ascent * std::cos(angle)) / Scale);
    Line("q");
    Line(F(std::cos(angle)) + " " + F(std::sin(angle)) + " " + F(-std::sin(angle)) + " " + F(std::cos(angle)) + " " +
         Point(x, y) + " cm");
    x = y = 0;
  }
  const QByteArray sizeText = F(size);
  ColorOp(Run.Font.Color, "rg");
  Line("BT");
  if (natural > 0 && drawn > 0) Op({100 * drawn / natural}, "Tz");
  Op({x, y}, "Td");
  // Each run has its own size: its first font is always set.
  const QByteArray* shown = nullptr;
  ShowRuns(shown, sizeText);
  Line("ET");
  if (Run.Font.Style & fsUnderline)
    WriteTextDecoration(Run.Font.Color, size, x, y - size * kUnderlineDrop, PdfPoints(drawn / Scale));
  if (Run.Font.Style & fsStrikeOut)
    WriteTextDecoration(Run.Font.Color, size, x, y + size * kStrikeOutRise, PdfPoints(drawn / Scale));
  if (turned) Line("Q");
}

void TfrxPDFPageWriter::WriteLine(const TfrxCustomLineView& LineView, const Box& B) {
  const TfrxFrame& frame = LineView.Frame();
  Line(DashPattern(frame.Style(), frame.Width()));
  Line(PdfColor(frame.Color()) + " RG");
  Line(F(PdfPoints(frame.Width())) + " w");
  Line(Point(B.L, B.T) + " m");
  Line(Point(B.R, B.B) + " l");
  Line("S");
  if (LineView.ArrowStart) WriteArrow(LineView, B.L, B.T, B.R, B.B);
  if (LineView.ArrowEnd) WriteArrow(LineView, B.R, B.B, B.L, B.T);
}

void TfrxPDFPageWriter::WriteArrow(const TfrxCustomLineView& LineView, double XT, double YT, double XO, double YO) {
  const double e = PdfPoints(LineView.ArrowLength), f = PdfPoints(LineView.ArrowWidth);
  double x1, y1, x2, y2;
  if (XT != XO) {
    const double r = (YT - YO) / (XT - XO);
    const double k = (XT * YO - YT * XO) / (XT - XO);
    // The base of the head lies on the line at distance e from the tip.
    const double q = 1 + r * r;
    const double p = 2 * ((k - YT) * r - XT);
    const double c = XT * XT + (k - YT) * (k - YT) - e * e;
    const double root = std::sqrt(std::max(0.0, p * p - 4 * q * c));
    double xb = (root - p) / (2 * q);
    if (xb < std::min(XT, XO) || xb > std::max(XT, XO)) xb = (-p - root) / (2 * q);
    const double yb = k + r * xb;
    if (YT != YO) {
      const double theta = std::atan(r);
      x1 = xb + f * std::sin(theta);
      y1 = yb - f * std::cos(theta);
      x2 = xb - f * std::sin(theta);
      y2 = yb + f * std::cos(theta);
    } else {
      x1 = x2 = xb;
      y1 = yb - f;
      y2 = yb + f;
    }
  } else {
    double yb = YT - e;
    if (yb < std::min(YT, YO) || yb > std::max(YT, YO)) yb = YT + e;
    x1 = XT - f;
    x2 = XT + f;
    y1 = y2 = yb;
  }
  Line(DashPattern(LineView.Frame().Style(), LineView.Frame().Width()));
  Line(Point(x1, y1) + " m");
  Line(Point(XT, YT) + " l");
  Line(Point(x2, y2) + " l");
  if (LineView.ArrowSolid) {
    Line("1 j");
    Line(PdfColor(LineView.Frame().Color()) + " rg");
    Line("b");
  } else {
    Line("S");
  }
}

void TfrxPDFPageWriter::WriteShape(const TfrxShapeView& Shape, const Box& B) {
  const TfrxFrame& frame = Shape.Frame();
  Line(DashPattern(frame.Style(), frame.Width()));
  const QByteArray fc = PdfColor(frame.Color()) + " RG", fws = F(PdfPoints(frame.Width())) + " w";
  if (Shape.Shape == TfrxShapeKind::skDiagonal1 || Shape.Shape == TfrxShapeKind::skDiagonal2) {
    const bool first = Shape.Shape == TfrxShapeKind::skDiagonal1;
    Line(fc);
    Line(fws);
    Line(Point(B.L, first ? B.B : B.T) + " m");
    Line(Point(B.R, first ? B.T : B.B) + " l");
    Line("S");
    return;
  }
  Line(fc);
  Line(fws);
  Line(PdfColor(Shape.Color()) + " rg");
  const double l = B.Left, t = B.Top, r = l + B.Width, b = t + B.Height;
  auto P = [this](double PX, double PY) { return Point(X(PX), Y(PY)); };
  switch (Shape.Shape) {
    case TfrxShapeKind::skRectangle:
      Line(Point(B.L, B.B) + " ");
      Line(F(B.W) + " " + F(B.H) + " re");
      break;
    case TfrxShapeKind::skRoundRectangle: {
      const double p = Shape.Curve == 0 ? kDefaultCorner : Shape.Curve * kCornerPerCurve, q = p / 2;
      Line(P(l + p, b) + " m");
      Line(P(r - p, b) + " l");
      Line(P(r - q, b) + " " + P(r, b - q) + " " + P(r, b - p) + " c");
      Line(P(r, t + p) + " l");
      Line(P(r, t + q) + " " + P(r - q, t) + " " + P(r - p, t) + " c");
      Line(P(l + p, t) + " l");
      Line(P(l + q, t) + " " + P(l, t + q) + " " + P(l, t + p) + " c");
      Line(P(l, b - p) + " l");
      Line(P(l, b - q) + " " + P(l + q, b) + " " + P(l + p, b) + " c");
      break;
    }
    case TfrxShapeKind::skEllipse: {
      const double rx = B.Width / 2, ry = B.Height / 2, k1 = kEllipseFar, k0 = kEllipseNear;
      Line(P(l + 2 * rx, t + ry) + " m");
      Line(P(l + 2 * rx, t + k1 * ry) + " " + P(l + k1 * rx, t + 2 * ry) + " " + P(l + rx, t + 2 * ry) + " c");
      Line(P(l + k0 * rx, t + 2 * ry) + " " + P(l, t + k1 * ry) + " " + P(l, t + ry) + " c");
      Line(P(l, t + k0 * ry) + " " + P(l + k0 * rx, t) + " " + P(l + rx, t) + " c");
      Line(P(l + k1 * rx, t) + " " + P(l + 2 * rx, t + k0 * ry) + " " + P(l + 2 * rx, t + ry) + " c");
      break;
    }
    case TfrxShapeKind::skTriangle:
      Line(P(l + B.Width / 2, t) + " m " + Point(B.R, B.B) + " l " + Point(B.L, B.B) + " l " + P(l + B.Width / 2, t) +
           " l");
      break;
    case TfrxShapeKind::skDiamond:
      Line(P(l + B.Width / 2, t) + " m " + P(r, t + B.Height / 2) + " l " + P(l + B.Width / 2, b) + " l " +
           P(l, t + B.Height / 2) + " l " + P(l + B.Width / 2, t) + " l");
      break;
    default:
      break;
  }
  Line(Shape.Color() == clNone ? "S" : "B");
}

void TfrxPDFPageWriter::WritePicture(TfrxView& Obj, const Box& B) {
  {
    // The frame is drawn as vector lines afterwards, not into the picture.
    TfrxFrameWidthGuard noFrame(Obj.Frame(), Obj.Frame().Width() > 0 ? 0 : Obj.Frame().Width());
    // The picture covers the area the object paints, which reaches past its
    // box where a barcode's digits stand beside the bars.
    const TfrxRect bounds = Obj.GetRealBounds();
    const double bw = bounds.Right - bounds.Left, bh = bounds.Bottom - bounds.Top;
    const double dx = B.Left - bounds.Left, dy = B.Top - bounds.Top;

    const bool solid = Obj.BrushStyle == TBrushStyle::bsSolid || Obj.BrushStyle == TBrushStyle::bsClear;
    const bool barcode = typeid(Obj) == typeid(TfrxBarCodeView);
    int scale = (Settings.PrintOptimized || dynamic_cast<TfrxCustomMemoView*>(&Obj)) && solid ? kSharpPictureScale : 1;
    int offset = 0;
    if (barcode && !Settings.PrintOptimized) {
      scale = kBarcodePictureScale;
      offset = kBarcodePictureShift;
    }
    while (scale > 1 && (scale * bw + scale) * (scale * bh + scale) > kMaxPicturePixels) --scale;
    const int width = scale + PdfRoundEven(scale * bw), height = scale + PdfRoundEven(scale * bh);
    if (width <= 0 || height <= 0 || double(width) * height > kMaxPicturePixels)
      throw Exception(QStringLiteral("The object %1 is too large to export as a picture (%2 x %3 pixels)")
                          .arg(Obj.Name())
                          .arg(bw)
                          .arg(bh));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      TPainterCanvas canvas(painter);
      Obj.Draw(canvas, scale, scale, offset - PdfRoundEven((B.Left - dx) * scale), -PdfRoundEven((B.Top - dy) * scale));
    }
    const QByteArray name =
        ImageObject(EncodeJpeg(image, dynamic_cast<TfrxBarCodeView*>(&Obj) ? kBarcodeJpegQuality : kPictureJpegQuality),
                    width, height);
    Line("q");
    Line((bw == 0 ? QByteArray("1") : F(PdfPoints(bw))) + " 0 0 " + (bh == 0 ? QByteArray("1") : F(PdfPoints(bh))) +
         " " + Point(X(B.Left - dx), Y(B.Top - dy + bh)) + " cm");
    Line(name + " Do");
    Line("Q");
  }
  WriteFrameLines(Obj, B);
}

bool TfrxPDFPageWriter::WriteVectorDrawing(TfrxView& Obj, const Box& B) {
  TRecordingCanvas drawing;
  {
    // The frame is drawn as vector lines afterwards, as for a picture.
    TfrxFrameWidthGuard noFrame(Obj.Frame(), Obj.Frame().Width() > 0 ? 0 : Obj.Frame().Width());
    Obj.Draw(drawing, kVectorScale, kVectorScale, 0, 0);
  }
  drawing.Finish();
  // Only fills, text and clips have a vector form here; a drawing with
  // anything else (a hatch, a shadow) becomes a picture.
  for (const TCanvasRecord& item : drawing.Records()) {
    if (const auto* brush = std::get_if<TBrushRecord>(&item)) {
      if (brush->Brush.Style != TBrushStyle::bsSolid && brush->Brush.Style != TBrushStyle::bsClear) return false;
    } else if (!std::holds_alternative<TPenRecord>(item) && !std::holds_alternative<TFillRectRecord>(item) &&
               !std::holds_alternative<TTextRecord>(item) && !std::holds_alternative<TSaveClipRecord>(item) &&
               !std::holds_alternative<TIntersectClipRecord>(item) &&
               !std::holds_alternative<TRestoreClipRecord>(item)) {
      return false;
    }
  }
  auto rect = [this](const TRect& R) {
    Op({X(R.Left / kVectorScale), Y(R.Bottom / kVectorScale), PdfPoints(R.Width() / kVectorScale),
        PdfPoints(R.Height() / kVectorScale)},
       "re");
  };
  // Fills that do not overlap may be painted in any order: each colour is
  // one path, the lighter ones first, so that a reader's anti-aliasing does
  // not let a light space eat into the edge of a dark bar beside it.
  std::vector<std::pair<TColor, TRect>> fills;
  auto flush = [&] {
    auto lightness = [](TColor C) { return (C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF); };
    std::stable_sort(fills.begin(), fills.end(),
                     [&](const auto& P, const auto& Q) { return lightness(P.first) > lightness(Q.first); });
    for (std::size_t i = 0; i < fills.size(); ++i) {
      if (i == 0 || fills[i].first != fills[i - 1].first) ColorOp(fills[i].first, "rg");
      rect(fills[i].second);
      if (i + 1 == fills.size() || fills[i + 1].first != fills[i].first) Line("f");
    }
    fills.clear();
  };
  Line("q");
  TextReference reference;
  TCanvasBrush brush;
  for (const TCanvasRecord& item : drawing.Records()) {
    if (const auto* b = std::get_if<TBrushRecord>(&item)) {
      brush = b->Brush;
    } else if (const auto* fill = std::get_if<TFillRectRecord>(&item)) {
      if (brush.Style != TBrushStyle::bsSolid || brush.Color == clNone) continue;
      const auto overlaps = [&](const auto& F) { return !F.second.Intersected(fill->Rect).IsEmpty(); };
      if (std::any_of(fills.begin(), fills.end(), overlaps)) flush();
      fills.emplace_back(brush.Color, fill->Rect);
    } else if (std::holds_alternative<TPenRecord>(item)) {
      continue;
    } else {
      flush();
      if (const auto* text = std::get_if<TTextRecord>(&item))
        WriteTextRun(*text, reference, kVectorScale);
      else if (std::holds_alternative<TSaveClipRecord>(item))
        Line("q");
      else if (std::holds_alternative<TRestoreClipRecord>(item))
        Line("Q");
      else if (const auto* clip = std::get_if<TIntersectClipRecord>(&item)) {
        rect(clip->Rect);
        Line("W");
        Line("n");
      }
    }
  }
  flush();
  Line("Q");
  WriteFrameLines(Obj, B);
  return true;
}

QByteArray TfrxPDFPageWriter::ImageObject(const QByteArray& Jpeg, int Width, int Height) {
  // Pictures live in objects of their own rather than inline in the content:
  // readers manage big inline data poorly, and a picture repeated on every
  // page (a logo) is stored once.
  QCryptographicHash digest(QCryptographicHash::Sha256);
  digest.addData(Jpeg);
  digest.addData(QByteArray::number(Width) + "x" + QByteArray::number(Height));
  int& number = FImageObjects[digest.result()];
  const bool written = number != 0;
  if (!written) {
    number = FFile.Allocate();
    FFile.BeginObject(number);
    const QByteArray data = Security ? Security->Encrypt(number, Jpeg) : Jpeg;
    FFile.WriteStreamBody("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(Width) + " /Height " +
                              QByteArray::number(Height) +
                              " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true /Filter /DCTDecode"
                              " /Length " +
                              QByteArray::number(data.size()) + " >>",
                          data);
  }
  const QByteArray name = "/Im" + QByteArray::number(number);
  const QByteArray entry = name + " " + PdfRef(number) + "\r\n";
  if (!written || !FImages.contains(entry)) FImages += entry;
  return name;
}
