// Exports of one process running at once, and pages drawn during an export,
// give what each gives alone: every thread lays its text out apart.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <atomic>
#include <memory>
#include <thread>

#include "export/core/preview_pages_export.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "objects/class_registration.h"
#include "platform/font_setup.h"
#include "platform/painter_canvas.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// SetUpTestSuite runs once before this suite's tests, so every test shares one application, one
// font setup and one class registry.
class ConcurrentExportTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // argc and argv are static because QGuiApplication keeps references to them that must outlive
    // the application object.
    static int argc = 1;
    static char name[] = "concurrent_export_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Fonts and classes are set up after the application exists and before any report is loaded.
    frxSetUpFonts();
    frxRegisterClasses();
  }
};

std::unique_ptr<TfrxReport> Load(const char* Example) {
  auto report = std::make_unique<TfrxReport>();
  report->PreviewPages().LoadFromFile(QStringLiteral(VISOR_EXAMPLES "/%1.fp3").arg(QLatin1String(Example)), true);
  return report;
}

// The file of one export; the PDF's dates and random file identifier are
// left out.
template <class Filter>
QByteArray ExportOf(const char* Example) {
  // With dialogs and progress off, the export runs without any user interface, so it can run on a
  // worker thread. A failed export returns an empty array, which the callers' isEmpty checks
  // catch.
  const std::unique_ptr<TfrxReport> report = Load(Example);
  Filter filter;
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  filter.Stream = &out;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  if (!Export(*report, &filter)) return {};
  // Strips the creation and modification dates and the file identifier, which change between runs,
  // so that equal layouts compare equal.
  static const QRegularExpression changing(QStringLiteral("/(Creation|Mod)Date \\([^)]*\\)|/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"));
  return QString::fromLatin1(out.data()).remove(changing).toLatin1();
}

// Draws page Index at scale 1 with no offset onto a white image of the page's size, so that pixels
// the page leaves undrawn match between calls.
QImage Drawing(TfrxPreviewPages& Pages, int Index) {
  const QSize size = Pages.GetPageSize(Index);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  Pages.DrawPage(Index, canvas, 1, 1, 0, 0);
  return image;
}

// The baselines are exported alone first. Each round then runs two PDF exports on threads while a
// CSV export runs on this thread, and each result must match its baseline.
TEST_F(ConcurrentExportTest, TwoExportsAtOnceWriteWhatEachWritesAlone) {
  const QByteArray pdfAlone = ExportOf<TfrxPDFExport>("listing");
  const QByteArray csvAlone = ExportOf<TfrxCSVExport>("invoice");
  ASSERT_FALSE(pdfAlone.isEmpty());
  ASSERT_FALSE(csvAlone.isEmpty());
  for (int round = 0; round < 3; ++round) {
    QByteArray pdf, csv, secondPdf;
    std::thread first([&] { pdf = ExportOf<TfrxPDFExport>("listing"); });
    std::thread second([&] { secondPdf = ExportOf<TfrxPDFExport>("listing"); });
    csv = ExportOf<TfrxCSVExport>("invoice");
    first.join();
    second.join();
    EXPECT_TRUE(pdf == pdfAlone) << round;
    EXPECT_TRUE(secondPdf == pdfAlone) << round;
    EXPECT_TRUE(csv == csvAlone) << round;
  }
}

// This thread redraws the invoice pages while another thread exports listing; each draw must match
// the image drawn before the export started.
TEST_F(ConcurrentExportTest, ThePreviewDrawsDuringAnExportAsAlone) {
  const std::unique_ptr<TfrxReport> shown = Load("invoice");
  TfrxPreviewPages& pages = shown->PreviewPages();
  std::vector<QImage> alone;
  for (int i = 0; i < pages.Count(); ++i) alone.push_back(Drawing(pages, i));
  const QByteArray pdfAlone = ExportOf<TfrxPDFExport>("listing");

  // Atomic because the exporter thread writes it while this thread polls it.
  std::atomic<bool> exporting = true;
  QByteArray pdf;
  std::thread exporter([&] {
    pdf = ExportOf<TfrxPDFExport>("listing");
    exporting = false;
  });
  int drawnMeanwhile = 0;
  while (exporting) {
    for (int i = 0; i < pages.Count(); ++i) {
      // Emptying the cache makes each draw lay the page out again, so the drawing really overlaps
      // the export.
      pages.EmptyPageCache();
      EXPECT_TRUE(Drawing(pages, i) == alone[size_t(i)]) << i;
    }
    ++drawnMeanwhile;
  }
  exporter.join();
  // If the export ended before the first check, no drawing overlapped it and the test fails.
  EXPECT_GT(drawnMeanwhile, 0);
  EXPECT_TRUE(pdf == pdfAlone);
}

}  // namespace
