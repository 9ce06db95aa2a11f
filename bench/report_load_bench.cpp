// Opens a long generated prepared report as the viewer does and, in the same
// run, parses the same file with pugixml. Prints the load time against the
// peer, the peak memory of the load and the memory held by the loaded report
// against the file size, and the time to build pages (objects from their
// records), cached and uncached.
//
// usage: report_load_bench [PAGES=10000] [REPEATS=3]

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include "bench_support.h"
#include "objects/class_registration.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Writes the listing from a child process, so that the memory of the run
// never counts toward the loads measured here.
double GenerateFile(const QString& Path, int Pages) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    const auto start = bench::Clock::now();
    TfrxReport report;
    GenerateListing(report, Pages);
    report.PreviewPages().SaveToFile(Path);
    const double seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  double seconds = 0;
  if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) std::exit(1);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  close(fds[1]);
  if (status != 0) std::exit(1);
  return seconds;
}

struct BuildTimes {
  double MeanMs, MaxMs, CachedUs;
  int Objects;
};

// Builds `Count` pages spread over the report, each for the first time, then
// asks again for the last one built (answered from the page cache).
BuildTimes TimeBuilds(TfrxPreviewPages& Pages, int Count) {
  double total = 0, worst = 0;
  int objects = 0;
  const int step = std::max(1, Pages.Count() / Count);
  int last = 0, built = 0;
  for (int i = 0; i < Pages.Count() && built < Count; i += step, ++built) {
    const auto start = bench::Clock::now();
    TfrxComponent* page = Pages.GetPage(i);
    const double ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    total += ms;
    worst = std::max(worst, ms);
    objects = int(page->AllObjects().size());
    last = i;
  }
  const int repeats = 10000;
  const auto start = bench::Clock::now();
  for (int i = 0; i < repeats; ++i) Pages.GetPage(last);
  const double cachedUs = std::chrono::duration<double, std::micro>(bench::Clock::now() - start).count() / repeats;
  return {total / built, worst, cachedUs, objects};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int pages = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  frxRegisterClasses();

  QTemporaryDir dir;
  const QString path = dir.filePath("listing.fp3");
  const double generateSeconds = GenerateFile(path, pages);
  const qint64 fileBytes = QFileInfo(path).size();
  const double mb = double(fileBytes) / (1 << 20);
  bench::KeepFreedMemory();

  const bench::Measure ours = bench::Run<TfrxReport>(repeats, [&] {
    auto report = std::make_unique<TfrxReport>();
    report->PreviewPages().LoadFromFile(path, true);
    return report;
  });
  const QByteArray pathBytes = path.toLocal8Bit();
  const bench::Measure peer = bench::Run<pugi::xml_document>(repeats, [&] {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(pathBytes.constData())) std::exit(1);
    return doc;
  });

  TfrxReport report;
  report.PreviewPages().LoadFromFile(path, true);
  const BuildTimes builds = TimeBuilds(report.PreviewPages(), 1000);

  std::printf("listing: %d pages, %.1f MB, generated and saved in %.1f s (%.0f pages/s)\n", pages, mb, generateSeconds,
              pages / generateSeconds);
  std::printf("%-36s %10s %10s %14s %10s %10s\n", "load", "cold ms", "best ms", "cold peak MB", "peak/file",
              "held/file");
  auto row = [&](const char* name, const bench::Measure& m) {
    std::printf("%-36s %10.1f %10.1f %14.1f %10.2f %10.2f\n", name, m.ColdSeconds * 1e3, m.BestSeconds * 1e3,
                double(m.ColdPeakBytes) / (1 << 20), double(m.ColdPeakBytes) / double(fileBytes),
                double(m.HeldBytes) / double(fileBytes));
  };
  row("TfrxPreviewPages::LoadFromFile", ours);
  row("pugixml load_file (peer)", peer);
  std::printf(
      "load time ours/pugixml: warm %.2f (median %.2f), cold %.2f   (targets: warm at most 1.0, cold below 1)\n",
      ours.BestSeconds / peer.BestSeconds, ours.MedianSeconds / peer.MedianSeconds,
      ours.ColdSeconds / peer.ColdSeconds);
  std::printf("peak memory of the load / file size: %.2f   (target: at most 2.0)\n",
              double(ours.ColdPeakBytes) / double(fileBytes));
  std::printf("memory held by the loaded report / file size: %.2f   (target: at most 1.5)\n",
              double(ours.HeldBytes) / double(fileBytes));
  std::printf(
      "page build (%d objects a page): mean %.3f ms, worst %.3f ms over 1000 uncached pages; "
      "cached %.2f us   (targets: mean at most 0.3 ms, worst at most 1 ms)\n",
      builds.Objects, builds.MeanMs, builds.MaxMs, builds.CachedUs);
  return 0;
}
