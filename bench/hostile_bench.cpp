// Wall time and peak memory of every reading command of the command line on
// the hostile inputs of visor-generate at full size: records nested 200,000
// deep, a page of 300,000 objects, a memo of 1 MB, 300,000 pages, a gzip
// member and a PNG inflating to hundreds of megabytes, NaN and huge geometry.
// The target is an end within seconds under 1 GB; there is no peer to compare
// with. Each command runs in a child process under an address-space cap
// (--cap MB, default 4096, so that a command that goes past 1 GB shows its
// real peak) and a time limit (--limit S, default 120).
//
// hostile_bench [--cap MB] [--limit S] [KIND[=ARG] ...]: only the named shapes.

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "limited_run.h"

namespace {

struct TShape {
  QString Kind;
  QString Arg;
};

const TShape kShapes[] = {{"deep", "200000"},          {"objects", "300000"},     {"memo", "1000000"},
                          {"pages", "300000"},         {"gzip", "500"},           {"png", "400"},
                          {"geometry", "page-nan"},    {"geometry", "page-huge"}, {"geometry", "objects-nan"},
                          {"geometry", "objects-huge"}};

QString Outcome(const TLimitedRunResult& Run) {
  if (!Run.Started) return QStringLiteral("not started");
  if (Run.TimedOut) return QStringLiteral("time limit");
  if (Run.Signal != 0) return QStringLiteral("signal %1").arg(Run.Signal);
  if (Run.ExitCode == 0) return QStringLiteral("ok");
  // The program's message is its last line, after any warnings of Qt's.
  return QStringLiteral("exit %1: %2")
      .arg(Run.ExitCode)
      .arg(QString::fromUtf8(Run.Stderr.trimmed().split('\n').constLast()).left(60));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  qint64 capMegabytes = 4096;
  double limitSeconds = 120;
  std::vector<TShape> shapes;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "--cap" && i + 1 < args.size()) {
      capMegabytes = args[++i].toLongLong();
    } else if (args[i] == "--limit" && i + 1 < args.size()) {
      limitSeconds = args[++i].toDouble();
    } else {
      // KIND=ARG: that shape; KIND alone: every shape of that kind at full size.
      const QStringList parts = args[i].split('=');
      const size_t before = shapes.size();
      for (const TShape& shape : kShapes)
        if (shape.Kind == parts[0] && (parts.size() == 1 || shapes.size() == before))
          shapes.push_back({shape.Kind, parts.size() > 1 ? parts[1] : shape.Arg});
      if (shapes.size() == before) {
        std::fprintf(stderr, "usage: hostile_bench [--cap MB] [--limit S] [KIND[=ARG] ...]\n");
        return 2;
      }
    }
  }
  if (shapes.empty()) shapes.assign(std::begin(kShapes), std::end(kShapes));

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::printf("Address-space cap %lld MB, time limit %.0f s per command.\n", capMegabytes, limitSeconds);
  std::printf("%-22s %-8s %10s %9s %9s  %s\n", "input", "command", "file MB", "wall s", "peak MB", "outcome");
  for (const TShape& shape : shapes) {
    const QString input = dir.filePath("input.fp3");
    const QString name = shape.Kind + ' ' + shape.Arg;
    const TLimitedRunResult made =
        RunLimited(VISOR_GENERATOR, {shape.Kind, shape.Arg, "-o", input}, qint64(8) << 30, 600);
    if (made.ExitCode != 0) {
      std::printf("%-22s generation failed: %s\n", qPrintable(name), made.Stderr.constData());
      continue;
    }
    const double fileMegabytes = QFileInfo(input).size() / 1e6;
    const QString png = dir.filePath("page.png"), pdf = dir.filePath("report.pdf");
    const struct {
      const char* Name;
      QStringList Arguments;
    } commands[] = {{"info", {"info", input}},
                    {"dump", {"dump", input, "--page", "1"}},
                    {"render", {"render", input, "--page", "1", "-o", png}},
                    {"pdf", {"export", "pdf", input, "-o", pdf}}};
    for (const auto& command : commands) {
      const TLimitedRunResult run = RunLimited(VISOR_PROGRAM, command.Arguments, capMegabytes << 20, limitSeconds);
      std::printf("%-22s %-8s %10.1f %9.2f %9.1f  %s\n", qPrintable(name), command.Name, fileMegabytes, run.WallSeconds,
                  run.PeakKilobytes / 1024.0, qPrintable(Outcome(run)));
      std::fflush(stdout);
    }
  }
  return 0;
}
