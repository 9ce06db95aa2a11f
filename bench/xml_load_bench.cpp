// Loads a large one-line prepared-report document with TfrxXMLDocument and,
// in the same run, parses the same bytes with pugixml. Prints throughput and
// the memory held by each loaded document.
//
// usage: xml_load_bench [MEGABYTES=60] [REPEATS=5]

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "report_document_generator.h"
#include "storage/xml_document.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t HeapInUse() { return mallinfo2().uordblks; }

struct Measure {
  double ColdSeconds;
  double BestSeconds;
  double MedianSeconds;
  size_t HeldBytes;
};

// Seconds of one load in a fresh child process, whose heap has never held a
// document: what a user's first open of a file costs.
template <typename Loaded>
double ColdRun(const std::function<std::unique_ptr<Loaded>()>& load) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    const auto start = Clock::now();
    std::unique_ptr<Loaded> result = load();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  double seconds = 0;
  if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) std::exit(1);
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return seconds;
}

// Runs load() `repeats` times in this process (the heap warm after the
// first); each run's result is held until the heap in use is read.
template <typename Loaded>
Measure Run(int repeats, const std::function<std::unique_ptr<Loaded>()>& load) {
  std::vector<double> seconds;
  const double cold = ColdRun(load);
  size_t held = 0;
  for (int i = 0; i < repeats; ++i) {
    const size_t before = HeapInUse();
    const auto start = Clock::now();
    std::unique_ptr<Loaded> result = load();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    held = HeapInUse() - before;
  }
  std::sort(seconds.begin(), seconds.end());
  return {cold, seconds.front(), seconds[seconds.size() / 2], held};
}

int CountItems(const TfrxXMLItem* item) {
  int n = 1;
  std::vector<const TfrxXMLItem*> pending{item};
  while (!pending.empty()) {
    const TfrxXMLItem* it = pending.back();
    pending.pop_back();
    for (int i = 0; i < it->Count(); ++i) pending.push_back(it->ChildAt(i));
    n += it->Count();
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory mapped between runs: on machines where first touching
  // a page is expensive, that cost would otherwise swamp both parsers. The
  // cold figure, from a fresh process, still pays it.
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  mallopt(M_MMAP_THRESHOLD, INT32_MAX);
  const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 60;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const QByteArray bytes = GenerateReportDocument(megabytes << 20);
  const double mb = double(bytes.size()) / (1 << 20);

  int items = 0;
  const Measure ours = Run<TfrxXMLDocument>(repeats, [&] {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto doc = std::make_unique<TfrxXMLDocument>();
    doc->LoadFromStream(buffer);
    return doc;
  });

  {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLDocument doc;
    doc.LoadFromStream(buffer);
    items = CountItems(doc.Root());
  }

  const Measure partial = Run<TfrxXMLDocument>(repeats, [&] {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto doc = std::make_unique<TfrxXMLDocument>();
    doc->LoadFromStream(std::move(buffer), true);
    return doc;
  });

  const Measure peer = Run<pugi::xml_document>(repeats, [&] {
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!result) {
      std::fprintf(stderr, "pugixml: %s\n", result.description());
      std::exit(1);
    }
    return doc;
  });

  std::printf("document: %.1f MB, %d items\n", mb, items);
  std::printf("%-34s %10s %10s %10s %12s %10s\n", "loader", "cold ms", "best ms", "MB/s", "held MB", "held/file");
  auto row = [&](const char* name, const Measure& m) {
    std::printf("%-34s %10.1f %10.1f %10.1f %12.1f %10.2f\n", name, m.ColdSeconds * 1e3, m.BestSeconds * 1e3,
                mb / m.BestSeconds,
                double(m.HeldBytes) / (1 << 20), double(m.HeldBytes) / double(bytes.size()));
  };
  row("TfrxXMLDocument::LoadFromStream", ours);
  row("  with partial loading (pages out)", partial);
  row("pugixml load_buffer (peer)", peer);
  std::printf("throughput ratio ours/pugixml: warm %.2f (median %.2f), cold %.2f\n",
              peer.BestSeconds / ours.BestSeconds, peer.MedianSeconds / ours.MedianSeconds,
              peer.ColdSeconds / ours.ColdSeconds);
  std::printf("memory held by our document / file size: %.2f\n", double(ours.HeldBytes) / double(bytes.size()));
  return 0;
}
