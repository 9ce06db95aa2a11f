// Exports the 10,000-page listing to an OpenDocument spreadsheet (.ods) and
// to a workbook (.xlsx), and has LibreOffice headless, the peer of this
// benchmark, convert our CSV of the same pages to the same two formats in
// the same run: pages per second and file sizes, and our speed as a ratio
// of the peer's.
//
// usage: workbook_export_bench [FILE=/tmp/listing10k.fp3] [--pages N] [--repeats R]
//   FILE is generated (10,000 pages) when it does not exist. --pages limits
//   every run to the first N pages. Our exports run R times (default 3) and
//   their fastest run counts; the peer runs once per format (it takes
//   minutes), with its own start-up included, as a user would run it.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "export/core/preview_pages_export.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/odf/odf_export.h"
#include "export/formats/xlsx/xls_export.h"
#include "export_bench_support.h"

namespace {

using bench::Figures;
using bench::Since;

Figures Run(TfrxReport& Report, TfrxCustomExportFilter& Filter, const QString& Out, int Pages) {
  Filter.ShowDialog = false;
  Filter.ShowProgress = false;
  Filter.FileName = Out;
  Filter.PageNumbers = QStringLiteral("1-%1").arg(Pages);
  const auto start = bench::Clock::now();
  if (!Export(Report, &Filter)) std::exit(1);
  return {Since(start), QFileInfo(Out).size()};
}

// LibreOffice converting Csv into Format in a folder of its own, with a
// private profile; the time from start to exit.
Figures Convert(const QString& Csv, const QString& Format, const QString& Folder) {
  QProcess soffice;
  soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const auto start = bench::Clock::now();
  soffice.start("soffice", {"-env:UserInstallation=file://" + Folder + "/profile", "--headless",
                            "--infilter=CSV:59,34,1", "--convert-to", Format, "--outdir", Folder, Csv});
  if (!soffice.waitForFinished(-1) || soffice.exitCode() != 0) {
    std::printf("LibreOffice failed to convert to %s\n", qPrintable(Format));
    std::exit(1);
  }
  const double seconds = Since(start);
  const QString out = Folder + "/" + QFileInfo(Csv).completeBaseName() + "." + Format;
  return {seconds, QFileInfo(out).size()};
}

}  // namespace

int main(int argc, char** argv) {
  bench::SetUpExportProcess();
  QGuiApplication app(argc, argv);
  frxRegisterXLSExport();
  TfrxReport report;
  const bench::ListingRun run = bench::OpenListing(argc, argv, report);
  const int pages = run.Pages;

  // Our CSV of the pages is what the peer starts from: ";" separators and
  // the Windows-1252 code page, which LibreOffice is told.
  QTemporaryDir dir;
  const QString csv = dir.filePath("listing.csv");
  {
    TfrxCSVExport export_;
    Run(report, export_, csv, pages);
  }

  struct TCase {
    const char* Format;
    std::function<std::unique_ptr<TfrxCustomExportFilter>()> Make;
    Figures Ours, Peer;
  };
  std::vector<TCase> cases{
      {"ods", [] { return std::make_unique<TfrxODSExport>(); }, {}, {}},
      {"xlsx", [] { return std::make_unique<TfrxXLSExport>(); }, {}, {}},
  };
  for (int r = 0; r < run.Repeats; ++r)
    for (TCase& c : cases) {
      const auto filter = c.Make();
      bench::KeepBest(c.Ours, Run(report, *filter, dir.filePath(QStringLiteral("ours.") + c.Format), pages));
    }
  for (TCase& c : cases) {
    const QString folder = dir.filePath(QStringLiteral("peer-") + c.Format);
    QDir().mkpath(folder);
    c.Peer = Convert(csv, c.Format, folder);
  }

  std::printf("%-6s %12s %12s %14s %14s %8s\n", "format", "ours pages/s", "ours MB", "peer pages/s", "peer MB",
              "ratio");
  for (const TCase& c : cases)
    std::printf("%-6s %12.0f %12.1f %14.0f %14.1f %7.2fx\n", c.Format, pages / c.Ours.Seconds, c.Ours.Bytes / 1e6,
                pages / c.Peer.Seconds, c.Peer.Bytes / 1e6, c.Peer.Seconds / c.Ours.Seconds);
  return 0;
}
