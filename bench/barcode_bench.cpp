// A page of 200 barcodes (100 EAN-13, 100 Code 128) drawn our way (DrawPage
// onto a white QImage at scale 2, as `render --scale 2` does) and exported
// to PDF (every barcode a JPEG picture, and again as vector bars and text,
// with the size of both files), against zint writing the same 200
// symbols as PNG files at scale 2 in its batch mode (one process per
// symbology, one file per symbol). Prints the time per symbol of each side
// and ours as a ratio of zint's.
//
// Ours is timed in this process (the page built and cached beforehand,
// as in the preview); zint's time is the elapsed time of its processes,
// which includes their start (a few milliseconds against 100 symbols each).
// Elapsed time is compared on both sides; each side takes the fastest of
// several rounds, the sides taking turns, because the machine may be shared.
//
// usage: barcode_bench [--repeats R]

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <utility>

#include "barcode_sheet.h"
#include "bench_support.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/pdf/pdf_export.h"
#include "platform/painter_canvas.h"
#include "report_application.h"
#include "report_run.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

constexpr int kSymbols = 200;

[[noreturn]] void Die(const std::string& Message) {
  std::fprintf(stderr, "barcode_bench: %s\n", Message.c_str());
  std::exit(1);
}

double Since(bench::Clock::time_point Start) {
  return std::chrono::duration<double>(bench::Clock::now() - Start).count();
}

// The data of symbol I: twelve digits for EAN-13 (the check digit computed),
// an invoice number for Code 128.
QString Ean13Text(int I) { return QStringLiteral("8412345%1").arg(10000 + I * 37, 5, 10, QLatin1Char('0')); }
QString Code128Text(int I) { return QStringLiteral("FAC-%1").arg(2026000 + I); }

// One page: five columns of forty symbols, EAN-13 and Code 128 alternating.
void BuildPage(TfrxReport& Report) {
  TBarcodeSheet sheet = MakeBarcodeSheet(kSymbols, 718, 1040);
  for (int i = 0; i < kSymbols; ++i) {
    TfrxBarCodeView& view = *sheet.Views[i];
    if (i % 2 == 0) {
      view.BarType = TfrxBarcodeType::bcCodeEAN13;
      view.CalcCheckSum = true;
      view.Text = Ean13Text(i / 2);
    } else {
      view.BarType = TfrxBarcodeType::bcCode128B;
      view.Text = Code128Text(i / 2);
    }
    view.SetBounds(10 + (i % 5) * 142, (i / 5) * 26, 60, 24);
    view.FollowSymbol();
  }
  TReportRun run(Report);
  run.AddTemplate(*sheet.Page);
  run.StartPage(*sheet.Page);
  run.PrintBand(*sheet.Band);
  run.Finish();
}

void DrawOurs(TfrxPreviewPages& Pages) {
  const QSize paper = Pages.GetPageSize(0);
  QImage image(paper.width() * 2, paper.height() * 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas canvas(painter);
  Pages.DrawPage(0, canvas, 2, 2, 0, 0);
}

void ExportOurs(TfrxReport& Report, const QString& Out, bool Vectors) {
  TfrxPDFExport filter;
  filter.BarcodesAsVectors = Vectors;
  filter.ShowDialog = false;
  filter.ShowProgress = false;
  filter.FileName = Out;
  if (!Export(Report, &filter)) Die("cannot export " + Out.toStdString());
}

// zint in batch mode: one PNG per line of its input file, named by the
// line number.
void RunZint(const QString& Type, const QString& Input, const QString& Dir) {
  QProcess zint;
  zint.start(QStringLiteral("zint"),
             {QStringLiteral("-b"), Type, QStringLiteral("--batch"), QStringLiteral("--scale=2"), QStringLiteral("-i"),
              Input, QStringLiteral("-o"), Dir + QStringLiteral("/") + Type + QStringLiteral("~~~.png")});
  if (!zint.waitForFinished(120000) || zint.exitStatus() != QProcess::NormalExit || zint.exitCode() != 0)
    Die("zint failed: " + zint.readAllStandardError().toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  const bench::ReportApplication app(argc, argv);
  int repeats = 5;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--repeats" && i + 1 < argc)
      repeats = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else
      Die("usage: barcode_bench [--repeats R]");
  }
  QTemporaryDir dir;
  if (!dir.isValid()) Die("no temporary folder");

  TfrxReport report;
  BuildPage(report);
  TfrxPreviewPages& pages = report.PreviewPages();
  pages.Engine.Running = false;
  QStringList ean, code128;
  for (int i = 0; i < kSymbols / 2; ++i) {
    ean << Ean13Text(i);
    code128 << Code128Text(i);
  }
  const QString eanInput = dir.filePath(QStringLiteral("ean.txt")),
                code128Input = dir.filePath(QStringLiteral("code128.txt"));
  for (const auto& [file, lines] : {std::pair{eanInput, ean}, std::pair{code128Input, code128}}) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(lines.join(u'\n').toUtf8() + '\n') < 0)
      Die("cannot write " + file.toStdString());
  }
  const QString pdf = dir.filePath(QStringLiteral("barcodes.pdf"));
  const QString vectorPdf = dir.filePath(QStringLiteral("barcodes-vectors.pdf"));
  DrawOurs(pages);  // builds and caches the page

  double bestDraw = 0, bestPdf = 0, bestVectors = 0, bestZint = 0;
  auto keep = [](double& Best, double Value) {
    if (Best == 0 || Value < Best) Best = Value;
  };
  for (int r = 0; r < repeats; ++r) {
    auto start = bench::Clock::now();
    DrawOurs(pages);
    keep(bestDraw, Since(start));
    start = bench::Clock::now();
    ExportOurs(report, pdf, false);
    keep(bestPdf, Since(start));
    start = bench::Clock::now();
    ExportOurs(report, vectorPdf, true);
    keep(bestVectors, Since(start));
    start = bench::Clock::now();
    RunZint(QStringLiteral("EANX"), eanInput, dir.path());
    RunZint(QStringLiteral("CODE128"), code128Input, dir.path());
    keep(bestZint, Since(start));
  }
  if (QDir(dir.path()).entryList({QStringLiteral("*.png")}).size() != kSymbols) Die("zint did not write every symbol");

  const double ours = (bestDraw + bestPdf) / kSymbols, theirs = bestZint / kSymbols;
  std::printf("%d barcodes (EAN-13 and Code 128), fastest of %d rounds, elapsed time per symbol\n", kSymbols, repeats);
  std::printf("  ours: drawn at scale 2 %8.1f us + PDF export %8.1f us = %8.1f us\n", bestDraw / kSymbols * 1e6,
              bestPdf / kSymbols * 1e6, ours * 1e6);
  std::printf("  zint: PNG at scale 2   %8.1f us\n", theirs * 1e6);
  std::printf("  ours / zint: %.2f\n", ours / theirs);
  const double pictureBytes = double(QFileInfo(pdf).size()), vectorBytes = double(QFileInfo(vectorPdf).size());
  std::printf("PDF of the page, barcodes as pictures against vectors\n");
  std::printf("  pictures: %8.1f us per symbol, %9.0f bytes\n", bestPdf / kSymbols * 1e6, pictureBytes);
  std::printf("  vectors:  %8.1f us per symbol, %9.0f bytes\n", bestVectors / kSymbols * 1e6, vectorBytes);
  std::printf("  vectors / pictures: time %.2f, size %.2f\n", bestVectors / bestPdf, vectorBytes / pictureBytes);
  return 0;
}
