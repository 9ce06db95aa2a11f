// Feeds arbitrary bytes to the prepared-report loader as the viewer opens a
// file: load, ask every page's size, build every page, save, and load what was
// saved. Failures must be exceptions with a message, never crashes, leaks or
// hangs.

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "objects/class_registration.h"
#include "platform/exception.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Pages built per input: enough to reach every page of the small inputs the
// fuzzer makes, bounded for the large ones.
constexpr int kMaxPages = 64;

void Exercise(TfrxPreviewPages& Pages) {
  const int count = std::min(Pages.Count(), kMaxPages);
  for (int i = 0; i < count; ++i) {
    try {
      Pages.GetPageSize(i);
      if (TfrxComponent* page = Pages.GetPage(i)) page->AllObjects();
    } catch (const Exception&) {
      // A page that names an unknown class or source page: reported, next page.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool registered = [] {
    frxRegisterClasses();
    return true;
  }();
  (void)registered;

  QBuffer input;
  input.setData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  input.open(QIODevice::ReadOnly);
  TfrxReport report;
  TfrxPreviewPages& pages = report.PreviewPages();
  try {
    pages.LoadFromStream(input);
  } catch (const Exception&) {
    return 0;
  }
  Exercise(pages);

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  pages.SaveToStream(saved);
  saved.close();
  saved.open(QIODevice::ReadOnly);
  TfrxReport again;
  // What we saved must load again.
  try {
    again.PreviewPages().LoadFromStream(saved);
  } catch (const Exception& e) {
    std::fprintf(stderr, "report_loader_fuzz: a saved report does not load: %s\n", e.what());
    std::abort();
  }
  if (again.PreviewPages().Count() != pages.Count()) {
    std::fprintf(stderr, "report_loader_fuzz: page count changed on save\n");
    std::abort();
  }
  Exercise(again.PreviewPages());
  return 0;
}
