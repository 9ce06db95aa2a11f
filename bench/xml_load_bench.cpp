// Loads a large one-line prepared-report document with TfrxXMLDocument and,
// in the same run, parses the same bytes with pugixml. Prints throughput and
// the memory held by each loaded document.
//
// usage: xml_load_bench [MEGABYTES=60] [REPEATS=5]

#include <QBuffer>
#include <pugixml.hpp>

#include "bench_support.h"
#include "report_document_generator.h"
#include "storage/xml_document.h"

using bench::Measure;
using bench::Run;

namespace {

// Counts the item and every descendant with an explicit stack rather than recursion, so deep
// nesting cannot exhaust the call stack; n starts at 1 for the given item, and each popped item
// adds its child count (a root with two children, one of which has three, gives 1 + 2 + 3 = 6).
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
  bench::KeepFreedMemory();
  const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 60;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  // Shifting by 20 turns megabytes into bytes: the default 60 asks for 62,914,560 bytes.
  const QByteArray bytes = GenerateReportDocument(megabytes << 20);
  // Taken from the bytes actually produced, so every MB/s figure uses the real document size.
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
    // An untimed load, used only to count the items, so the counting never adds to the measured
    // runs.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TfrxXMLDocument doc;
    doc.LoadFromStream(buffer);
    items = CountItems(doc.Root());
  }

  // The buffer is moved into the document and the second argument is true, so the stream must be
  // heap-owned to outlive this lambda.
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
    // A document pugixml rejects ends the run, so a failed parse never produces timings.
    if (!result) {
      std::fprintf(stderr, "pugixml: %s\n", result.description());
      std::exit(1);
    }
    return doc;
  });

  std::printf("document: %.1f MB, %d items\n", mb, items);
  std::printf("%-34s %10s %10s %10s %12s %10s\n", "loader", "cold ms", "best ms", "MB/s", "held MB", "held/file");
  // The held/file column divides the held memory by the document size: 120 MB held for a 60 MB
  // document prints 2.00.
  auto row = [&](const char* name, const Measure& m) {
    std::printf("%-34s %10.1f %10.1f %10.1f %12.1f %10.2f\n", name, m.ColdSeconds * 1e3, m.BestSeconds * 1e3,
                mb / m.BestSeconds, double(m.HeldBytes) / (1 << 20), double(m.HeldBytes) / double(bytes.size()));
  };
  row("TfrxXMLDocument::LoadFromStream", ours);
  row("  with partial loading (pages out)", partial);
  row("pugixml load_buffer (peer)", peer);
  // Each ratio divides the peer's time by ours, so a value above 1 means our loader was faster.
  std::printf("throughput ratio ours/pugixml: warm %.2f (median %.2f), cold %.2f\n",
              peer.BestSeconds / ours.BestSeconds, peer.MedianSeconds / ours.MedianSeconds,
              peer.ColdSeconds / ours.ColdSeconds);
  std::printf("memory held by our document / file size: %.2f\n", double(ours.HeldBytes) / double(bytes.size()));
  return 0;
}
