// Exports the 10,000-page listing to the XML spreadsheet, CSV and plain
// text, and to PDF (our own export, the peer of this benchmark) in the same
// run: pages per second and file sizes, each table format's speed as a
// ratio of the PDF export's, and the layout matrix's share of each table
// export's time (the same pages fed to a matrix alone, with the writer's
// settings, and prepared, less the walk over the pages that every export
// makes, which is measured with a filter that does nothing).
//
// usage: table_export_bench [FILE=/tmp/listing10k.fp3] [--pages N] [--repeats R]
//   FILE is generated (10,000 pages) when it does not exist. --pages limits
//   every run to the first N pages. Each export runs R times (default 3),
//   taking turns, and its fastest run counts: the machine may be shared.

#include <QGuiApplication>
#include <functional>

#include "export/core/preview_pages_export.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "export/formats/text/text_export.h"
#include "export/formats/xml/xml_export.h"
#include "export/layout/ie_matrix.h"
#include "export_bench_support.h"
#include "objects/view.h"

namespace {

using bench::Figures;
using bench::Since;

// The pages fed to a layout matrix alone: one matrix for the whole export
// (the spreadsheet) or one per page (CSV and text), with those writers'
// settings, prepared where the writer prepares it.
class TMatrixOnly : public TfrxCustomExportFilter {
 public:
  explicit TMatrixOnly(bool PerPage) : FPerPage(PerPage) {}
  bool Start() override {
    FMatrix.ShowProgress = false;
    FMatrix.Inaccuracy = 0.5;
    FMatrix.DeleteHTMLTags = true;
    if (FPerPage) {
      FMatrix.Images = false;
      FMatrix.WrapText = true;
      FMatrix.FramesOptimization = true;
    } else {
      FMatrix.MaxCellHeight = 562.784;
    }
    return true;
  }
  void StartPage(TfrxComponent&, int) override {
    if (FPerPage) FMatrix.Clear();
  }
  void ExportObject(TfrxComponent& Obj) override {
    if (dynamic_cast<TfrxView*>(&Obj) && Obj.Name() != QLatin1String("_pagebackground")) FMatrix.AddObject(Obj);
  }
  void FinishPage(TfrxComponent&, int Index) override {
    if (FPerPage)
      FMatrix.Prepare();
    else
      FMatrix.AddPage(TPrinterOrientation::poPortrait, 210, 297, 10, 10, 10, 10, false, Index);
  }
  void Finish() override {
    if (!FPerPage) FMatrix.Prepare();
  }

 private:
  bool FPerPage;
  TfrxIEMatrix FMatrix;
};

// The export walk alone: pages built and handed over, nothing written.
class TWalkOnly : public TfrxCustomExportFilter {
 public:
  TWalkOnly() = default;
  void ExportObject(TfrxComponent&) override {}
};

Figures Run(TfrxReport& Report, TfrxCustomExportFilter& Filter, const QString& Out, int Pages) {
  Filter.ShowDialog = false;
  Filter.ShowProgress = false;
  Filter.FileName = Out;
  Filter.PageNumbers = QStringLiteral("1-%1").arg(Pages);
  const auto start = bench::Clock::now();
  if (!Export(Report, &Filter)) std::exit(1);
  return {Since(start), Out.isEmpty() ? 0 : QFileInfo(Out).size()};
}

}  // namespace

int main(int argc, char** argv) {
  bench::SetUpExportProcess();
  QGuiApplication app(argc, argv);
  TfrxReport report;
  const bench::ListingRun run = bench::OpenListing(argc, argv, report);
  const int pages = run.Pages, repeats = run.Repeats;

  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TfrxCustomExportFilter>()> Make;
    QString Out;
    bool PerPageMatrix;
    Figures Best, Matrix;
  };
  std::vector<TCase> cases;
  cases.push_back(
      {"PDF (peer)", [] { return std::make_unique<TfrxPDFExport>(); }, "/tmp/table_bench.pdf", false, {}, {}});
  cases.push_back(
      {"XML spreadsheet", [] { return std::make_unique<TfrxXMLExport>(); }, "/tmp/table_bench.xls", false, {}, {}});
  cases.push_back({"CSV", [] { return std::make_unique<TfrxCSVExport>(); }, "/tmp/table_bench.csv", true, {}, {}});
  cases.push_back(
      {"Plain text", [] { return std::make_unique<TfrxSimpleTextExport>(); }, "/tmp/table_bench.txt", true, {}, {}});

  // The first pass builds every page into the container's cache.
  {
    TfrxPDFExport warm;
    Run(report, warm, "/tmp/table_bench_warm.pdf", pages);
  }
  Figures walk;
  for (int r = 0; r < repeats; ++r) {
    TWalkOnly nothing;
    bench::KeepBest(walk, Run(report, nothing, QString(), pages));
    for (TCase& c : cases) {
      bench::KeepBest(c.Best, Run(report, *c.Make(), c.Out, pages));
      if (&c != &cases.front()) {
        TMatrixOnly matrix(c.PerPageMatrix);
        bench::KeepBest(c.Matrix, Run(report, matrix, QString(), pages));
      }
    }
  }

  const Figures& peer = cases.front().Best;
  std::printf("%-18s %9.1f pages/s (building and handing over the pages)\n", "Walk only", pages / walk.Seconds);
  std::printf("%-18s %9.1f pages/s %11lld bytes\n", cases.front().Name, pages / peer.Seconds,
              static_cast<long long>(peer.Bytes));
  for (size_t i = 1; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    std::printf("%-18s %9.1f pages/s %11lld bytes  speed x%.2f of the PDF export  matrix %.0f%% of the time\n", c.Name,
                pages / c.Best.Seconds, static_cast<long long>(c.Best.Bytes), peer.Seconds / c.Best.Seconds,
                100 * std::max(0.0, c.Matrix.Seconds - walk.Seconds) / c.Best.Seconds);
  }
  return 0;
}
