// The OpenDocument files we write, checked by the zip tools, Python's
// zipfile module and LibreOffice.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <utility>

#include "export/core/preview_pages_export.h"
#include "export/formats/odf/odf_export.h"
#include "objects/class_registration.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "platform/canvas_test_fonts.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

#include "libreoffice.h"
#include "run_program.h"

namespace {

const QString kExamples = QStringLiteral(VISOR_EXAMPLES);

// The texts of our table by (row, column), rows and columns counted as a
// reader counts them: every row element, every cell element.
using TCells = std::map<std::pair<int, int>, QString>;

TCells CellsOf(const QByteArray& Content) {
  TCells cells;
  QXmlStreamReader xml(Content);
  int row = -1, column = -1;
  QString text;
  bool inCell = false;
  while (!xml.atEnd()) {
    xml.readNext();
    const QStringView name = xml.qualifiedName();
    if (xml.isStartElement()) {
      if (name == u"table:table-row") {
        ++row;
        column = -1;
      } else if (name == u"table:table-cell" || name == u"table:covered-table-cell") {
        ++column;
        inCell = true;
        text.clear();
      } else if (name == u"text:p" && inCell && !text.isEmpty()) {
        text += '\n';
      } else if (name == u"text:s") {
        const QStringView count = xml.attributes().value(QStringLiteral("text:c"));
        text += QString(count.isEmpty() ? 1 : count.toInt(), ' ');
      } else if (name == u"text:tab") {
        text += '\t';
      }
    } else if (xml.isCharacters() && inCell) {
      text += xml.text();
    } else if (xml.isEndElement() && (name == u"table:table-cell" || name == u"table:covered-table-cell")) {
      inCell = false;
      if (!text.trimmed().isEmpty()) cells[{row, column}] = text;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return cells;
}

// A cell's lines that hold more than blanks (lines of blanks alone do not
// survive every reader's conversion to CSV).
QString Visible(const QString& Text) {
  QStringList lines;
  for (const QString& line : Text.split('\n'))
    if (!line.trimmed().isEmpty()) lines << line;
  return lines.join('\n');
}

class ODFInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontDatabase();
    frxRegisterClasses();
  }

  // Exports an example as the window would, into the temporary folder.
  template <class TFilter>
  QString Export(const QString& Example, const QString& Ext) {
    const QString file = kExamples + "/" + Example + ".fp3";
    TfrxReport report;
    EXPECT_TRUE(report.PreviewPages().LoadFromFile(file, true));
    report.EngineOptions.NewSilentMode = simReThrow;
    TFilter filter;
    filter.FileName = FDir.filePath(Example + Ext);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    EXPECT_TRUE(::Export(report, &filter));
    return filter.FileName;
  }

  // Python's zipfile reads an entry of the package.
  QByteArray Entry(const QString& Package, const QString& Name) {
    const TRun out = RunProgram("python3", {"-c",
                                            "import sys, zipfile; "
                                            "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                                            Package, Name});
    EXPECT_EQ(out.Exit, 0) << out.Bytes.toStdString();
    return out.Bytes;
  }

  QByteArray Convert(const QString& File, const QString& Filter, const QString& Ext) {
    return ConvertWithLibreOffice(FDir.path(), File, Filter, Ext);
  }

  QTemporaryDir FDir;
};

TEST_F(ODFInteropTest, ZipToolsReadThePackagesWithTheMediaTypeFirstAndStored) {
  for (const QString& file : {Export<TfrxODSExport>("invoice", ".ods"), Export<TfrxODTExport>("listing", ".odt")}) {
    SCOPED_TRACE(file.toStdString());
    const TRun test = RunProgram("unzip", {"-t", file});
    EXPECT_EQ(test.Exit, 0) << test.Bytes.toStdString();
    EXPECT_TRUE(test.Bytes.contains("No errors detected")) << test.Bytes.toStdString();

    const QList<QByteArray> info = RunProgram("zipinfo", {file}).Bytes.split('\n');
    const auto first = std::find_if(info.begin(), info.end(), [](const QByteArray& l) { return l.startsWith('-'); });
    ASSERT_NE(first, info.end());
    EXPECT_TRUE(first->endsWith(" stor ") || first->contains(" stor ")) << first->toStdString();
    EXPECT_TRUE(first->endsWith("mimetype")) << first->toStdString();

    const TRun python =
        RunProgram("python3", {"-c",
                               "import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "assert z.testzip() is None\n"
                               "i = z.infolist()[0]\n"
                               "print(i.filename, i.compress_type, z.read('mimetype').decode(), len(z.infolist()))",
                               file});
    ASSERT_EQ(python.Exit, 0) << python.Bytes.toStdString();
    const QList<QByteArray> fields = python.Bytes.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], "mimetype");
    EXPECT_EQ(fields[1], "0");
    EXPECT_EQ(fields[2], file.endsWith(".ods") ? "application/vnd.oasis.opendocument.spreadsheet"
                                               : "application/vnd.oasis.opendocument.text");
    EXPECT_GE(fields[3].toInt(), 6);
  }
}

TEST_F(ODFInteropTest, LibreOfficeCalcFindsEveryTextInItsCell) {
  for (const char* example : {"invoice", "listing"}) {
    SCOPED_TRACE(example);
    const QString ods = Export<TfrxODSExport>(example, ".ods");
    const TCells ours = CellsOf(Entry(ods, "content.xml"));
    ASSERT_GT(ours.size(), 100u);
    Convert(ods, "csv:Text - txt - csv (StarCalc):44,34,76", ".csv");
    // Python's csv module reads what LibreOffice wrote (cells may hold
    // line breaks).
    const TRun rows = RunProgram("python3", {"-c",
                                             "import csv, json, sys\n"
                                             "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', "
                                             "encoding='utf-8')))))",
                                             FDir.filePath(QStringLiteral("lo/%1.csv").arg(example))});
    ASSERT_EQ(rows.Exit, 0) << rows.Bytes.left(2000).toStdString();
    const QJsonArray table = QJsonDocument::fromJson(rows.Bytes).array();
    int found = 0;
    for (const auto& [place, text] : ours) {
      const QJsonArray row = table.at(place.first).toArray();
      const QString theirs = Visible(row.at(place.second).toString());
      EXPECT_EQ(theirs.toStdString(), Visible(text).toStdString())
          << "row " << place.first << " column " << place.second;
      found += theirs == Visible(text);
    }
    EXPECT_EQ(found, int(ours.size()));
  }
}

TEST_F(ODFInteropTest, LibreOfficeWriterReadsTheTextsInOrder) {
  const QString odt = Export<TfrxODTExport>("invoice", ".odt");
  const TCells ours = CellsOf(Entry(odt, "content.xml"));
  ASSERT_GT(ours.size(), 100u);
  const QString text = QString::fromUtf8(Convert(odt, "txt:Text (encoded):UTF8", ".txt"));
  // Row by row, each cell's lines come after the ones before.
  qsizetype at = 0;
  for (const auto& [place, cell] : ours)
    for (const QString& line : cell.split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      const qsizetype next = text.indexOf(line.trimmed(), at);
      ASSERT_GE(next, 0) << "row " << place.first << ": " << line.toStdString();
      at = next + line.trimmed().size();
    }
}

// A page of 10 mm margins and a pale fill holding a grid of two by two
// texts 20 pixels in from the printable area's corner.
struct TMarginGridReport {
  TfrxReport Report;

  TMarginGridReport() {
    TfrxPreviewPages& pages = Report.PreviewPages();
    TfrxReportPage page;
    page.SetName("Grid");
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    page.SetColor(0x00CCFFFF);
    auto* memo = static_cast<TfrxMemoView*>(page.Add(std::make_unique<TfrxMemoView>()));
    memo->SetName("Cell");
    pages.Initialize();
    pages.Engine.Running = true;
    pages.AddSourcePage(&page);
    pages.AddPage(&page);
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column) {
        memo->SetText(QString(QChar('A' + column)) + QString::number(row + 1));
        memo->SetBounds(20 + 100 * column, 20 + 20 * row, 100, 20);
        pages.AddObject(memo);
      }
    pages.Finish();
    pages.Engine.Running = false;
  }
};

// The page background is a cell of the table: its corner gives the first
// row and column (the strip between the printable area's corner and the
// texts), its far edges the last ones, and its fill a cell style.
TEST_F(ODFInteropTest, LibreOfficeFindsTheTextsInsideThePageBackgroundsMargins) {
  const TCells expected = {{{1, 1}, "A1"}, {{1, 2}, "B1"}, {{2, 1}, "A2"}, {{2, 2}, "B2"}};
  for (const char* ext : {".ods", ".odt"}) {
    SCOPED_TRACE(ext);
    TMarginGridReport report;
    report.Report.EngineOptions.NewSilentMode = simReThrow;
    const bool sheet = QLatin1String(ext) == QLatin1String(".ods");
    std::unique_ptr<TfrxODFExport> filter;
    if (sheet)
      filter = std::make_unique<TfrxODSExport>();
    else
      filter = std::make_unique<TfrxODTExport>();
    filter->FileName = FDir.filePath(QStringLiteral("grid") + ext);
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    ASSERT_TRUE(::Export(report.Report, filter.get()));

    const QByteArray content = Entry(filter->FileName, "content.xml");
    EXPECT_EQ(CellsOf(content), expected);
    // Four columns and four rows: margin, two of texts, the rest of the page.
    EXPECT_EQ(content.count("<table:table-column "), 4);
    EXPECT_EQ(content.count("<table:table-row "), 4);
    EXPECT_TRUE(content.contains("fo:background-color=\"#ffffcc\"")) << content.toStdString();

    // What LibreOffice reads: Calc as CSV, Writer re-saved as its own
    // document, whose table Python reads cell by cell.
    TCells theirs;
    if (sheet) {
      const QByteArray csv = Convert(filter->FileName, "csv:Text - txt - csv (StarCalc):44,34,76", ".csv");
      const QList<QByteArray> rows = csv.split('\n');
      for (int r = 0; r < rows.size(); ++r) {
        const QList<QByteArray> cells = rows[r].trimmed().split(',');
        for (int c = 0; c < cells.size(); ++c)
          if (!cells[c].isEmpty()) theirs[{r, c}] = QString::fromUtf8(cells[c]);
      }
    } else {
      Convert(filter->FileName, "odt:writer8", ".odt");
      theirs = CellsOf(Entry(FDir.filePath("lo/grid.odt"), "content.xml"));
    }
    EXPECT_EQ(theirs, expected);
  }
}

}  // namespace
