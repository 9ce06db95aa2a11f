// "Buscar todo" over the 10,000-page generated listing: every text record
// of every page searched for "Almacén 7" (case ignored), the way the
// preview's results pane does it (TfrxSearchAll, pages drawn from the loaded
// file into a recording canvas), against MuPDF's library searching the same
// pages in the PDF our export writes of them (fz_search_page_number on each
// page, also ignoring case), in this process. Prints matches, seconds of
// processor time and matches per second of each, and ours as a ratio.
//
// usage: search_bench [--pages N]   (default 10000)

#include <mupdf/fitz.h>

#include <QDir>
#include <cstdio>
#include <ctime>
#include <string>

#include "bench_support.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "preview/preview_search_all.h"
#include "report_application.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

const char* const kNeedle = "Almacén 7";

[[noreturn]] void Die(const std::string& Message) {
  std::fprintf(stderr, "search_bench: %s\n", Message.c_str());
  std::exit(1);
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct TResult {
  size_t Matches = 0;
  double Cpu = 0;
  double Wall = 0;
};

TResult OurSearch(TfrxPreviewPages& Pages) {
  const double cpu = CpuSeconds();
  const auto start = bench::Clock::now();
  TfrxSearchAll search(Pages, QString::fromUtf8(kNeedle), false);
  // The pane's slices are a page at a time.
  while (search.SearchPages(1)) {
  }
  return {search.Matches().size(), CpuSeconds() - cpu,
          std::chrono::duration<double>(bench::Clock::now() - start).count()};
}

TResult MuPdfSearch(const QString& File) {
  fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!context) Die("cannot create a MuPDF context");
  fz_document* volatile document = nullptr;
  TResult result;
  fz_try(context) {
    fz_register_document_handlers(context);
    const double cpu = CpuSeconds();
    const auto start = bench::Clock::now();
    document = fz_open_document(context, File.toLocal8Bit().constData());
    const int pages = fz_count_pages(context, document);
    fz_quad hits[512];
    for (int i = 0; i < pages; ++i)
      result.Matches += size_t(fz_search_page_number(context, document, i, kNeedle, nullptr, hits, 512));
    result.Cpu = CpuSeconds() - cpu;
    result.Wall = std::chrono::duration<double>(bench::Clock::now() - start).count();
  }
  fz_always(context) fz_drop_document(context, document);
  fz_catch(context) Die(std::string("MuPDF cannot search: ") + fz_caught_message(context));
  fz_drop_context(context);
  return result;
}

void Print(const char* Name, const TResult& Result, const TResult* Peer) {
  std::printf("%-7s %7zu matches  %7.2f s cpu  %7.2f s elapsed  %9.0f matches/s cpu", Name, Result.Matches, Result.Cpu,
              Result.Wall, double(Result.Matches) / Result.Cpu);
  if (Peer)
    std::printf("  x%.2f of MuPDF's rate", (double(Result.Matches) / Result.Cpu) / (double(Peer->Matches) / Peer->Cpu));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bench::ReportApplication app(argc, argv);
  int pages = 10000;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--pages" && i + 1 < argc)
      pages = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else
      Die("usage: search_bench [--pages N]");
  }

  // Both sides start from files: ours from the prepared report, MuPDF from
  // the PDF our export made of it.
  const QString fp3 = QDir::temp().filePath(QStringLiteral("search_bench_listing.fp3"));
  const QString pdf = QDir::temp().filePath(QStringLiteral("search_bench_listing.pdf"));
  {
    TfrxReport generated;
    GenerateListing(generated, pages);
    generated.PreviewPages().SaveToFile(fp3);
  }
  TfrxReport report;
  if (!report.PreviewPages().LoadFromFile(fp3, true)) Die("cannot load " + fp3.toStdString());
  {
    TfrxPDFExport filter;
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    filter.FileName = pdf;
    if (!Export(report, &filter)) Die("cannot export " + pdf.toStdString());
  }

  std::printf("searching %d pages for \"%s\", case ignored\n", report.PreviewPages().Count(), kNeedle);
  const TResult peer = MuPdfSearch(pdf);
  const TResult ours = OurSearch(report.PreviewPages());
  Print("ours", ours, &peer);
  Print("MuPDF", peer, nullptr);
  std::printf("peak resident memory %.0f MB\n", double(bench::PeakResidentBytes()) / (1 << 20));
  return 0;
}
