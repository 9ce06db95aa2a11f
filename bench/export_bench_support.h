#pragma once

// What the export benchmarks share: the allocator set-up, the command line
// (FILE, --pages N, --repeats R), the 10,000-page listing they export, and
// the figures of one run.

#include <malloc.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "objects/class_registration.h"
#include "platform/font_setup.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/resources.h"

namespace bench {

// Time and output size of one export.
struct Figures {
  double Seconds = 0;
  qint64 Bytes = 0;
};

inline double Since(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

// Keeps the best (fastest) of several runs.
inline void KeepBest(Figures& Best, const Figures& Run) {
  if (Best.Seconds == 0 || Run.Seconds < Best.Seconds) Best = Run;
}

// Writers grow large buffers that the allocator would otherwise map and
// hand back to the system on every page: a writer's speed then depends on
// what ran in the process before it (2.5 times faster after the listing is
// generated here than after it is only loaded). Memory kept by the
// allocator gives every export its best and a figure that reproduces. Call
// before the application object exists.
inline void SetUpExportProcess() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest any writer takes
  mallopt(M_TOP_PAD, 256 << 20);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  frxSetUpFonts();
}

// The benchmark's file, page limit and repeats from the command line; the
// file is generated (10,000 pages) when it does not exist, then loaded into
// Report. Call after the application object exists.
struct ListingRun {
  QString File = QStringLiteral("/tmp/listing10k.fp3");
  int Pages = 0;
  int Repeats = 3;
};

inline ListingRun OpenListing(int argc, char** argv, TfrxReport& Report) {
  frxResources();
  frxRegisterClasses();
  ListingRun run;
  int limit = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--pages" && i + 1 < argc)
      limit = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (arg == "--repeats" && i + 1 < argc)
      run.Repeats = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else
      run.File = arg;
  }
  if (!QFileInfo::exists(run.File)) {
    std::printf("generating %s ...\n", qPrintable(run.File));
    GenerateListing(Report, 10000);
    Report.PreviewPages().SaveToFile(run.File);
  }
  Report.PreviewPages().LoadFromFile(run.File, true);
  const int count = Report.PreviewPages().Count();
  run.Pages = limit > 0 ? std::min(limit, count) : count;
  std::printf("%s: %d pages\n", qPrintable(run.File), run.Pages);
  return run;
}

}  // namespace bench
