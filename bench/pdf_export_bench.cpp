// Exports the 10,000-page listing to PDF, compressed, first with fonts
// referenced and then embedded, and writes the same pages through Qt's own
// PDF writer drawing with our canvas: pages per second and file sizes of
// each, and our figures as ratios of the peer's. Then the generated invoice,
// whose memos carry markup, 100 times with those memos as pictures (the
// default) and as text (RichTextAsText): the change in speed and size.
//
// usage: pdf_export_bench [FILE=/tmp/listing10k.fp3] [--pages N] [--repeats R]
//   FILE is generated (10,000 pages) when it does not exist. --pages limits
//   every run to the first N pages. Each writer runs R times (default 3),
//   taking turns, and its fastest run counts: the machine may be shared.

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "export_bench_support.h"
#include "platform/painter_canvas.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

using bench::Figures;
using bench::Since;

Figures OurExport(TfrxReport& Report, const QString& Out, int Pages, bool Embedded, bool RichTextAsText = false,
                  int Times = 1) {
  TfrxPDFExport filter;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  filter.FileName = Out;
  filter.Compressed = true;
  filter.EmbeddedFonts = Embedded;
  filter.RichTextAsText = RichTextAsText;
  if (Pages > 0) filter.PageNumbers = QStringLiteral("1-%1").arg(Pages);
  const auto start = bench::Clock::now();
  for (int i = 0; i < Times; ++i)
    if (!Export(Report, &filter)) std::exit(1);
  return {Since(start), QFileInfo(Out).size()};
}

// What a Qt developer would write: a QPdfWriter page per report page, drawn
// by the report's own drawing code through our canvas.
Figures PeerExport(TfrxReport& Report, const QString& Out, int Pages) {
  TfrxPreviewPages& pages = Report.PreviewPages();
  const auto start = bench::Clock::now();
  {
    QPdfWriter writer(Out);
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    for (int i = 0; i < Pages; ++i) {
      const QSize size = pages.GetPageSize(i);
      writer.setPageSize(QPageSize(QSizeF(size.width() * 0.75, size.height() * 0.75), QPageSize::Point));
      if (i == 0)
        painter.begin(&writer);
      else
        writer.newPage();
      TPainterCanvas canvas(painter, true);
      pages.DrawPage(i, canvas, 1, 1, 0, 0);
    }
    painter.end();
  }
  return {Since(start), QFileInfo(Out).size()};
}

void Print(const char* Name, const Figures& F, int Pages, const Figures& Peer) {
  std::printf("%-26s %9.1f pages/s %11lld bytes  speed x%.2f  size x%.2f of the peer\n", Name, Pages / F.Seconds,
              static_cast<long long>(F.Bytes), (Pages / F.Seconds) / (Pages / Peer.Seconds),
              double(F.Bytes) / double(Peer.Bytes));
}

}  // namespace

int main(int argc, char** argv) {
  bench::SetUpExportProcess();
  QGuiApplication app(argc, argv);
  TfrxReport report;
  const bench::ListingRun run = bench::OpenListing(argc, argv, report);
  const int pages = run.Pages, repeats = run.Repeats;

  // The first pass builds every page into the container's cache; the timed
  // runs below then all start from the same state.
  OurExport(report, "/tmp/pdf_bench_warm.pdf", pages, false);
  Figures peer, plain, embedded;
  for (int r = 0; r < repeats; ++r) {
    bench::KeepBest(peer, PeerExport(report, "/tmp/pdf_bench_peer.pdf", pages));
    bench::KeepBest(plain, OurExport(report, "/tmp/pdf_bench_plain.pdf", pages, false));
    bench::KeepBest(embedded, OurExport(report, "/tmp/pdf_bench_embedded.pdf", pages, true));
  }
  std::printf("%-26s %9.1f pages/s %11lld bytes\n", "QPdfWriter (peer)", pages / peer.Seconds,
              static_cast<long long>(peer.Bytes));
  Print("PDF, fonts referenced", plain, pages, peer);
  Print("PDF, fonts embedded", embedded, pages, peer);

  // Marked-up memos: pictures against text.
  TfrxReport invoice;
  GenerateInvoice(invoice);
  const int invoicePages = invoice.PreviewPages().Count(), times = 100;
  OurExport(invoice, "/tmp/pdf_bench_markup_warm.pdf", 0, false);
  Figures pictures, text;
  for (int r = 0; r < repeats; ++r) {
    bench::KeepBest(pictures, OurExport(invoice, "/tmp/pdf_bench_markup_pictures.pdf", 0, false, false, times));
    bench::KeepBest(text, OurExport(invoice, "/tmp/pdf_bench_markup_text.pdf", 0, false, true, times));
  }
  const double picturesRate = invoicePages * times / pictures.Seconds, textRate = invoicePages * times / text.Seconds;
  std::printf("%-26s %9.1f pages/s %11lld bytes\n", "invoice, markup pictures", picturesRate,
              static_cast<long long>(pictures.Bytes));
  std::printf("%-26s %9.1f pages/s %11lld bytes  speed x%.2f  size x%.2f of pictures\n", "invoice, markup as text",
              textRate, static_cast<long long>(text.Bytes), textRate / picturesRate,
              double(text.Bytes) / double(pictures.Bytes));
  return 0;
}
