// Feeds arbitrary bytes to the drawing and export paths as a prepared report:
// load, draw the first pages onto a small image, then export them to PDF and
// to the XML spreadsheet (through the layout matrix) into memory. A report
// that cannot be loaded, drawn or exported must fail with an exception that
// carries a message; a crash, leak, hang or runaway memory is a finding.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "export/formats/xml/xml_export.h"
#include "objects/class_registration.h"
#include "platform/exception.h"
#include "platform/font_setup.h"
#include "platform/painter_canvas.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Pages drawn and exported per input: the first few reach every object kind
// of the seeds while a report of many pages stays quick.
constexpr int kMaxPages = 3;

void Draw(TfrxPreviewPages& Pages) {
  // A quarter of the page's size (an A4 page is about 200 x 280 pixels).
  QImage image(200, 290, QImage::Format_RGB32);
  for (int i = 0; i < std::min(Pages.Count(), kMaxPages); ++i) {
    image.fill(Qt::white);
    try {
      QPainter painter(&image);
      TPainterCanvas canvas(painter);
      Pages.DrawPage(i, canvas, 0.25, 0.25, 0, 0);
    } catch (const Exception&) {
      // A page that cannot be built: reported, the next page is drawn.
    }
  }
}

void ExportTo(TfrxReport& Report, TfrxCustomExportFilter& Filter) {
  QBuffer output;
  output.open(QIODevice::WriteOnly);
  Filter.Stream = &output;
  Filter.ShowDialog = false;
  Filter.ShowProgress = false;
  Filter.PageNumbers = QStringLiteral("1-%1").arg(kMaxPages);
  try {
    Export(Report, &Filter);
  } catch (const Exception&) {
    // The export says what went wrong.
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  frxSetUpFonts();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "render_export_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  frxRegisterClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  QBuffer input;
  input.setData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  input.open(QIODevice::ReadOnly);
  TfrxReport report;
  report.EngineOptions.NewSilentMode = simReThrow;
  try {
    report.PreviewPages().LoadFromStream(input);
  } catch (const Exception&) {
    return 0;
  }
  Draw(report.PreviewPages());
  TfrxPDFExport pdf;
  ExportTo(report, pdf);
  TfrxXMLExport spreadsheet;
  ExportTo(report, spreadsheet);
  return 0;
}
