// Peak memory and wall time of the command line exporting the listing of
// 1,000, 10,000 and 50,000 pages to each table format, with the PDF export
// (the peer) in the same run: each export is a child process whose own
// resident high-water mark is read when it ends. Printed per format and
// size: megabytes, seconds, pages per second, speed as a ratio of the PDF
// export of the same size, and the memory added per page from one size to
// the next.
//
// usage: table_memory_bench [--pages N,N,...] [--formats F,F,...] [--dir DIR]
//   The listings are DIR/listingN.fp3 (default /tmp), generated when missing.

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <map>

#include "limited_run.h"

namespace {

constexpr qint64 kAddressSpace = qint64(16) << 30;
constexpr double kTimeLimit = 600;

QStringList ListArgument(const QStringList& Args, const QString& Name, const QStringList& Default) {
  const qsizetype at = Args.indexOf(Name);
  return at >= 0 && at + 1 < Args.size() ? Args[at + 1].split(',') : Default;
}

QString Listing(const QString& Dir, int Pages) {
  const QString file = QStringLiteral("%1/listing%2.fp3").arg(Dir).arg(Pages);
  if (!QFileInfo::exists(file)) {
    const TLimitedRunResult made =
        RunLimited(VISOR_GENERATOR, {"listing", QString::number(Pages), "-o", file}, kAddressSpace, kTimeLimit);
    if (made.ExitCode != 0) {
      std::fprintf(stderr, "table_memory_bench: %s: could not be generated\n", qPrintable(file));
      std::exit(1);
    }
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const QStringList sizes = ListArgument(args, "--pages", {"1000", "10000", "50000"});
  const QStringList formats = ListArgument(args, "--formats", {"pdf", "xml", "ods", "odt", "xlsx", "html", "rtf"});
  const QString dir = ListArgument(args, "--dir", {"/tmp"}).front();

  // Peak kilobytes of the size before, per format.
  std::map<QString, std::pair<int, qint64>> before;
  std::printf("%-6s %7s %9s %8s %9s %10s %14s\n", "format", "pages", "peak MB", "seconds", "pages/s", "x PDF",
              "KB/page added");
  for (const QString& size : sizes) {
    const int pages = size.toInt();
    const QString file = Listing(dir, pages);
    double pdfSeconds = 0;
    for (const QString& format : formats) {
      const QString out = QStringLiteral("%1/table_memory_bench.%2").arg(dir, format);
      const TLimitedRunResult run =
          RunLimited(VISOR_PROGRAM, {"export", format, file, "-o", out}, kAddressSpace, kTimeLimit);
      if (run.ExitCode != 0) {
        std::printf("%-6s %7d failed: %s\n", qPrintable(format), pages, run.Stderr.trimmed().constData());
        continue;
      }
      if (format == QLatin1String("pdf")) pdfSeconds = run.WallSeconds;
      QString added = QStringLiteral("-");
      if (const auto it = before.find(format); it != before.end() && pages > it->second.first)
        added = QString::number(double(run.PeakKilobytes - it->second.second) / (pages - it->second.first), 'f', 2);
      before[format] = {pages, run.PeakKilobytes};
      std::printf("%-6s %7d %9.1f %8.2f %9.0f %10s %14s\n", qPrintable(format), pages, run.PeakKilobytes / 1024.0,
                  run.WallSeconds, pages / run.WallSeconds,
                  pdfSeconds > 0 ? qPrintable(QString::number(pdfSeconds / run.WallSeconds, 'f', 2)) : "-",
                  qPrintable(added));
      std::fflush(stdout);
      QFile::remove(out);
    }
  }
  return 0;
}
