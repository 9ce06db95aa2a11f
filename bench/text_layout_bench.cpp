// Lays out and draws a page of 60 memos (mixed markup, wrapping, every
// alignment) into an A4 image at 96 dpi, many times, and reports the time
// per memo and per page. The peer, in the same run, is what a Qt developer
// would write: QPainter::drawText with word wrap in each memo's rectangle,
// with the same fill and frame.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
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
  return 0;
}
