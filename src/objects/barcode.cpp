#include "objects/barcode.h"

#include <algorithm>
#include <cmath>

#include "objects/view.h"
#include "storage/code_page.h"

namespace {

using T = TfrxBarcodeType;

bool IsEanUpc(T Type) {
  return Type == T::bcCodeEAN8 || Type == T::bcCodeEAN13 || Type == T::bcCodeUPC_A || Type == T::bcCodeUPC_E0 ||
         Type == T::bcCodeUPC_E1;
}

// Symbologies whose tables are written in module counts: their elements
// must be exactly 1, 2, 3 and 4 modules, whatever ratio is asked for.
bool UsesModuleCounts(T Type) {
  switch (Type) {
    case T::bcCode128A:
    case T::bcCode128B:
    case T::bcCode128C:
    case T::bcCode93:
    case T::bcCode93Extended:
    case T::bcCodeEAN8:
    case T::bcCodeEAN13:
    case T::bcCodeUPC_A:
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
    case T::bcCodeUPC_Supp2:
    case T::bcCodeUPC_Supp5:
    case T::bcCodeEAN128A:
    case T::bcCodeEAN128B:
    case T::bcCodeEAN128C:
      return true;
    default:
      return false;
  }
}

// One piece of the human-readable text: where it is written along the
// symbol (X), the columns its white box covers (From..To) and the text.
struct TTextPiece {
  int X = 0, From = 0, To = 0;
  QByteArray Text;
  bool Centred = false;  // X follows from the text's width
};

std::vector<TTextPiece> TextPieces(T Type, const QByteArray& Shown, int Total) {
  auto digits = [&](int From, int Count) { return Shown.mid(From, Count); };
  switch (Type) {
    case T::bcCodeEAN8:
      return {{3, 3, 30, digits(0, 4)}, {35, 35, Total - 4, digits(4, 4)}};
    case T::bcCodeEAN13:
      return {{-8, -8, -2, digits(0, 1)}, {3, 3, 44, digits(1, 6)}, {49, 49, Total - 4, digits(7, 6)}};
    case T::bcCodeUPC_A:
      return {{-8, -8, -2, digits(0, 1)},
              {10, 10, 44, digits(1, 5)},
              {49, 49, 83, digits(6, 5)},
              {Total + 1, Total + 1, Total + 8, digits(11, 1)}};
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
      return {{3, 3, 44, digits(0, 6)}, {Total + 1, Total + 1, Total + 8, digits(6, 1)}};
    default:
      return {{0, 0, Total - 1, Shown, true}};
  }
}

// Maps the unturned symbol onto the device: U runs along the symbol
// (0..Total), V across it (0..Cross, the text line at the far end); the
// result is the symbol turned by a quarter turn and stretched into Rect.
class TSymbolMap {
 public:
  TSymbolMap(const TRect& Rect, int Turn, int Total, int Cross)
      : FRect(Rect), FTurn(Turn), FTotal(Total), FCross(Cross) {
    const bool vertical = Turn == 90 || Turn == 270;
    FAlong = (vertical ? Rect.Height() : Rect.Width()) / double(Total);
    FAcross = (vertical ? Rect.Width() : Rect.Height()) / double(Cross);
  }
  double AlongScale() const { return FAlong; }
  double AcrossScale() const { return FAcross; }

  QPoint Point(double U, double V) const {
    double x = 0, y = 0;
    switch (FTurn) {
      case 90:
        x = V * FAcross, y = (FTotal - U) * FAlong;
        break;
      case 180:
        x = (FTotal - U) * FAlong, y = (FCross - V) * FAcross;
        break;
      case 270:
        x = (FCross - V) * FAcross, y = U * FAlong;
        break;
      default:
        x = U * FAlong, y = V * FAcross;
        break;
    }
    return {FRect.Left + frxRound(x), FRect.Top + frxRound(y)};
  }
  TRect Rect(double U0, double V0, double U1, double V1) const {
    const QPoint a = Point(U0, V0), b = Point(U1, V1);
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
  }

 private:
  TRect FRect;
  int FTurn, FTotal, FCross;
  double FAlong = 1, FAcross = 1;
};

void Fill(Canvas& C, const TRect& Rect, TColor Color) {
  if (Color == clNone) return;
  C.SetBrush({Color, TBrushStyle::bsSolid});
  C.FillRect(Rect);
}

}  // namespace

TfrxBarcode::TfrxBarcode() {
  Font.Name = QStringLiteral("Arial");
  Font.SetSize(9);
}

void TfrxBarcode::Assign(const TfrxBarcode& Source) {
  Text = Source.Text;
  Modul = Source.Modul;
  Ratio = Source.Ratio;
  Typ = Source.Typ;
  Checksum = Source.Checksum;
  CheckSumMethod = Source.CheckSumMethod;
  Angle = Source.Angle;
  Height = Source.Height;
  Left = Source.Left;
  Top = Source.Top;
  Color = Source.Color;
  ColorBar = Source.ColorBar;
}

TfrxBarcodeEncoding TfrxBarcode::Encode() const { return frxEncodeBarcode(Typ, Text, Checksum, CheckSumMethod); }

double TfrxBarcode::EffectiveRatio() const {
  if (UsesModuleCounts(Typ)) return 2;
  const double low = Typ == T::bcCode_2_5_matrix ? 2.25 : 2;
  if (std::isnan(Ratio)) return low;
  return std::clamp(Ratio, low, 3.0);
}

void TfrxBarcode::ModuleWidths(int (&W)[4]) const {
  W[0] = Modul;
  W[1] = frxRound(Modul * EffectiveRatio());
  W[2] = W[1] * 3 / 2;
  W[3] = 2 * W[1];
}

int TfrxBarcode::PatternWidth(const QByteArray& Pattern) const {
  int w[4];
  ModuleWidths(w);
  int total = 0;
  for (char c : Pattern) {
    if (c >= '0' && c <= '3')
      total += w[c - '0'];
    else if (c >= '5' && c <= '8')
      total += w[c - '5'];
    else if (c >= 'A' && c <= 'D')
      total += w[c - 'A'];
    else
      throw EfrxBarcodeError(QStringLiteral("TfrxBarcode: internal Error"));
  }
  return total;
}

int TfrxBarcode::Width() const { return PatternWidth(Encode().Pattern); }

int TfrxBarcode::QuarterTurn() const {
  if (!std::isfinite(Angle)) return 0;
  const int turn = int(std::lround(Angle / 90.0) % 4) * 90;
  return turn < 0 ? turn + 360 : turn;
}

void TfrxBarcode::DrawBarcode(Canvas& ACanvas, const TRect& ARect, bool ShowText) {
  const TfrxBarcodeEncoding symbol = Encode();
  const int total = PatternWidth(symbol.Pattern);
  Left = 0;
  Top = 0;
  const int turn = QuarterTurn();
  const bool vertical = turn == 90 || turn == 270;
  if (ARect.IsEmpty() || total <= 0) return;
  // The symbol is laid out at module resolution: Total modules along it and
  // as many across as keep the rectangle's proportions.
  const double k = (vertical ? ARect.Height() : ARect.Width()) / double(total);
  const int cross = frxRound((vertical ? ARect.Width() : ARect.Height()) / k);
  if (cross <= 0) return;
  const TSymbolMap map(ARect, turn, total, cross);

  // t: the text line, two pixels above the character height.
  const int t = 2 - Font.Height();
  const bool ean = IsEanUpc(Typ);
  Height = cross;
  // EAN and UPC guard bars reach into the text line.
  if (ShowText) Height -= ean ? t / 2 : t + 2;
  const int barEnd = std::clamp(Height + 1, 0, cross);
  const int halfStart = std::max(0, Height - Height * 2 / 5);

  int w[4];
  ModuleWidths(w);
  const TColor bar = ColorToRGB(ColorBar), space = ColorToRGB(Color);
  // Neighbouring elements of one kind are filled as one rectangle.
  int x = 0, runStart = 0;
  char runKind = 0;  // 'b' full bar, 'h' half bar, 's' space
  auto flush = [&] {
    if (runKind == 0 || x == runStart) return;
    if (runKind == 's')
      Fill(ACanvas, map.Rect(runStart, 0, x, cross), space);
    else
      Fill(ACanvas, map.Rect(runStart, runKind == 'h' ? halfStart : 0, x, barEnd), bar);
  };
  for (char c : symbol.Pattern) {
    const char kind = c <= '3' ? 's' : c <= '8' ? 'b' : 'h';
    if (kind != runKind) {
      flush();
      runKind = kind;
      runStart = x;
    }
    x += w[c <= '3' ? c - '0' : c <= '8' ? c - '5' : c - 'A'];
  }
  flush();
  if (!ShowText) return;

  // The text, turned with the symbol, scaled as the bars are across it.
  TCanvasFont font;
  font.Name = Font.Name;
  font.Style = Font.Style;
  font.Charset = Font.Charset;
  font.Color = ColorToRGB(Font.Color);
  font.Height = -frxRound(-Font.Height() * map.AcrossScale());
  font.Escapement = turn * 10;
  if (font.Height == 0) return;
  ACanvas.SetFont(font);
  for (TTextPiece& piece : TextPieces(Typ, symbol.ShownText, total)) {
    const QString text = DecodeCodePage(std::string_view(piece.Text.constData(), piece.Text.size()));
    if (piece.Centred) {
      const int width = frxRound(ACanvas.TextExtent(text).width() / map.AlongScale());
      piece.X = (total - width) / 2;
    }
    Fill(ACanvas, map.Rect(piece.From, cross - t - 2, piece.To + 1, cross), space);
    ACanvas.SetBrush({clWhite, TBrushStyle::bsClear});
    const QPoint at = map.Point(piece.X, cross - t);
    ACanvas.TextOut(at.x(), at.y(), text);
  }
}
