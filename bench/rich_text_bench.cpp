// Rich text: parsing and writing a 1 MB RTF document with the RTF tree, and
// laying out and drawing an A4 page of formatted text with the rich-text
// view. The peer is LibreOffice headless in the same run, whole process:
// converting the same page to PDF, and reading the 1 MB document and
// writing it back as RTF. Our whole-process figure for the page is
// visor-fp3 exporting a one-page prepared report holding that page to PDF.
//
// usage: rich_text_bench [--repeats R]
//   Our in-process figures are the best of R runs (default 5); every
//   process, ours and the peer's, runs three times and its best counts.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "export_bench_support.h"
#include "objects/bands.h"
#include "objects/report_page.h"
#include "objects/rich_view.h"
#include "platform/painter_canvas.h"
#include "report_run.h"
#include "storage/gml_rtf.h"

namespace {

using bench::Since;

// One paragraph of formatted text: bold, italic, coloured and underlined
// runs, characters of the code page as hexadecimal escapes, a tab.
QByteArray Paragraph(int Index) {
  return QByteArray("\\pard\\qj\\sa80\\f0\\fs20 ") + QByteArray::number(Index) +
         ".\\tab La \\b mercanc\\'eda\\b0  viaja por cuenta del cliente; las \\i reclamaciones\\i0  se atender\\'e1n "
         "en un plazo de \\cf1\\b 15 d\\'edas\\cf0\\b0  desde la entrega. Los precios incluyen el \\ul IVA\\ulnone  "
         "vigente y se revisan cada a\\'f1o. {\\f1\\cf2 Pedido m\\'ednimo: 120 euros.} La garant\\'eda cubre "
         "defectos de fabricaci\\'f3n durante dos a\\'f1os.\\par\r\n";
}

QByteArray Document(int Paragraphs, qsizetype AtLeastBytes = 0) {
  QByteArray rtf(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New "
      "Roman;}}{\\colortbl;\\red192\\green0\\blue0;\\red31\\green78\\blue121;}\r\n");
  for (int i = 1; i <= Paragraphs || rtf.size() < AtLeastBytes; ++i) rtf += Paragraph(i);
  return rtf + "}";
}

// A one-page prepared report whose page is the rich-text view of Rtf.
void WritePageReport(const QByteArray& Rtf, double Width, double Height, const QString& File) {
  TfrxReport report;
  auto page = std::make_unique<TfrxReportPage>();
  page->SetName("Page1");
  page->SetDefaults();
  auto band = std::make_unique<TfrxMasterData>();
  band->SetName("MasterData1");
  band->SetBounds(0, 0, Width, Height);
  auto view = std::make_unique<TfrxRichView>();
  view->SetName("Texto");
  view->SetBounds(0, 0, Width, Height);
  view->SetRichText(Rtf);
  band->Add(std::move(view));
  TfrxMasterData& printed = *band;
  page->Add(std::move(band));
  TReportRun run(report);
  run.AddTemplate(*page);
  run.StartPage(*page);
  run.PrintBand(printed);
  run.Finish();
  report.PreviewPages().SaveToFile(File);
}

// The best of three runs of a whole process; exits when it fails.
double BestProcess(const QString& Program, const QStringList& Arguments) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = bench::Clock::now();
    process.start(Program, Arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      std::printf("%s failed\n", qPrintable(Program));
      std::exit(1);
    }
    const double seconds = Since(start);
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

double Soffice(const QString& Format, const QString& In, const QString& Folder) {
  return BestProcess("soffice", {"-env:UserInstallation=file://" + Folder + "/profile", "--headless", "--convert-to",
                                 Format, "--outdir", Folder, In});
}

// The best of Repeats runs of Work.
template <typename F>
double Best(int Repeats, F&& Work) {
  double best = 0;
  for (int i = 0; i < Repeats; ++i) {
    const auto start = bench::Clock::now();
    Work();
    const double seconds = Since(start);
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

void WriteFile(const QString& Name, const QByteArray& Bytes) {
  QFile file(Name);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  bench::SetUpExportProcess();
  QGuiApplication app(argc, argv);
  frxRegisterClasses();
  int repeats = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
  QTemporaryDir dir;

  // 1 MB document: tree read and written back.
  const QByteArray big = Document(0, 1 << 20);
  WriteFile(dir.filePath("big.rtf"), big);
  QByteArray written;
  const double parse = Best(repeats, [&] { TGmlRtf doc(big); });
  const double roundTrip = Best(repeats, [&] {
    TGmlRtf doc(big);
    written.clear();
    doc.Serialize(written);
  });
  // The writer drops line breaks and delimits words by blanks its own way;
  // what it wrote must come back unchanged.
  QByteArray again;
  TGmlRtf(written).Serialize(again);
  if (again != written || written.size() < big.size() * 9 / 10) {
    std::printf("the tree did not write the document back unchanged\n");
    return 1;
  }

  // A page: the printable area of A4 with 10 mm margins, at 96 dpi.
  const double width = 718, height = 1047;
  const QByteArray pageRtf = Document(20);
  WriteFile(dir.filePath("page.rtf"), pageRtf);
  QImage image(int(width), int(height), QImage::Format_RGB32);
  const double layoutAndDraw = Best(repeats * 4, [&] {
    TfrxRichView view;  // a new view: nothing laid out yet
    view.SetBounds(0, 0, width, height);
    view.SetRichText(pageRtf);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    view.Draw(canvas, 1, 1, 0, 0);
  });
  TfrxRichView laidOut;
  laidOut.SetBounds(0, 0, width, height);
  laidOut.SetRichText(pageRtf);
  const double drawOnly = Best(repeats * 4, [&] {
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    laidOut.Draw(canvas, 1, 1, 0, 0);
  });
  image.save(dir.filePath("page.png"));
  if (qEnvironmentVariableIsSet("VISOR_BENCH_KEEP")) image.save(qEnvironmentVariable("VISOR_BENCH_KEEP"));

  const QString pageReport = dir.filePath("page.fp3");
  WritePageReport(pageRtf, width, height, pageReport);
  const double oursProcess = BestProcess(VISOR_PROGRAM, {"export", "pdf", pageReport, "-o", dir.filePath("ours.pdf")});
  QDir().mkpath(dir.filePath("peer-pdf"));
  QDir().mkpath(dir.filePath("peer-rtf"));
  const double peerPage = Soffice("pdf", dir.filePath("page.rtf"), dir.filePath("peer-pdf"));
  const double peerBig = Soffice("rtf", dir.filePath("big.rtf"), dir.filePath("peer-rtf"));

  std::printf("1 MB RTF (%.2f MB)   read %7.1f ms (%6.1f MB/s)   read and write %7.1f ms (%6.1f MB/s)\n",
              big.size() / 1e6, parse * 1e3, big.size() / 1e6 / parse, roundTrip * 1e3, big.size() / 1e6 / roundTrip);
  std::printf("   peer: LibreOffice reads it and writes RTF, whole process %7.1f ms   ratio %.1fx\n", peerBig * 1e3,
              peerBig / roundTrip);
  std::printf("A4 page of rich text   lay out and draw %6.2f ms   draw laid out %6.2f ms\n", layoutAndDraw * 1e3,
              drawOnly * 1e3);
  std::printf("   whole process to PDF: ours %7.1f ms   peer (LibreOffice) %7.1f ms   ratio %.1fx\n", oursProcess * 1e3,
              peerPage * 1e3, peerPage / oursProcess);
  std::printf("   in-process lay out and draw against the peer's process: ratio %.0fx\n", peerPage / layoutAndDraw);
  return 0;
}
