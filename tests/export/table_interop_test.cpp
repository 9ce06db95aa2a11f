// The spreadsheet, CSV and text files we write, read back by LibreOffice,
// Python's csv module and plain reading.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "export/formats/csv/csv_export.h"
#include "export/formats/image/gif_writer.h"
#include "export/formats/image/tiff_writer.h"
#include "export/table_report.h"
#include "run_program.h"
#include "storage/code_page.h"
#include "test_printers.h"

namespace {

// Folder of the example reports, given at build time.
const QString kExamples = QStringLiteral(VISOR_EXAMPLES);
const QStringList kInvoiceHeader{"Código", "Descripción", "Cant.", "Precio", "Importe"};
// The invoice lists articles ART-1000 to ART-1693, seven apart.
constexpr int kInvoiceArticles = 100;

// An unreadable file gives empty content, so a check fails on its contents rather than crashing.
QByteArray Read(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The non-empty fields of each CSV line that LibreOffice wrote (UTF-8,
// ";" separated, quotes removed).
QList<QStringList> Rows(const QString& Csv) {
  QList<QStringList> rows;
  // A field is either quoted, with inner quotes doubled, or anything up to ";", and ends at ";" or
  // the line's end; for "a;b";;5 it yields a;b, an empty field and 5.
  static const QRegularExpression field(QStringLiteral("(\"(?:[^\"]|\"\")*\"|[^;]*)(;|$)"));
  for (const QString& line : Csv.split('\n')) {
    QStringList fields;
    auto it = field.globalMatch(line.trimmed());
    while (it.hasNext()) {
      QString value = it.next().captured(1);
      // Strips the outer quotes and undoubles the inner ones.
      if (value.startsWith('"')) value = value.mid(1, value.size() - 2).replace("\"\"", "\"");
      // Empty fields are dropped, so fields are compared by order among non-empty ones, not by
      // column.
      if (!value.trimmed().isEmpty()) fields << value.trimmed();
    }
    // Blank lines still add an empty row, which ExpectInvoiceTable skips.
    rows << fields;
  }
  return rows;
}

// Checks the invoice's article table in rows of non-empty fields: the
// header, then one row per article with its five columns, in order.
void ExpectInvoiceTable(const QList<QStringList>& Rows) {
  int header = 0, articles = 0;
  for (const QStringList& row : Rows) {
    // Headers are counted before the article filter, which would skip them.
    if (row == kInvoiceHeader) ++header;
    if (row.isEmpty() || !row[0].startsWith("ART-")) continue;
    SCOPED_TRACE(row.join('|').toStdString());
    ASSERT_EQ(row.size(), 5);
    // The nth article must be ART-(1000 + 7n): the third row, articles = 2, must be ART-1014, so
    // gaps and disorder both fail.
    EXPECT_EQ(row[0], QStringLiteral("ART-%1").arg(1000 + 7 * articles));
    // Price and amount columns carry the euro sign.
    EXPECT_TRUE(row[3].endsWith("€") && row[4].endsWith("€"));
    ++articles;
  }
  EXPECT_EQ(header, 3) << "one header per page";
  EXPECT_EQ(articles, kInvoiceArticles);
}

class TableInteropTest : public ::testing::Test {
 protected:
  // visor-fp3 export FORMAT of an example into the temporary folder.
  QString Export(const QString& Format, const QString& Example, const QStringList& Settings = {}) {
    // Named example.format, e.g. invoice.xml, in the temporary folder.
    const QString out = FDir.filePath(Example + "." + Format);
    QStringList args{"export", Format, kExamples + "/" + Example + ".fp3", "-o", out};
    // Each setting becomes its own --set pair.
    for (const QString& setting : Settings) args << "--set" << setting;
    const TRun run = RunProgram(VISOR_PROGRAM, args);
    // Not fatal, so the path is still returned; a missing file then shows as empty content.
    EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
    return out;
  }

  // LibreOffice converts the files into Filter's format in the folder's
  // "lo" subfolder, with a profile of its own.
  void Convert(const QStringList& Files, const QString& Filter, const QString& InFilter = {}) {
    // The profile lies inside FDir and goes with it.
    QStringList args{"-env:UserInstallation=file://" + FDir.filePath("profile"), "--headless"};
    // Without an input filter LibreOffice picks one by itself.
    if (!InFilter.isEmpty()) args << "--infilter=" + InFilter;
    args << "--convert-to" << Filter << "--outdir" << FDir.filePath("lo");
    const TRun run = RunProgram("soffice", args + Files);
    // ASSERT here only leaves Convert; the test goes on and finds no converted file.
    ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  }
  // LibreOffice keeps the input's base name with the new extension, so invoice.xml becomes
  // invoice.csv.
  QString Converted(const QString& Name) { return QString::fromUtf8(Read(FDir.filePath("lo/" + Name))); }

  // Removed, with everything written into it, when the test ends.
  QTemporaryDir FDir;
};

// The output form Rows parses.
constexpr const char* kUtf8Csv = "csv:Text - txt - csv (StarCalc):59,34,76";

TEST_F(TableInteropTest, LibreOfficeOpensTheXmlSpreadsheetAsATable) {
  const QString invoice = Export("xml", "invoice");
  const QString listing = Export("xml", "listing");
  Convert({invoice, listing}, kUtf8Csv);
  ExpectInvoiceTable(Rows(Converted("invoice.csv")));
  // The listing: one row per movement with its five values.
  int movements = 0;
  // Only rows numbered on from 100000 without a gap count, since each match raises the number the
  // next must have.
  for (const QStringList& row : Rows(Converted("listing.csv")))
    if (row.size() == 5 && row[0] == QString::number(100000 + movements)) ++movements;
  EXPECT_GT(movements, 500);

  // Cells we merge come out merged as wide as we wrote them.
  Convert({invoice}, "fods");
  const QString ours = QString::fromUtf8(Read(invoice)), theirs = Converted("invoice.fods");
  for (const char* text : {"Tornillo hexagonal M8", "Suministros Industriales del Norte, S.L."}) {
    SCOPED_TRACE(text);
    // The merge count of the written cell whose Data, on the next line after CRLF, holds exactly
    // the text.
    const auto written =
        QRegularExpression(
            QStringLiteral("ss:MergeAcross=\"(\\d+)\"[^>]*>\\r\\n<Data[^>]*>%1<").arg(QRegularExpression::escape(text)))
            .match(ours);
    ASSERT_TRUE(written.hasMatch());
    // The span LibreOffice gives the cell with the text, allowing tags between the two.
    const auto read =
        QRegularExpression(QStringLiteral("number-columns-spanned=\"(\\d+)\"[^>]*>\\s*(?:<[^>]*>\\s*)*%1<")
                               .arg(QRegularExpression::escape(text)))
            .match(theirs);
    ASSERT_TRUE(read.hasMatch());
    // MergeAcross counts the columns added to the first, the span counts all; MergeAcross 3 means
    // a span of 4.
    EXPECT_EQ(read.captured(1).toInt(), written.captured(1).toInt() + 1);
  }
}

TEST_F(TableInteropTest, CsvReadsBackWithItsSeparatorInLibreOfficeAndPython) {
  const QString semicolons = Export("csv", "invoice");
  // LibreOffice, told the separator and the Windows western code page.
  Convert({semicolons}, kUtf8Csv, "CSV:59,34,1");
  ExpectInvoiceTable(Rows(Converted("invoice.csv")));

  // Python's csv module with another separator.
  const QString tabs = Export("csv", "listing", {"Separator=|"});
  // Drops blank fields as Rows does, prints the number of five-field rows with a numeric first
  // field, then the row of movement 100000 joined with "|".
  const TRun python = RunProgram("python3", {"-c",
                                             "import csv,sys\n"
                                             "rows=[[f for f in r if f.strip()] for r in csv.reader("
                                             "open(sys.argv[1],encoding='cp1252',newline=''),delimiter='|')]\n"
                                             "print(sum(1 for r in rows if len(r)==5 and r[0].isdigit()))\n"
                                             "print('|'.join(next(r for r in rows if r and r[0]=='100000')))\n",
                                             tabs});
  ASSERT_EQ(python.Exit, 0) << python.Out.toStdString();
  const QStringList lines = python.Out.split('\n');
  // The first printed line is the count.
  EXPECT_GT(lines[0].toInt(), 500);
  // Only the first three fields, number, date and warehouse, are compared.
  EXPECT_EQ(lines[1].section('|', 0, 2), "100000|1/1/2026|Almacén 1");
}

TEST_F(TableInteropTest, Utf8CsvKeepsSpanishLettersAndTheEuroInLibreOfficeAndPython) {
  // One page with three text objects side by side on the same top, so one row of three cells.
  TTableReport report({{{"Año", 0, 0, 100, 20}, {"5 €", 100, 0, 100, 20}, {"nº 7", 200, 0, 100, 20}}});
  const QStringList expected{"Año", "5 €", "nº 7"};
  for (const bool bom : {false, true}) {
    SCOPED_TRACE(bom ? "with BOM" : "without BOM");
    TfrxCSVExport csv;
    csv.Encoding = teUTF8;
    csv.UTF8BOM = bom;
    const QString name = FDir.filePath(bom ? "bom.csv" : "plain.csv");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The export goes into memory and is written to a file the outside tools can read.
    file.write(report.Export(csv));
    file.close();

    const TRun kind = RunProgram("file", {"-b", name});
    // file -b reports the encoding; both variants must be seen as UTF-8.
    EXPECT_TRUE(kind.Out.contains("UTF-8")) << kind.Out.toStdString();

    const TRun python =
        RunProgram("python3", {"-c",
                               "import csv,sys\n"
                               "for r in csv.reader(open(sys.argv[1],encoding=sys.argv[2],newline=''),delimiter=';'):\n"
                               "  print('|'.join(r))\n",
                               name, bom ? "utf-8-sig" : "utf-8"});
    ASSERT_EQ(python.Exit, 0) << python.Out.toStdString();
    EXPECT_EQ(python.Out.trimmed(), expected.join('|'));

    // Told the input is UTF-8 with ";" fields; plain.csv and bom.csv convert to different names in
    // lo.
    Convert({name}, kUtf8Csv, "CSV:59,34,76");
    // value(0) gives an empty list when nothing was read, so a failure is a mismatch, not a crash.
    EXPECT_EQ(Rows(Converted(QFileInfo(name).fileName())).value(0), expected);
  }
}

TEST_F(TableInteropTest, TextExportShowsEachRowOnOneLineAndPagesOnFormFeeds) {
  // The text file is written in a code page and decoded before comparing.
  const QString invoice = DecodeCodePage(Read(Export("txt", "invoice")).toStdString());
  int next = 0;
  for (const QString& line : invoice.split("\r\n")) {
    if (!line.trimmed().startsWith("ART-")) continue;
    // simplified collapses the padding spaces so the first word is the article code.
    const QStringList words = line.simplified().split(' ');
    EXPECT_EQ(words.first(), QStringLiteral("ART-%1").arg(1000 + 7 * next)) << line.toStdString();
    // The amount, last on the line, ends with the euro sign.
    EXPECT_TRUE(line.endsWith("€")) << line.toStdString();
    ++next;
  }
  EXPECT_EQ(next, kInvoiceArticles);

  const QString listing = DecodeCodePage(Read(Export("txt", "listing")).toStdString());
  const QStringList pages = listing.split('\f');
  // Splitting on 20 form feeds leaves 21 pieces, the last after the final page.
  EXPECT_EQ(pages.size(), 21) << "a form feed after each of the 20 pages";
  // The columns line up: on each page every movement's date starts in the
  // same column.
  for (const QString& page : pages) {
    QSet<qsizetype> dateColumns;
    for (const QString& line : page.split("\r\n"))
      if (line.contains("/2026")) dateColumns.insert(line.indexOf(QRegularExpression("\\d+/\\d+/2026")));
    EXPECT_LE(dateColumns.size(), 1);
  }
}

TEST_F(TableInteropTest, ImageMagickReadsOurTiffAndGifFiles) {
  // A red rectangle, x 3 to 29 and y 5 to 19, on white.
  QImage colour(40, 30, QImage::Format_RGB32);
  colour.fill(Qt::white);
  for (int y = 5; y < 20; ++y)
    for (int x = 3; x < 30; ++x) colour.setPixel(x, y, qRgb(200, 30, 40));
  QImage mono = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  // 150 is the resolution identify must report as %x.
  TfrxTIFFWriter tiff(150);
  tiff.Add(colour);
  tiff.Add(mono);
  const QString tiffFile = FDir.filePath("pages.tif"), gifFile = FDir.filePath("page.gif");
  // The TIFF holds both images, the GIF only the colour one.
  for (const auto& [name, data] : {std::pair{tiffFile, tiff.Data()}, std::pair{gifFile, frxWriteGif(colour)}}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  // One line per frame: width, height, horizontal resolution and bit depth.
  const TRun identify = RunProgram("identify", {"-format", "%w %h %x %[bit-depth]\\n", tiffFile});
  ASSERT_EQ(identify.Exit, 0) << identify.Out.toStdString();
  const QStringList images = identify.Out.trimmed().split('\n');
  ASSERT_EQ(images.size(), 2) << identify.Out.toStdString();
  EXPECT_TRUE(images[0].startsWith("40 30 150")) << images[0].toStdString();
  EXPECT_TRUE(images[1].startsWith("40 30 150")) << images[1].toStdString();
  // The one-bit frame must have a bit depth of 1.
  EXPECT_TRUE(images[1].endsWith(" 1")) << images[1].toStdString();
  // Each image converted back shows the same pixels.
  const struct {
    QString Source;
    QImage Expected;
  } reads[] = {
      {tiffFile + "[0]", colour}, {tiffFile + "[1]", mono.convertToFormat(QImage::Format_RGB32)}, {gifFile, colour}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.Source.toStdString());
    // The same PNG is overwritten on each pass.
    const QString png = FDir.filePath("read.png");
    const TRun convert = RunProgram("convert", {read.Source, png});
    ASSERT_EQ(convert.Exit, 0) << convert.Out.toStdString();
    const QImage back(png);
    ASSERT_EQ(back.size(), read.Expected.size()) << convert.Out.toStdString();
    int differing = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        differing += (back.pixel(x, y) & 0xFFFFFF) != (read.Expected.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "format " << back.format();
  }
}

}  // namespace
