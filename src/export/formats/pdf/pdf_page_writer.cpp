#include "export/formats/pdf/pdf_page_writer.h"

#include <QCryptographicHash>
#include <QImage>
#include <QFontMetricsF>
#include <QPainter>
#include <charconv>
#include <cmath>
#include <typeinfo>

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

namespace {

QByteArray F(double Value) { return PdfFloat(Value); }

QByteArray Point(double X, double Y) { return F(X) + " " + F(Y); }

}  // namespace

// The object's corners and size in points.
struct TfrxPDFPageWriter::Box {
  double Left, Top, Width, Height;  // pixels
  double L, T, R, B, W, H;          // points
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

double TfrxPDFPageWriter::X(double Value) const { return Value * 0.75 + FMarginLeft; }
double TfrxPDFPageWriter::Y(double Value) const { return FHeight - FMarginTop - Value * 0.75; }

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
    case TfrxFrameStyle::fsDash: return "[" + D + "] 0 d";
    case TfrxFrameStyle::fsDot: return "[" + d + D + "] 0 d";
    case TfrxFrameStyle::fsDashDot: return "[" + D + D + d + D + "] 0 d";
    case TfrxFrameStyle::fsDashDotDot: return "[" + D + D + d + D + d + D + "] 0 d";
    default: return "[] 0 d";
  }
}

void TfrxPDFPageWriter::ExportObject(TfrxView& Obj) {
  Box b;
  b.Left = Obj.AbsLeft();
  b.Top = Obj.AbsTop();
  b.Width = Obj.Width();
  b.Height = Obj.Height();
  b.L = X(b.Left);
  b.T = Y(b.Top);
  b.R = X(b.Left + b.Width);
  b.B = Y(b.Top + b.Height);
  b.W = b.Width * 0.75;
  b.H = b.Height * 0.75;
  WriteLink(Obj, b);

  const bool hatched = Obj.BrushStyle != TBrushStyle::bsSolid && Obj.BrushStyle != TBrushStyle::bsClear;
  if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(&Obj)) {
    const bool markup = memo->AllowHTMLTags && Settings.HTMLTags && memo->Text().contains(QLatin1Char('<'));
    if (!hatched && !markup) return WriteText(*memo, b);
    if (!hatched && Settings.RichTextAsText && memo->Rotation() == 0) return WriteMarkupText(*memo, b);
  }
  if (auto* line = dynamic_cast<TfrxCustomLineView*>(&Obj)) return WriteLine(*line, b);
  if (auto* shape = dynamic_cast<TfrxShapeView*>(&Obj)) return WriteShape(*shape, b);
  if (b.Width > 0 && b.Height > 0 && (Obj.Name() != QLatin1String("_pagebackground") || Settings.Background))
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
  FFile.Line(QByteArray::number(number) + " 0 obj\n<< /Type /Annot\n/Subtype /Link\n/Rect [" + F(B.L) + " " +
             F(B.B) + " " + F(B.R) + " " + F(B.T) + "]\n/Border [16 16 0]\n/Dest /" + target.Name +
             "\n>>\nendobj");
  FAnnots += PdfRef(number) + " \r\n";
}

void TfrxPDFPageWriter::WriteFrameLines(const TfrxView& Obj, const Box& B) {
  const TfrxFrame& frame = Obj.Frame();
  if (frame.Typ == 0 || frame.Color() == clNone) return;
  ColorOp(frame.Color(), "RG");
  auto side = [&](int Type, const TfrxFrameLine& L, double X1, double Y1, double X2, double Y2) {
    if (!(frame.Typ & Type)) return;
    Line(DashPattern(L.Style, L.Width));
    Op({L.Width * 0.75}, "w");
    Op({X1, Y1}, "m");
    Op({X2, Y2}, "l");
    Line("S");
  };
  side(ftTop, frame.TopLine(), B.L, B.T, B.R, B.T);
  side(ftRight, frame.RightLine(), B.R, B.T, B.R, B.B);
  side(ftBottom, frame.BottomLine(), B.L, B.B, B.R, B.B);
  side(ftLeft, frame.LeftLine(), B.L, B.T, B.L, B.B);
}

void TfrxPDFPageWriter::WriteText(TfrxCustomMemoView& Memo, Box B) {
  const TfrxFrame& frame = Memo.Frame();
  const double fw = frame.Width();
  Line("q");
  Op({X(B.Left - fw), Y(B.Top + B.Height + fw), (2 * fw + B.Width) * 0.75, (2 * fw + B.Height) * 0.75}, "re");
  Line("W");
  Line("n");

  // The text area leaves room for a shadow whether or not one is drawn.
  const double sw = frame.ShadowWidth;
  const double w1 = B.Width - sw, h1 = B.Height - sw;
  if (frame.DropShadow) {
    B.W = w1 * 0.75;
    B.H = h1 * 0.75;
    B.R = X(B.Left + w1);
    B.B = Y(B.Top + h1);
    const QByteArray shadow = PdfColor(frame.ShadowColor);
    Line(shadow + " rg");
    Line(shadow + " RG");
    Line(Point(X(B.Left + w1), Y(B.Top + h1 + sw)) + " " + F(sw * 0.75) + " " + F(h1 * 0.75) + " re");
    Line("B");
    Line(Point(X(B.Left + sw), Y(B.Top + h1 + sw)) + " " + F(w1 * 0.75) + " " + F(sw * 0.75) + " re");
    Line("B");
  }

  TfrxDrawText& engine = frxDrawText();

  if (Memo.Highlight().Active) {
    Memo.Font().Assign(Memo.Highlight().Font);
    Memo.SetColor(Memo.Highlight().Color);
  }
  const TFont& font = Memo.Font();
  engine.SetFont(font);
  engine.SetOptions(Memo.WordWrap, Memo.AllowHTMLTags, Memo.RTLReading, Memo.WordBreak, Memo.Clipped,
                    Memo.Wysiwyg, Memo.Rotation());
  engine.SetGaps(Memo.ParagraphGap, Memo.CharSpacing, Memo.LineSpacing);
  int left = PdfRoundEven(B.Left), top = PdfRoundEven(B.Top);
  int right = PdfRoundEven(B.Left + B.Width), bottom = PdfRoundEven(B.Top + B.Height);
  if (frame.Typ & ftLeft) left += PdfRoundEven((fw - 1) / 2);
  if (frame.Typ & ftTop) top += PdfRoundEven((fw - 1) / 2);
  if (frame.Typ & ftRight) right -= PdfRoundEven(fw / 2);
  if (frame.Typ & ftBottom) bottom -= PdfRoundEven(fw / 2);
  const int gx = PdfRoundEven(Memo.GapX), gy = PdfRoundEven(Memo.GapY);
  const TRect rect{left + gx, top + gy, right - gx + 1, bottom - gy + 1};
  engine.SetDimensions(1, 1, 1, rect, rect);
  engine.SetText(Memo.Memo().Lines());
  const double lh = engine.LineHeight();

  if (Memo.Color() != clNone) {
    ColorOp(Memo.Color(), "rg");
    Op({B.L, B.B, B.W, B.H}, "re");
    Line("f");
  }
  WriteFrameLines(Memo, B);

  if (Memo.Underlines && lh > 0) {
    const int n = int(B.Height / lh);
    for (int j = 1; j <= n; ++j) {
      const double y = Y(B.Top + Memo.GapY + 1 + j * lh);
      ColorOp(frame.Color(), "RG");
      Op({fw * 0.75}, "w");
      Op({B.L, y}, "m");
      Op({B.R, y}, "l");
      Line("S");
    }
  }

  const int rotation = Memo.Rotation();
  if (rotation > 0) {
    const double a = rotation * M_PI / 180;
    Line(F(std::cos(a)) + " " + F(std::sin(a)) + " " + F(-std::sin(a)) + " " + F(std::cos(a)) + " " +
         Point(X(B.Left + B.Width / 2), Y(B.Top + B.Height / 2)) + " cm");
  }

  QStringList lines = engine.WrappedText().split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
  if (!lines.isEmpty()) {
    const int fontIndex = FFonts.Lookup(font);
    const double size = font.Size();
    const TColor color = font.Color == clNone ? clBlack : font.Color;
    char sizeDigits[16];
    const QByteArrayView sizeText(sizeDigits, std::to_chars(sizeDigits, sizeDigits + sizeof sizeDigits, font.Size()).ptr);
    const double cs = Memo.CharSpacing * 0.75;
    const double uo = size * 0.12, so = size * 0.28;
    engine.SetGaps(0, Memo.CharSpacing, Memo.LineSpacing);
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
      const double indent = i == 0 ? Memo.ParagraphGap : 0;
      const double c = Memo.HAlign == TfrxHAlign::haRight ? cs : 0;
      // Measuring is the costly part: only alignment and decorations need
      // the width, and a single line without indent is already set.
      const bool underline = font.Style & fsUnderline, strikeOut = font.Style & fsStrikeOut;
      double tw = 0;
      if (Memo.HAlign == TfrxHAlign::haRight || Memo.HAlign == TfrxHAlign::haCenter || underline || strikeOut) {
        if (count > 1 || Memo.ParagraphGap != 0) engine.SetText({lines[i]});
        tw = engine.CalcWidth();
      }
      double x = 0, y = 0;
      if (rotation < 1) {
        const double x0 = B.Left + 1.5 * Memo.GapX + 0.01 * size + indent;
        const double avail = w1 - 2 * Memo.GapX - indent;
        switch (Memo.HAlign) {
          case TfrxHAlign::haRight: x = x0 + avail - tw; break;
          case TfrxHAlign::haCenter: x = x0 + (avail - tw) / 2; break;
          default: x = x0;
        }
        x = X(x) + c;
        const double y0 = B.Top + Memo.GapY - 0.1 * size;
        const double availH = h1 - 2 * Memo.GapY;
        switch (Memo.VAlign) {
          case TfrxVAlign::vaBottom: y = y0 + availH - (count - i - 1) * lh; break;
          case TfrxVAlign::vaCenter: y = y0 + (availH - count * lh) / 2 + (i + 1) * lh; break;
          default: y = y0 + (i + 1) * lh;
        }
        y = Y(y);
      } else {
        const bool upright = (rotation >= 45 && rotation <= 135) || (rotation >= 225 && rotation <= 315);
        const double t = upright ? h1 : w1, u = upright ? w1 : h1;
        switch (Memo.HAlign) {
          case TfrxHAlign::haCenter: x = -tw / 2; break;
          case TfrxHAlign::haRight: x = t / 2 - tw; break;
          default: x = -t / 2;
        }
        x = x * 0.75 + c;
        double v = 0;
        switch (Memo.VAlign) {
          case TfrxVAlign::vaBottom: v = u / 2 - (count - i - 1) * lh; break;
          case TfrxVAlign::vaCenter: v = (i + 1) * lh - count * lh / 2; break;
          default: v = (i + 1) * lh - u / 2;
        }
        y = -v * 0.75 + 0.4 * size;
      }
      Line("BT");
      Op({x, y}, "Td");
      ShowRuns(shown, sizeText);
      Line("ET");
      if (underline) TextLine(color, size, x, y - uo, tw * 0.75);
      if (strikeOut) TextLine(color, size, x, y + so, tw * 0.75);
    }
  }
  Line("Q");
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

void TfrxPDFPageWriter::TextLine(TColor Color, double Size, double X0, double Y0, double Width) {
  ColorOp(Color, "RG");
  Op({Size * 0.08}, "w");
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

  const double fw = Memo.Frame().Width();
  Line("q");
  Op({X(B.Left - fw), Y(B.Top + B.Height + fw), (2 * fw + B.Width) * 0.75, (2 * fw + B.Height) * 0.75}, "re");
  Line("W");
  Line("n");
  if (Memo.Color() != clNone) {
    ColorOp(Memo.Color(), "rg");
    Op({B.L, B.B, B.W, B.H}, "re");
    Line("f");
  }
  WriteFrameLines(Memo, B);

  // Where each run's baseline is and how wide the face draws it, measured
  // on a 96 dpi reference as the drawing was.
  QImage referenceImage(1, 1, QImage::Format_RGB32);
  QPainter referencePainter(&referenceImage);
  TPainterCanvas reference(referencePainter);
  for (const TCanvasRecord& item : drawing.Records()) {
    const auto* run = std::get_if<TTextRecord>(&item);
    if (!run || run->Text.isEmpty() || run->Font.Color == clNone) continue;
    reference.SetFont(run->Font);
    const TTextExtents extents = reference.TextExtents(run->Text);
    double drawn = 0;
    for (int advance : run->Options.Advances) drawn += advance;
    if (run->Options.Advances.empty()) drawn = extents.Width();
    // The face's own width of the run at a large size, where hinting does
    // not round the advances; the PDF scales the run to the drawn width.
    QFont face = TPainterFont::Of(run->Font, &referenceImage)->Font();
    face.setPixelSize(1000);
    const double pixelHeight = std::abs(run->Font.Height) > 0 ? std::abs(run->Font.Height) : 13;
    const double natural = QFontMetricsF(face).horizontalAdvance(run->Text) * pixelHeight / 1000;
    const double size = pixelHeight * 0.75;

    TFont font;
    font.Name = run->Font.Name;
    font.Style = run->Font.Style;
    font.Charset = run->Font.Charset;
    FFonts.Encode(FFonts.Lookup(font), run->Text, run->Options.RightToLeft, FRuns, FCodes);
    if (FRuns.empty()) continue;
    const double x = X(run->Origin.x()), y = Y(run->Origin.y() + extents.Ascent);
    const QByteArray sizeText = F(size);
    ColorOp(run->Font.Color, "rg");
    Line("BT");
    if (natural > 0 && drawn > 0) Op({100 * drawn / natural}, "Tz");
    Op({x, y}, "Td");
    // Each run has its own size: its first font is always set.
    const QByteArray* shown = nullptr;
    ShowRuns(shown, sizeText);
    Line("ET");
    if (run->Font.Style & fsUnderline) TextLine(run->Font.Color, size, x, y - size * 0.12, drawn * 0.75);
    if (run->Font.Style & fsStrikeOut) TextLine(run->Font.Color, size, x, y + size * 0.28, drawn * 0.75);
  }
  Line("Q");
}

void TfrxPDFPageWriter::WriteLine(const TfrxCustomLineView& LineView, const Box& B) {
  const TfrxFrame& frame = LineView.Frame();
  Line(DashPattern(frame.Style(), frame.Width()));
  Line(PdfColor(frame.Color()) + " RG");
  Line(F(frame.Width() * 0.75) + " w");
  Line(Point(B.L, B.T) + " m");
  Line(Point(B.R, B.B) + " l");
  Line("S");
  if (LineView.ArrowStart) WriteArrow(LineView, B.L, B.T, B.R, B.B);
  if (LineView.ArrowEnd) WriteArrow(LineView, B.R, B.B, B.L, B.T);
}

void TfrxPDFPageWriter::WriteArrow(const TfrxCustomLineView& LineView, double XT, double YT, double XO, double YO) {
  const double e = LineView.ArrowLength * 0.75, f = LineView.ArrowWidth * 0.75;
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
  const QByteArray fc = PdfColor(frame.Color()) + " RG", fws = F(frame.Width() * 0.75) + " w";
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
      const double p = Shape.Curve == 0 ? 7.48 : Shape.Curve * 3.74, q = p / 2;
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
      const double rx = B.Width / 2, ry = B.Height / 2, k1 = 1.5522847498, k0 = 0.4477152502;
      Line(P(l + 2 * rx, t + ry) + " m");
      Line(P(l + 2 * rx, t + k1 * ry) + " " + P(l + k1 * rx, t + 2 * ry) + " " + P(l + rx, t + 2 * ry) + " c");
      Line(P(l + k0 * rx, t + 2 * ry) + " " + P(l, t + k1 * ry) + " " + P(l, t + ry) + " c");
      Line(P(l, t + k0 * ry) + " " + P(l + k0 * rx, t) + " " + P(l + rx, t) + " c");
      Line(P(l + k1 * rx, t) + " " + P(l + 2 * rx, t + k0 * ry) + " " + P(l + 2 * rx, t + ry) + " c");
      break;
    }
    case TfrxShapeKind::skTriangle:
      Line(P(l + B.Width / 2, t) + " m " + Point(B.R, B.B) + " l " + Point(B.L, B.B) + " l " +
           P(l + B.Width / 2, t) + " l");
      break;
    case TfrxShapeKind::skDiamond:
      Line(P(l + B.Width / 2, t) + " m " + P(r, t + B.Height / 2) + " l " + P(l + B.Width / 2, b) + " l " +
           P(l, t + B.Height / 2) + " l " + P(l + B.Width / 2, t) + " l");
      break;
    default: break;
  }
  Line(Shape.Color() == clNone ? "S" : "B");
}

void TfrxPDFPageWriter::WritePicture(TfrxView& Obj, const Box& B) {
  {
    // The frame is drawn as vector lines afterwards, not into the picture.
    TfrxFrameWidthGuard noFrame(Obj.Frame(), Obj.Frame().Width() > 0 ? 0 : Obj.Frame().Width());
    const TfrxPictureBox box = frxPictureBox(Obj, B.Left, B.Top, B.Width, B.Height);
    const double bw = box.Width, bh = box.Height, dx = box.Dx, dy = box.Dy;

    const bool solid = Obj.BrushStyle == TBrushStyle::bsSolid || Obj.BrushStyle == TBrushStyle::bsClear;
    const bool barcode = typeid(Obj) == typeid(TfrxBarCodeView);
    int scale = (Settings.PrintOptimized || dynamic_cast<TfrxCustomMemoView*>(&Obj)) && solid ? 3 : 1;
    int offset = 0;
    if (barcode && !Settings.PrintOptimized) {
      scale = 2;
      offset = 2;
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
      Obj.Draw(canvas, scale, scale, offset - PdfRoundEven((B.Left - dx) * scale),
               -PdfRoundEven((B.Top - dy) * scale));
    }
    const QByteArray name =
        ImageObject(EncodeJpeg(image, dynamic_cast<TfrxBarCodeView*>(&Obj) ? 95 : 90), width, height);
    Line("q");
    Line((bw == 0 ? QByteArray("1") : F(bw * 0.75)) + " 0 0 " + (bh == 0 ? QByteArray("1") : F(bh * 0.75)) + " " +
         Point(X(B.Left - dx), Y(B.Top - dy + bh)) + " cm");
    Line(name + " Do");
    Line("Q");
  }
  WriteFrameLines(Obj, B);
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
                              " /Length " + QByteArray::number(data.size()) + " >>",
                          data);
  }
  const QByteArray name = "/Im" + QByteArray::number(number);
  const QByteArray entry = name + " " + PdfRef(number) + "\r\n";
  if (!written || !FImages.contains(entry)) FImages += entry;
  return name;
}
