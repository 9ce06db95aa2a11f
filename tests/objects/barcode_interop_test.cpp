// Our barcodes read by a scanner library and compared with an independent
// generator: ZBar's zbarimg must decode every symbol it knows, upright and
// turned, from the command line's rendering and from the PDF export
// rasterised by pdftoppm; zint must draw the same modules for the same text.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "barcode_sheet.h"
#include "objects/barcode.h"
#include "objects/class_registration.h"
#include "platform/canvas_test_fonts.h"
#include "report_run.h"
#include "run_program.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

using T = TfrxBarcodeType;

const QString kProgram = QStringLiteral(VISOR_PROGRAM);

struct TSymbol {
  T Type;
  const char* Text;
  bool Checksum;
  const char* Zbar;      // what zbarimg reports; empty for symbologies it does not read
  const char* ZintType;  // zint's symbology; empty when it draws the symbology differently
  const char* ZintText;
  const char* ZintOptions;
  double Ratio = 2;  // zint draws interleaved 2 of 5 with wide elements of 3 modules
};

const std::vector<TSymbol>& Symbols() {
  static const std::vector<TSymbol> symbols{
      {T::bcCodeEAN13, "590123412345", true, "EAN-13:5901234123457", "EANX", "590123412345", ""},
      // Five digits padded with zeros (a leading zero makes it a UPC-A to the
      // reader), and a UPC-A whose check digit is replaced.
      {T::bcCodeEAN13, "12345", true, "UPC-A:000000123457", "", "", ""},
      {T::bcCodeUPC_A, "036000291459", true, "UPC-A:036000291452", "", "", ""},
      {T::bcCodeEAN8, "9638507", true, "EAN-8:96385074", "EANX", "9638507", ""},
      {T::bcCodeUPC_A, "03600029145", true, "UPC-A:036000291452", "UPCA", "03600029145", ""},
      {T::bcCodeUPC_E0, "425261", true, "UPC-E:04252614", "UPCE", "425261", ""},
      {T::bcCode128B, "Factura 2026-0147", false, "CODE-128:Factura 2026-0147", "", "", ""},
      {T::bcCode128B, "ABC-abc", false, "CODE-128:ABC-abc", "CODE128", "ABC-abc", ""},
      {T::bcCode128C, "123456", false, "CODE-128:123456", "CODE128", "123456", ""},
      {T::bcCode39, "CODE39", true, "CODE-39:CODE39W", "CODE39", "CODE39", "--vers=1"},
      {T::bcCode39Extended, "Code 39", false, "CODE-39:C+O+D+E 39", "", "", ""},
      {T::bcCode_2_5_interleaved, "1234567", true, "I2/5:12345670", "C25INTER", "12345670", "", 3},
      {T::bcCodeCodabar, "40156", false, "Codabar:A40156B", "CODABAR", "A40156B", ""},
      {T::bcCode93, "TEST93", false, "CODE-93:TEST93", "CODE93", "TEST93", ""},
      {T::bcCode93Extended, "Code 93", false, "CODE-93:Code 93", "CODE93", "Code 93", ""},
      {T::bcCodeEAN128C, "0012345678901234567", true, "CODE-128:00123456789012345675", "GS1_128",
       "[00]123456789012345675", ""},
      {T::bcCodeUPC_Supp2, "12", false, "", "EANX", "12", ""},
      {T::bcCodeUPC_Supp5, "52495", false, "", "EANX", "52495", ""},
      {T::bcCodeMSI, "12", false, "", "MSI_PLESSEY", "12", "--vers=1"},
  };
  return symbols;
}

// How the symbols of one page stand: their alignment, their objects' width
// before the symbol sets it (0: as wide as the symbol), their turn and zoom.
struct TPlacement {
  TfrxHAlign Align = TfrxHAlign::haLeft;
  double Width = 0;
  int Rotation = 0;
  double Zoom = 1;
};

// One page of the symbols per placement.
void WriteSymbolPages(const QString& File, const std::vector<TPlacement>& Pages) {
  TfrxReport report;
  TBarcodeSheet sheet = MakeBarcodeSheet(int(Symbols().size()), 700, 1000);
  TReportRun run(report);
  run.AddTemplate(*sheet.Page);
  for (const TPlacement& p : Pages) {
    run.StartPage(*sheet.Page);
    for (std::size_t i = 0; i < Symbols().size(); ++i) {
      const TSymbol& s = Symbols()[i];
      TfrxBarCodeView& v = *sheet.Views[i];
      v.BarType = s.Type;
      v.Text = QString::fromLatin1(s.Text);
      v.CalcCheckSum = s.Checksum;
      v.WideBarRatio = s.Ratio;
      v.Rotation = p.Rotation;
      v.HAlign = p.Align;
      v.Zoom = p.Zoom;
      // Upright in one column with room on both sides for the longest
      // symbol, whichever edge stays; turned in rows of columns.
      if (p.Rotation)
        v.SetBounds(20 + int(i / 2) * 70, 20 + int(i % 2) * 320, 60, 60);
      else
        v.SetBounds(250, 20 + int(i) * 50, p.Width > 0 ? p.Width : 60, 36);
      if (p.Width == 0) v.FollowSymbol();
    }
    run.PrintBand(*sheet.Band);
  }
  run.Finish();
  report.PreviewPages().SaveToFile(File);
}

// The symbols zbarimg finds in an image, one "TYPE:text" each; UPC-A and
// UPC-E are reported as such rather than as the EAN-13 they stand for.
QSet<QString> Scan(const QString& Image) {
  QProcess zbar;
  // Its standard error carries the desktop bus's complaints, not results.
  zbar.setStandardErrorFile(QProcess::nullDevice());
  zbar.start(QStringLiteral("zbarimg"),
             {QStringLiteral("--quiet"), QStringLiteral("-Supca.enable"), QStringLiteral("-Supce.enable"), Image});
  EXPECT_TRUE(zbar.waitForFinished(120000));
  QSet<QString> found;
  for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
    found.insert(line.trimmed());
  return found;
}

void ExpectAllFound(const QSet<QString>& Found, const char* Where) {
  for (const TSymbol& s : Symbols()) {
    if (*s.Zbar == 0) continue;
    EXPECT_TRUE(Found.contains(QString::fromLatin1(s.Zbar)))
        << Where << ": " << s.Zbar << " not among " << QStringList(Found.values()).join(u' ').toStdString();
  }
}

// Each page of Report as `render --scale 2` draws it, scanned; empty when
// the command failed (the failure is reported).
std::vector<QSet<QString>> ScanRenderedPages(const QString& Report, int Pages, const QString& Dir) {
  std::vector<QSet<QString>> found;
  for (int page = 1; page <= Pages; ++page) {
    const QString png = Dir + QStringLiteral("/page%1.png").arg(page);
    const TRun run =
        RunProgram(kProgram, {QStringLiteral("render"), Report, QStringLiteral("--page"), QString::number(page),
                              QStringLiteral("--scale"), QStringLiteral("2"), QStringLiteral("-o"), png});
    EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
    if (run.Exit != 0) return {};
    found.push_back(Scan(png));
  }
  return found;
}

// Each page of Report's PDF export, with the settings Set, rasterised by
// pdftoppm at Dpi, scanned; empty when a command failed (the failure is
// reported).
std::vector<QSet<QString>> ScanPdfPages(const QString& Report, const QString& Dir, int Dpi = 200,
                                        const QStringList& Set = {}) {
  const QString pdf = Dir + QStringLiteral("/report.pdf");
  QStringList args{QStringLiteral("export"), QStringLiteral("pdf"), Report, QStringLiteral("-o"), pdf};
  for (const QString& setting : Set) args << QStringLiteral("--set") << setting;
  TRun run = RunProgram(kProgram, args);
  EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
  if (run.Exit != 0) return {};
  for (const QString& old : QDir(Dir).entryList({QStringLiteral("pdf-*.png")}, QDir::Files))
    QFile::remove(Dir + u'/' + old);
  run = RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), pdf,
                                                Dir + QStringLiteral("/pdf")});
  EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
  std::vector<QSet<QString>> found;
  for (const QString& page : QDir(Dir).entryList({QStringLiteral("pdf-*.png")}, QDir::Files, QDir::Name))
    found.push_back(Scan(Dir + u'/' + page));
  return found;
}

class BarcodeInterop : public testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
    ASSERT_TRUE(FDir.isValid());
    FReport = FDir.filePath(QStringLiteral("symbols.fp3"));
    WriteSymbolPages(FReport, {{}, {TfrxHAlign::haLeft, 0, 90}});
  }
  QTemporaryDir FDir;
  QString FReport;
};

TEST_F(BarcodeInterop, ZbarReadsTheRenderedSymbolsUprightAndTurned) {
  const std::vector<QSet<QString>> pages = ScanRenderedPages(FReport, 2, FDir.path());
  ASSERT_EQ(pages.size(), 2u);
  ExpectAllFound(pages[0], "rendered upright");
  ExpectAllFound(pages[1], "rendered turned");
}

TEST_F(BarcodeInterop, ZbarReadsTheSymbolsOfThePdfExport) {
  const std::vector<QSet<QString>> pages = ScanPdfPages(FReport, FDir.path());
  ASSERT_EQ(pages.size(), 2u);
  ExpectAllFound(pages[0], "PDF upright");
  ExpectAllFound(pages[1], "PDF turned");
}

// Objects narrower and wider than their symbols, in every alignment: the
// symbol moves as the alignment says, and the PDF page shows all of it, as
// a picture or as vectors, at 200 dpi. As vectors, symbols of two pixels a
// module are still read at 100 dpi.
TEST_F(BarcodeInterop, ZbarReadsThePdfWhateverTheObjectsWidthAndAlignment) {
  std::vector<TPlacement> placements;
  for (TfrxHAlign align : {TfrxHAlign::haLeft, TfrxHAlign::haCenter, TfrxHAlign::haRight})
    for (double width : {40.0, 220.0}) placements.push_back({align, width, 0});
  placements.push_back({TfrxHAlign::haRight, 40, 90});
  placements.push_back({TfrxHAlign::haLeft, 0, 0, 2});
  WriteSymbolPages(FReport, placements);
  const QStringList vectors{QStringLiteral("BarcodesAsVectors=1")};
  const struct {
    const char* Name;
    int Dpi;
    QStringList Set;
    std::size_t FirstPage;  // the pages before it are not checked
  } ways[] = {{"picture", 200, {}, 0}, {"vectors", 200, vectors, 0}, {"vectors", 100, vectors, placements.size() - 1}};
  for (const auto& way : ways) {
    const std::vector<QSet<QString>> pages = ScanPdfPages(FReport, FDir.path(), way.Dpi, way.Set);
    ASSERT_EQ(pages.size(), placements.size()) << way.Name;
    for (std::size_t i = way.FirstPage; i < pages.size(); ++i) {
      const std::string where =
          std::string(way.Name) + " at " + std::to_string(way.Dpi) + " dpi, page " + std::to_string(i + 1);
      ExpectAllFound(pages[i], where.c_str());
    }
  }
}

// Every barcode of the invoice example (the invoice number in Code 128, the
// eight article codes in EAN-13, whose check digits zbarimg verifies) is read
// from every page rendered and from the PDF export.
TEST(BarcodeExamples, EveryBarcodeOfTheInvoiceDecodes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  QStringList expected{QStringLiteral("CODE-128:2026-0147")};
  for (int i = 0; i < 8; ++i) expected << QStringLiteral("EAN-13:84123450%1").arg(1000 + i * 7);
  // The EAN-13 results carry the check digit after the twelve digits given.
  auto check = [&](const QSet<QString>& Found, const char* Where) {
    for (const QString& e : expected) {
      const bool ean = e.startsWith(QStringLiteral("EAN-13:"));
      const bool seen = std::any_of(Found.begin(), Found.end(), [&](const QString& f) {
        return ean ? f.size() == e.size() + 1 && f.startsWith(e) : f == e;
      });
      EXPECT_TRUE(seen) << Where << ": " << e.toStdString();
    }
  };
  QSet<QString> rendered, fromPdf;
  for (const QSet<QString>& page : ScanRenderedPages(invoice, 3, dir.path())) rendered.unite(page);
  for (const QSet<QString>& page : ScanPdfPages(invoice, dir.path())) fromPdf.unite(page);
  check(rendered, "rendered");
  check(fromPdf, "PDF");
}

// zint's --dump: the modules of the symbol's row as hexadecimal digits, the
// last one padded with spaces.
QByteArray ZintModules(const TSymbol& S) {
  QStringList args{QStringLiteral("-b"), QString::fromLatin1(S.ZintType), QStringLiteral("--dump"),
                   QStringLiteral("-d"), QString::fromLatin1(S.ZintText)};
  if (*S.ZintOptions) args << QString::fromLatin1(S.ZintOptions);
  const TRun run = RunProgram(QStringLiteral("zint"), args);
  EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
  QByteArray bits;
  for (char c : run.Bytes.split('\n').value(0)) {
    if (c == ' ') continue;
    const int v = QByteArray(1, c).toInt(nullptr, 16);
    for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
  }
  return bits;
}

TEST(BarcodeZint, SameModulesAsAnIndependentGenerator) {
  for (const TSymbol& s : Symbols()) {
    if (*s.ZintType == 0) continue;
    SCOPED_TRACE(s.Text);
    TfrxBarcode barcode;
    barcode.Typ = s.Type;
    barcode.Text = s.Text;
    barcode.Checksum = s.Checksum;
    barcode.Ratio = s.Ratio;
    int w[4];
    barcode.ModuleWidths(w);
    QByteArray ours;
    for (char c : barcode.Encode().Pattern) ours += QByteArray(w[c <= '3' ? c - '0' : c - '5'], c <= '3' ? '0' : '1');
    const QByteArray theirs = ZintModules(s);
    ASSERT_GE(theirs.size(), ours.size());
    EXPECT_EQ(theirs.left(ours.size()), ours);
    // What follows is only the padding of the last hexadecimal digit.
    EXPECT_LT(theirs.size() - ours.size(), 4);
    EXPECT_FALSE(theirs.mid(ours.size()).contains('1'));
  }
}

}  // namespace
