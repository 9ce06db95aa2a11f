// Renders page 1 of the invoice example and page 2 of a generated listing
// to an image at 96 and 150 dpi, our way (DrawPage through the painter
// canvas onto a white QImage) against MuPDF rendering the same page from
// the PDF that our own export writes of it (fonts embedded, so that both
// draw the same faces), all in this process. Prints the time per page of
// each and ours as a ratio of MuPDF's.
//
// Ours is timed twice, the file loaded in both: drawing a page whose
// objects the container has already built and cached (what a repaint of the
// preview costs), and building the page from its records, then drawing it.
// MuPDF's document is opened once; each of its renders loads the page and
// draws it into a new white pixmap (fz_new_pixmap_from_page_number), its
// caches of fonts, images and objects warm.
//
// usage: render_bench [--repeats R] [--batch N] [--save DIR]
//   Each case runs R rounds (default 5) of about a quarter of a second per
//   side, the sides taking turns; the fastest round counts: the machine may
//   be shared. --batch makes every round N renders per side instead (for a
//   run under a profiler). --save writes both sides' images of every case
//   into DIR.

#include <mupdf/fitz.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <ctime>
#include <string>

#include "bench_support.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "platform/painter_canvas.h"
#include "report_application.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

double Since(bench::Clock::time_point Start) {
  return std::chrono::duration<double>(bench::Clock::now() - Start).count();
}

[[noreturn]] void Die(const std::string& Message) {
  std::fprintf(stderr, "render_bench: %s\n", Message.c_str());
  std::exit(1);
}

// Page Index of the report as our drawing makes it at Dpi.
QImage OurRender(TfrxPreviewPages& Pages, int Index, double Dpi) {
  const double scale = Dpi / 96;
  const QSize paper = Pages.GetPageSize(Index);
  QImage image(qRound(paper.width() * scale), qRound(paper.height() * scale), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  Pages.DrawPage(Index, canvas, scale, scale, 0, 0);
  return image;
}

// One page of a PDF file, opened once, rendered by MuPDF.
class TMuPage {
 public:
  explicit TMuPage(const QString& File) {
    FContext = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!FContext) Die("cannot create a MuPDF context");
    // A page exported alone keeps its links to the pages left out, which
    // MuPDF warns about on every render.
    fz_set_warning_callback(
        FContext, [](void*, const char*) {}, nullptr);
    bool failed = false;
    fz_try(FContext) {
      fz_register_document_handlers(FContext);
      FDocument = fz_open_document(FContext, File.toLocal8Bit().constData());
    }
    fz_catch(FContext) failed = true;
    if (failed) Die("MuPDF cannot open " + File.toStdString() + ": " + fz_caught_message(FContext));
  }
  ~TMuPage() {
    fz_drop_document(FContext, FDocument);
    fz_drop_context(FContext);
  }
  TMuPage(const TMuPage&) = delete;
  TMuPage& operator=(const TMuPage&) = delete;

  // The first page at Dpi on white, RGB without alpha; the caller drops it.
  fz_pixmap* Render(double Dpi) {
    fz_pixmap* volatile pixmap = nullptr;
    fz_try(FContext) {
      pixmap = fz_new_pixmap_from_page_number(FContext, FDocument, 0, fz_scale(Dpi / 72, Dpi / 72),
                                              fz_device_rgb(FContext), 0);
    }
    fz_catch(FContext) Die(std::string("MuPDF cannot render: ") + fz_caught_message(FContext));
    return pixmap;
  }
  void Drop(fz_pixmap* Pixmap) { fz_drop_pixmap(FContext, Pixmap); }
  void Save(fz_pixmap* Pixmap, const QString& File) {
    fz_try(FContext) fz_save_pixmap_as_png(FContext, Pixmap, File.toLocal8Bit().constData());
    fz_catch(FContext) Die("MuPDF cannot write " + File.toStdString());
  }

 private:
  fz_context* FContext = nullptr;
  fz_document* FDocument = nullptr;
};

// The PDF of page Index as our export writes it, fonts embedded.
void ExportPage(TfrxReport& Report, int Index, const QString& Out) {
  TfrxPDFExport filter;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  filter.FileName = Out;
  filter.EmbeddedFonts = true;
  filter.PageNumbers = QString::number(Index + 1);
  if (!Export(Report, &filter)) Die("cannot export " + Out.toStdString());
}

// Seconds of processor time per call of Work, and of elapsed time: the
// fastest of several batches, each of Batch calls, taken in turns with the
// other sides. Processor time is the figure compared: the machine may be
// busy with other work, which stretches elapsed time but not it.
struct TSide {
  const char* Name;
  std::function<void()> Work;
  double BestCpu = 0;
  double BestWall = 0;
};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void Round(std::vector<TSide>& Sides, int Batch) {
  for (TSide& side : Sides) {
    const double cpuStart = CpuSeconds();
    const auto start = bench::Clock::now();
    for (int i = 0; i < Batch; ++i) side.Work();
    const double wall = Since(start) / Batch;
    const double cpu = (CpuSeconds() - cpuStart) / Batch;
    if (side.BestCpu == 0 || cpu < side.BestCpu) side.BestCpu = cpu;
    if (side.BestWall == 0 || wall < side.BestWall) side.BestWall = wall;
  }
}

struct TCase {
  const char* Name;
  TfrxReport* Report;
  int Index;
  QString Pdf;
};

void RunCase(const TCase& Case, double Dpi, int Repeats, int Batch, const QString& SaveDir) {
  TfrxPreviewPages& pages = Case.Report->PreviewPages();
  TMuPage mu(Case.Pdf);

  // Both sides draw the same page: the images must match in size.
  pages.Engine.Running = false;
  const QImage ours = OurRender(pages, Case.Index, Dpi);
  fz_pixmap* theirs = mu.Render(Dpi);
  if (ours.width() != theirs->w || ours.height() != theirs->h)
    Die(std::string(Case.Name) + ": our image is " + std::to_string(ours.width()) + " x " +
        std::to_string(ours.height()) + " pixels, MuPDF's " + std::to_string(theirs->w) + " x " +
        std::to_string(theirs->h));
  if (!SaveDir.isEmpty()) {
    const QString stem = QStringLiteral("%1/%2-%3dpi").arg(SaveDir, QString::fromLatin1(Case.Name)).arg(Dpi);
    if (!ours.save(stem + "-ours.png")) Die("cannot write " + stem.toStdString() + "-ours.png");
    mu.Save(theirs, stem + "-mupdf.png");
  }
  mu.Drop(theirs);

  std::vector<TSide> sides{
      // The container keeps the built page: GetPage returns it.
      {"ours, page built",
       [&] {
         pages.Engine.Running = false;
         OurRender(pages, Case.Index, Dpi);
       }},
      // While a report runs, the container builds every page it is asked for.
      {"ours, build + draw",
       [&] {
         pages.Engine.Running = true;
         OurRender(pages, Case.Index, Dpi);
       }},
      {"MuPDF", [&] { mu.Drop(mu.Render(Dpi)); }},
  };
  // Batches of about a quarter of a second of processor time for the
  // slowest side.
  Round(sides, 1);
  double slowest = 0;
  for (const TSide& side : sides) slowest = std::max(slowest, side.BestCpu);
  const int batch = Batch > 0 ? Batch : std::max(1, int(0.25 / slowest));
  for (TSide& side : sides) side.BestCpu = side.BestWall = 0;
  for (int r = 0; r < Repeats; ++r) Round(sides, batch);
  pages.Engine.Running = false;

  const TSide& peer = sides.back();
  for (const TSide& side : sides) {
    std::printf("%-10s %3.0f dpi  %-18s %7.2f ms/page cpu  %7.2f ms elapsed", Case.Name, Dpi, side.Name,
                side.BestCpu * 1000, side.BestWall * 1000);
    if (&side != &peer) std::printf("  x%.2f of MuPDF", side.BestCpu / peer.BestCpu);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bench::ReportApplication app(argc, argv);
  int repeats = 5, batch = 0;
  QString saveDir;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--repeats" && i + 1 < argc)
      repeats = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg == "--batch" && i + 1 < argc)
      batch = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg == "--save" && i + 1 < argc)
      saveDir = QString::fromLocal8Bit(argv[++i]);
    else
      Die("usage: render_bench [--repeats R] [--batch N] [--save DIR]");
  }
  if (!saveDir.isEmpty() && !QDir().mkpath(saveDir)) Die("cannot create " + saveDir.toStdString());

  TfrxReport invoice;
  invoice.PreviewPages().LoadFromFile(QStringLiteral(VISOR_EXAMPLES "/invoice.fp3"), true);
  // The listing goes through a file too, so that both pages are built from
  // loaded records.
  const QString listingFile = QDir::temp().filePath(QStringLiteral("render_bench_listing.fp3"));
  {
    TfrxReport generated;
    GenerateListing(generated, 3);
    generated.PreviewPages().SaveToFile(listingFile);
  }
  TfrxReport listing;
  listing.PreviewPages().LoadFromFile(listingFile, true);

  const TCase cases[] = {
      {"invoice p1", &invoice, 0, QDir::temp().filePath(QStringLiteral("render_bench_invoice.pdf"))},
      {"listing p2", &listing, 1, QDir::temp().filePath(QStringLiteral("render_bench_listing.pdf"))},
  };
  for (const TCase& c : cases) ExportPage(*c.Report, c.Index, c.Pdf);
  std::printf(
      "fastest of %d rounds; ours draws onto a QImage (RGB32), MuPDF into an RGB pixmap; ratios of\n"
      "processor time\n",
      repeats);
  for (const TCase& c : cases)
    for (double dpi : {96.0, 150.0}) RunCase(c, dpi, repeats, batch, saveDir);
  return 0;
}
