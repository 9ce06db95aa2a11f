// visor-generate KIND [N] -o OUT.fp3: writes a generated prepared report.
//   invoice      the three-page invoice
//   listing [N]  a listing of N pages (default 10000)
//   dotmatrix    a dot-matrix delivery note
//   deep|objects|memo|pages|gzip|png N, geometry VARIANT
//                hostile inputs (see hostile_reports.h)

#include <QGuiApplication>
#include <cstdio>

#include "hostile_reports.h"
#include "objects/class_registration.h"
#include "platform/exception.h"
#include "platform/qt_messages.h"
#include "platform/runtime_dir.h"
#include "report_generator.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

int Usage() {
  std::fputs(
      "usage: visor-generate invoice|listing [PAGES]|dotmatrix -o OUT.fp3\n"
      "       visor-generate deep|objects|memo|pages|gzip|png N -o OUT.fp3\n"
      "       visor-generate geometry page-nan|page-huge|objects-nan|objects-huge -o OUT.fp3\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures are drawn with Qt's painter, which needs its GUI application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Quiet like the program itself: a generated file is announced by nothing.
  frxInstallQtMessageFilter();
  frxProvideRuntimeDir();
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const qsizetype o = args.indexOf("-o");
  if (o < 0 || o + 1 >= args.size() || args.isEmpty()) return Usage();
  const QString out = args[o + 1];
  args.remove(o, 2);
  if (args.isEmpty()) return Usage();
  if (HostileKinds().contains(args[0])) {
    try {
      return args.size() == 2 && WriteHostileReport(args[0], args[1], out) ? 0 : Usage();
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  frxRegisterClasses();
  TfrxReport report;
  try {
    if (args[0] == "invoice" && args.size() == 1) {
      GenerateInvoice(report);
    } else if (args[0] == "listing" && args.size() <= 2) {
      bool ok = true;
      const int pages = args.size() == 2 ? args[1].toInt(&ok) : 10000;
      if (!ok || pages < 1) return Usage();
      GenerateListing(report, pages);
    } else if (args[0] == "dotmatrix" && args.size() == 1) {
      GenerateDotMatrix(report);
    } else {
      return Usage();
    }
    report.PreviewPages().SaveToFile(out);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
