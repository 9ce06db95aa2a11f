// Our barcodes read by a scanner library and compared with an independent
// generator: ZBar's zbarimg must decode every symbol it knows, upright and
// turned, from the command line's rendering and from the PDF export
// rasterised by pdftoppm; zint must draw the same modules for the same text.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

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
  const char* Zbar;  // what zbarimg reports; empty for symbologies it does not read
  const char* ZintType;  // zint's symbology; empty when it draws the symbology differently
  const char* ZintText;
  const char* ZintOptions;
  double Ratio = 2;  // zint draws interleaved 2 of 5 with wide elements of 3 modules
};

const std::vector<TSymbol>& Symbols() {
  static const std::vector<TSymbol> symbols{
      {T::bcCodeEAN13, "590123412345", true, "EAN-13:5901234123457", "EANX", "590123412345", ""},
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

// One page of the symbols upright, one of them turned by 90 degrees.
void WriteSymbolPages(const QString& File) {
  TfrxReport report;
  TBarcodeSheet sheet = MakeBarcodeSheet(int(Symbols().size()), 700, 1000);
  TReportRun run(report);
  run.AddTemplate(*sheet.Page);
  for (int turned = 0; turned < 2; ++turned) {
    run.StartPage(*sheet.Page);
    for (std::size_t i = 0; i < Symbols().size(); ++i) {
      const TSymbol& s = Symbols()[i];
      TfrxBarCodeView& v = *sheet.Views[i];
      v.BarType = s.Type;
      v.Text = QString::fromLatin1(s.Text);
      v.CalcCheckSum = s.Checksum;
      v.WideBarRatio = s.Ratio;
      v.Rotation = turned ? 90 : 0;
      // Upright: two columns of 60-pixel symbols; turned: rows of columns.
      const int column = int(i % 2), line = int(i / 2);
      if (turned) v.SetBounds(20 + line * 78, 20 + column * 320, 60, 60);
      else v.SetBounds(20 + column * 340, 20 + line * 110, 60, 60);
      v.FollowSymbol();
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

class BarcodeInterop : public testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
    ASSERT_TRUE(FDir.isValid());
    FReport = FDir.filePath(QStringLiteral("symbols.fp3"));
    WriteSymbolPages(FReport);
  }
  QTemporaryDir FDir;
  QString FReport;
};

TEST_F(BarcodeInterop, ZbarReadsTheRenderedSymbolsUprightAndTurned) {
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const QString png = FDir.filePath(QStringLiteral("page%1.png").arg(page));
    const TRun run = RunProgram(kProgram, {QStringLiteral("render"), FReport, QStringLiteral("--page"),
                                           QString::number(page), QStringLiteral("--scale"), QStringLiteral("2"),
                                           QStringLiteral("-o"), png});
    ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
    ExpectAllFound(Scan(png), page == 1 ? "rendered upright" : "rendered turned");
  }
}

TEST_F(BarcodeInterop, ZbarReadsTheSymbolsOfThePdfExport) {
  const QString pdf = FDir.filePath(QStringLiteral("symbols.pdf"));
  TRun run = RunProgram(kProgram, {QStringLiteral("export"), QStringLiteral("pdf"), FReport, QStringLiteral("-o"), pdf});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  run = RunProgram(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, FDir.filePath(QStringLiteral("pdf"))});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  const QStringList pages = QDir(FDir.path()).entryList({QStringLiteral("pdf-*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pages.size(), 2);
  ExpectAllFound(Scan(FDir.filePath(pages[0])), "PDF upright");
  ExpectAllFound(Scan(FDir.filePath(pages[1])), "PDF turned");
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
