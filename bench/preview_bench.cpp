// Opens the 10,000-page listing in the preview control on the offscreen
// platform and times what a user waits for: the first page painted against
// loading the file alone, then, from the last page, scroll steps of one page
// at 100% zoom, each until its repaint is done.
//
// usage: preview_bench [FILE=/tmp/listing10k.fp3] [--grab OUT.png]
//   FILE is generated (10,000 pages) when it does not exist. --grab also
//   writes a picture of the control showing FILE with its thumbnails.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "objects/class_registration.h"
#include "preview/preview.h"
#include "preview/workspace.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

double Ms(bench::Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(bench::Clock::now() - Start).count();
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// Counts the paints of a widget, to tell a step that painted from one that
// did not.
class PaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

void ShowPreview(TfrxPreview& Preview, TfrxReport& Report) {
  Preview.resize(1280, 960);
  Preview.show();
  Preview.SetReport(&Report);
  Preview.Init();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  frxRegisterClasses();
  QString file = QStringLiteral("/tmp/listing10k.fp3");
  QString grab;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--grab") && i + 1 < argc)
      grab = QString::fromLocal8Bit(argv[++i]);
    else
      file = arg;
  }
  if (!QFileInfo::exists(file)) {
    std::printf("generating %s (10000 pages)\n", qPrintable(file));
    TfrxReport report;
    GenerateListing(report, 10000);
    report.PreviewPages().SaveToFile(file);
  }

  // The file alone, as loaded for the viewer (pages kept in their records).
  std::vector<double> loads;
  for (int i = 0; i < 3; ++i) {
    TfrxReport report;
    const auto start = bench::Clock::now();
    report.PreviewPages().LoadFromFile(file, true);
    loads.push_back(Ms(start));
  }
  const double load = Median(loads);

  // Load, lay out and paint the first page.
  std::vector<double> firsts;
  int pageCount = 0;
  for (int i = 0; i < 3; ++i) {
    TfrxReport report;
    TfrxPreview preview;
    const auto start = bench::Clock::now();
    report.PreviewPages().LoadFromFile(file, true);
    ShowPreview(preview, report);
    preview.Workspace().viewport()->repaint();
    firsts.push_back(Ms(start));
    pageCount = preview.PageCount();
  }
  const double first = Median(firsts);
  std::printf("%s: %d pages\n", qPrintable(file), pageCount);
  std::printf("load file alone         %9.1f ms (median of 3)\n", load);
  std::printf("open and first paint    %9.1f ms (median of 3)  ratio %.2f (target <= 1.5)\n", first, first / load);

  TfrxReport report;
  TfrxPreview preview;
  report.PreviewPages().LoadFromFile(file, true);
  ShowPreview(preview, report);
  QApplication::processEvents();
  TfrxPreviewWorkspace& workspace = preview.Workspace();
  PaintCounter counter;
  workspace.viewport()->installEventFilter(&counter);

  std::vector<double> layouts;
  for (int i = 0; i < 5; ++i) {
    const auto layoutStart = bench::Clock::now();
    preview.UpdatePages();
    layouts.push_back(Ms(layoutStart));
  }
  std::printf("layout of all pages     %9.1f ms (median of 5)\n", Median(layouts));

  auto start = bench::Clock::now();
  preview.Last();
  QApplication::processEvents();
  std::printf("jump to last page       %9.1f ms (page %d)\n", Ms(start), preview.PageNo());

  // Scroll steps of one page upwards from the last page: each step shows a
  // page not drawn before.
  const int pageStep = workspace.PageList().Items(0).Height + 10;
  std::vector<double> steps;
  const int paintsBefore = counter.Paints;
  for (int i = 0; i < 100; ++i) {
    start = bench::Clock::now();
    workspace.SetVertPosition(workspace.VertPosition() - pageStep);
    QApplication::processEvents();
    steps.push_back(Ms(start));
  }
  double total = 0;
  for (double s : steps) total += s;
  std::printf("100 scroll steps of one page at zoom %.2f (now page %d, %d paints):\n", preview.Zoom(), preview.PageNo(),
              counter.Paints - paintsBefore);
  std::printf("  per step: mean %.2f ms, median %.2f ms, max %.2f ms (target < 16 ms)\n", total / steps.size(),
              Median(steps), *std::max_element(steps.begin(), steps.end()));

  // Small steps, as the arrow keys and the wheel scroll.
  steps.clear();
  for (int i = 0; i < 100; ++i) {
    start = bench::Clock::now();
    workspace.SetVertPosition(workspace.VertPosition() - 20);
    QApplication::processEvents();
    steps.push_back(Ms(start));
  }
  std::printf("100 wheel steps of 20 px: median %.2f ms, max %.2f ms\n", Median(steps),
              *std::max_element(steps.begin(), steps.end()));

  if (!grab.isEmpty()) {
    // As the main window shows a report: thumbnails on.
    preview.SetThumbnailVisible(true);
    preview.First();
    QApplication::processEvents();
    preview.grab().save(grab);
    std::printf("picture of the control: %s\n", qPrintable(grab));
  }
  return 0;
}
