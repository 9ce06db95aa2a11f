// Lays out and draws a page of 60 memos (mixed markup, wrapping, every
// alignment) into an A4 image at 96 dpi, many times, and reports the time
// per memo and per page. The peer, in the same run, is what a Qt developer
// would write: QPainter::drawText with word wrap in each memo's rectangle,
// with the same fill and frame.
//
// Then one long memo, a megabyte of text in a narrow box (short words, one
// word without spaces, markup), laid out and drawn once against QPainter::
// drawText with word wrap in the same box: layout must stay linear in the
// length of the text.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "objects/bands.h"
#include "objects/class_registration.h"
#include "objects/frame.h"
#include "objects/memo_view.h"
#include "platform/font_setup.h"
#include "platform/painter_canvas.h"

namespace {

constexpr int kMemos = 60;
constexpr int kPages = 300;

const char* const kTexts[] = {
    "Tornillo hexagonal M8 de acero galvanizado, caja de 100 unidades",
    "<b>Total</b> de la factura: <font color=\"#C00000\">1.234,56 €</font>",
    "Condiciones de pago: transferencia bancaria a <i>30 días</i> desde la fecha de emisión de esta factura.",
    "H<sub>2</sub>O y CO<sub>2</sub> a 25 ºC, m<sup>3</sup> por hora",
    "Rodamiento 6204",
    "<u>detalle de envíos</u> en la página 1 o vuelva a los <b>totales</b>",
    "Cable flexible de 2,5 mm² de sección, rollo de cien metros, color azul, norma UNE-EN 50525",
    "ART-1042",
};

struct TMemoPlace {
  QRect Rect;
  QString Plain;
  Qt::Alignment Align;
  bool Bold;
};

double Millis(std::chrono::steady_clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// Best and mean time of one page over kPages drawings.
struct TTiming {
  double Best = 1e9;
  double Mean = 0;
};

TTiming Time(const std::function<void(QPainter&)>& DrawPage) {
  QImage Image(794, 1123, QImage::Format_RGB32);
  TTiming Result;
  double Total = 0;
  for (int Page = 0; Page < kPages; ++Page) {
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    const auto Start = std::chrono::steady_clock::now();
    DrawPage(Painter);
    const double Spent = Millis(std::chrono::steady_clock::now() - Start);
    Result.Best = std::min(Result.Best, Spent);
    Total += Spent;
  }
  Result.Mean = Total / kPages;
  return Result;
}

// One memo of about Size characters in a narrow box, against the peer.
void LongMemo(const char* Name, const QString& Text, bool Markup) {
  TfrxMasterData Band;
  auto Owned = std::make_unique<TfrxMemoView>();
  TfrxMemoView& Memo = *Owned;
  Band.Add(std::move(Owned));
  Memo.SetBounds(20, 20, 60, 1000);
  Memo.SetParentFont(false);
  Memo.Font().Name = QStringLiteral("Arial");
  Memo.Font().SetSize(9);
  Memo.AllowHTMLTags = Markup;
  Memo.SetText(Text);
  const QString Plain = Markup ? Memo.WrapText(false) : Text;

  QImage Image(794, 1123, QImage::Format_RGB32);
  Image.fill(Qt::white);
  const auto Start = std::chrono::steady_clock::now();
  {
    QPainter Painter(&Image);
    TPainterCanvas Canvas(Painter);
    Memo.Draw(Canvas, 1, 1, 0, 0);
  }
  const double Ours = Millis(std::chrono::steady_clock::now() - Start);

  Image.fill(Qt::white);
  QFont Font(QStringLiteral("Arial"));
  Font.setPixelSize(12);
  const auto PeerStart = std::chrono::steady_clock::now();
  {
    QPainter Painter(&Image);
    Painter.setFont(Font);
    Painter.drawText(QRect(22, 21, 56, 998), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), Plain);
  }
  const double Peer = Millis(std::chrono::steady_clock::now() - PeerStart);
  std::printf("  %-28s %8lld chars: ours %9.1f ms, peer %9.1f ms, ratio %.2f\n", Name,
              static_cast<long long>(Text.size()), Ours, Peer, Ours / Peer);
}

}  // namespace

int main(int argc, char** argv) {
  frxSetUpFonts();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  frxRegisterClasses();

  TfrxMasterData Band;
  std::vector<TfrxMemoView*> Memos;
  std::vector<TMemoPlace> Places;
  const TfrxHAlign Aligns[] = {TfrxHAlign::haLeft, TfrxHAlign::haRight, TfrxHAlign::haCenter, TfrxHAlign::haBlock};
  for (int I = 0; I < kMemos; ++I) {
    auto Memo = std::make_unique<TfrxMemoView>();
    const double Left = 20 + (I % 3) * 250;
    const double Top = 20 + (I / 3) * 54;
    Memo->SetBounds(Left, Top, 240, 50);
    Memo->SetParentFont(false);
    Memo->Font().Name = QStringLiteral("Arial");
    Memo->Font().SetSize(9);
    Memo->AllowHTMLTags = true;
    Memo->HAlign = Aligns[I % 4];
    Memo->Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    if (I % 5 == 0) Memo->SetColor(0xE0F0FF);
    Memo->SetText(QString::fromUtf8(kTexts[I % std::size(kTexts)]));
    Places.push_back({QRect(int(Left) + 2, int(Top) + 1, 236, 48), Memo->WrapText(false),
                      I % 4 == 1   ? Qt::AlignRight
                      : I % 4 == 2 ? Qt::AlignHCenter
                      : I % 4 == 3 ? Qt::AlignJustify
                                   : Qt::AlignLeft,
                      false});
    Memos.push_back(Memo.get());
    Band.Add(std::move(Memo));
  }

  const TTiming Ours = Time([&](QPainter& Painter) {
    TPainterCanvas Canvas(Painter);
    for (TfrxMemoView* Memo : Memos) Memo->Draw(Canvas, 1, 1, 0, 0);
  });

  QFont Font(QStringLiteral("Arial"));
  Font.setPixelSize(12);
  const TTiming Peer = Time([&](QPainter& Painter) {
    Painter.setFont(Font);
    for (std::size_t I = 0; I < Places.size(); ++I) {
      const QRect Box = Places[I].Rect.adjusted(-2, -1, 2, 1);
      if (I % 5 == 0) Painter.fillRect(Box, QColor(0xFF, 0xF0, 0xE0));
      Painter.setPen(Qt::black);
      Painter.drawRect(Box.adjusted(0, 0, -1, -1));
      Painter.drawText(Places[I].Rect, int(Places[I].Align | Qt::AlignTop | Qt::TextWordWrap), Places[I].Plain);
    }
  });

  std::printf("Text layout and drawing: a page of %d memos into an A4 image at 96 dpi, %d pages\n", kMemos, kPages);
  std::printf("  ours (TfrxDrawText through the memos): mean %.3f ms per page (best %.3f), %.1f us per memo\n",
              Ours.Mean, Ours.Best, Ours.Mean * 1000 / kMemos);
  std::printf("  peer (QPainter::drawText, word wrap):  mean %.3f ms per page (best %.3f), %.1f us per memo\n",
              Peer.Mean, Peer.Best, Peer.Mean * 1000 / kMemos);
  std::printf("  ratio ours / peer: %.2f; target under 5 ms per page: %s\n", Ours.Mean / Peer.Mean,
              Ours.Mean < 5 ? "met" : "NOT met");

  // A megabyte unless a smaller size (in characters) is given.
  const int LongSize = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1 << 20;
  std::printf("One long memo, 60 x 1000 pixels, laid out and drawn once\n");
  LongMemo("short words", QStringLiteral("ab ").repeated(LongSize / 3), false);
  LongMemo("one word without spaces", QString(LongSize, QLatin1Char('x')), false);
  LongMemo("short words in markup", QStringLiteral("<b>ab</b> ").repeated(LongSize / 10), true);
  return 0;
}
