/*
 * Tests the export filter base through TRecordingFilter, which stands in for a concrete format,
 * and the global filter registry. Registry tests check listing order, ignored duplicates and
 * nulls, and removal when a filter is destroyed. The other tests cover looking up published
 * settings by name, the proposed file name, page choice after the dialog, and how OpenOutput picks
 * a target. OpenOutput can use the default path, the temporary folder for slaves or a caller's
 * stream. A failed export keeps the old file, and an unwritable folder throws.
 */
#include "export/core/export_filter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "export/core/recording_filter.h"
#include "platform/exception.h"
#include "storage/report.h"

namespace {

// Reads names in registry index order, so the comparisons below check both membership and order.
QStringList RegisteredShortNames() {
  QStringList Names;
  for (int i = 0; i < ExportFilterRegistry().Count(); ++i) Names << ExportFilterRegistry().Items(i).Filter->ShortName();
  return Names;
}

// Gives each test filter its own short name, so the registry's order can be read back as a list of
// strings.
class NamedFilter : public TRecordingFilter {
 public:
  explicit NamedFilter(QString Name) : FName(std::move(Name)) {}
  QString ShortName() const override { return FName; }

 private:
  QString FName;
};

// Requires an empty registry at start; a filter left registered by earlier code in the same
// process would fail the first assertion.
TEST(ExportFilterRegistry, ListsRegisteredFiltersInOrderUntilTheyGo) {
  ASSERT_EQ(ExportFilterRegistry().Count(), 0);
  // Making a filter does not list it: its owner does.
  auto Pdf = std::make_unique<NamedFilter>("pdf");
  NamedFilter Csv("csv");
  auto Txt = std::make_unique<NamedFilter>("txt");
  EXPECT_EQ(RegisteredShortNames(), QStringList());
  // Casts to the base type so the initializer list has one element type; registration order fixes
  // the listed order.
  for (TfrxCustomExportFilter* Filter :
       {static_cast<TfrxCustomExportFilter*>(Pdf.get()), static_cast<TfrxCustomExportFilter*>(&Csv),
        static_cast<TfrxCustomExportFilter*>(Txt.get())})
    ExportFilterRegistry().Register(Filter);
  EXPECT_EQ(RegisteredShortNames(), QStringList({"pdf", "csv", "txt"}));

  // Null and a filter already present are ignored.
  ExportFilterRegistry().Register(nullptr);
  ExportFilterRegistry().Register(&Csv);
  EXPECT_EQ(RegisteredShortNames(), QStringList({"pdf", "csv", "txt"}));

  // A filter that goes leaves the list.
  Pdf.reset();
  EXPECT_EQ(RegisteredShortNames(), QStringList({"csv", "txt"}));
  Txt.reset();
  // With Pdf and Txt destroyed, Csv moves up from index 1 to index 0.
  EXPECT_EQ(ExportFilterRegistry().IndexOf(&Csv), 0);
  // Csv lives on the stack, so it is unregistered by hand here and the registry is left empty for
  // later tests.
  ExportFilterRegistry().Unregister(&Csv);
  EXPECT_EQ(ExportFilterRegistry().Count(), 0);
}

TEST(ExportFilter, PublishedSettingsCanBeSetByName) {
  TRecordingFilter Filter;
  // A lowercase name finds the ShowProgress setting, and setting the integer 0 through it reads
  // back as false.
  const TPropInfo* ShowProgress = Filter.ClassInfo().FindProp(u"showprogress");
  ASSERT_NE(ShowProgress, nullptr);
  ShowProgress->Set(Filter, qint64(0));
  EXPECT_FALSE(Filter.ShowProgress);
  // Run-time state is not published.
  EXPECT_EQ(Filter.ClassInfo().FindProp(u"PageNumbers"), nullptr);
}

struct ProposedNameCase {
  const char* FileName;
  bool Slave;
  const char* ReportFile;
  const char* Expected;
};

// Traced through the cases: an explicit FileName is kept. Otherwise the report's base name takes
// DefaultExt, so "factura.v2.fp3" with backslash folders gives "factura.v2.pdf" and
// "sin_extension" gives "sin_extension.pdf". A slave, or a report with no file, gives an empty
// name.
TEST(ExportFilter, ProposedFileName) {
  const ProposedNameCase Cases[] = {
      {"chosen.pdf", false, "/data/factura.fp3", "chosen.pdf"},
      {"", false, "/data/factura.fp3", "factura.pdf"},
      {"", false, "C:\\Informes\\factura.v2.fp3", "factura.v2.pdf"},
      {"", false, "sin_extension", "sin_extension.pdf"},
      {"", true, "/data/factura.fp3", ""},  // a slave names its file in Start
      {"", false, "", ""},
  };
  for (const ProposedNameCase& C : Cases) {
    TfrxReport Report;
    SetReportFileName(Report, C.ReportFile);
    TRecordingFilter Filter;
    Filter.Report = &Report;
    Filter.DefaultExt = ".pdf";
    Filter.FileName = C.FileName;
    Filter.SlaveExport = C.Slave;
    EXPECT_EQ(Filter.ProposedFileName(), C.Expected) << C.FileName << " / " << C.ReportFile;
  }
}

// pcCurrent sets CurPage and clears the earlier "1-3" while ignoring its "7"; pcRange takes the
// given numbers; pcAll clears them again.
TEST(ExportFilter, PageChoiceAfterDialog) {
  TRecordingFilter Filter;
  Filter.PageNumbers = "1-3";
  Filter.SetPageChoice(TfrxPageChoice::pcCurrent, "7");
  EXPECT_TRUE(Filter.CurPage);
  EXPECT_EQ(Filter.PageNumbers, "");
  Filter.SetPageChoice(TfrxPageChoice::pcRange, "2,4");
  EXPECT_FALSE(Filter.CurPage);
  EXPECT_EQ(Filter.PageNumbers, "2,4");
  Filter.SetPageChoice(TfrxPageChoice::pcAll, "2,4");
  EXPECT_EQ(Filter.PageNumbers, "");
}

// A file-writing filter over a report loaded from factura.fp3.
struct FileFilterTest : ::testing::Test {
  QTemporaryDir Dir;
  TfrxReport Report;
  TRecordingFilter Filter;

  // The report lives in another folder than Dir, so a name taken from the report can be told apart
  // from one built from Dir.
  FileFilterTest() {
    SetReportFileName(Report, "/somewhere/else/factura.fp3");
    Filter.Report = &Report;
    Filter.DefaultExt = ".pdf";
  }
  QString Path(const char* Name) const { return Dir.filePath(Name); }
  static QByteArray Contents(const QString& FileName) {
    QFile File(FileName);
    // The marker makes a missing file compare unequal to any expected contents instead of matching
    // an empty file.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
  }
  // Closes after each write, since the file's contents are only checked after CloseOutput.
  void Write(const QByteArray& Bytes) {
    Filter.Output().write(Bytes);
    Filter.CloseOutput();
  }
};

// Without a FileName or a Stream there is no target, so OpenOutput returns false instead of
// throwing.
TEST_F(FileFilterTest, NoFileNameAndNoStreamDeclines) { EXPECT_FALSE(Filter.OpenOutput()); }

// A bare name is placed under DefaultPath, and FileName is rewritten to that full path.
TEST_F(FileFilterTest, NameWithoutDirectoryGoesToDefaultPath) {
  Filter.FileName = "out.pdf";
  Filter.DefaultPath = Dir.path();
  ASSERT_TRUE(Filter.OpenOutput());
  Write("%PDF");
  EXPECT_EQ(Filter.FileName, Path("out.pdf"));
  EXPECT_EQ(Contents(Path("out.pdf")), "%PDF");
}

// For a slave, the given FileName is replaced by the report's base name plus DefaultExt in the
// temporary folder; the test removes the file afterwards.
TEST_F(FileFilterTest, SlaveWritesReportNameInTemporaryFolder) {
  Filter.SlaveExport = true;
  Filter.FileName = Path("ignored.pdf");
  ASSERT_TRUE(Filter.OpenOutput());
  EXPECT_EQ(Filter.FileName, QDir::tempPath() + "/factura.pdf");
  Write("x");
  EXPECT_TRUE(QFile::remove(Filter.FileName));
}

// Without a report file, the slave gets a temporary name that starts with "fr" and ends in
// DefaultExt.
TEST_F(FileFilterTest, SlaveWithoutReportFileGetsUniqueTemporaryName) {
  SetReportFileName(Report, "");
  Filter.SlaveExport = true;
  ASSERT_TRUE(Filter.OpenOutput());
  const QFileInfo Info(Filter.FileName);
  EXPECT_EQ(Info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_TRUE(Info.fileName().startsWith("fr"));
  EXPECT_EQ(Info.suffix(), "pdf");
  Write("x");
  EXPECT_TRUE(QFile::remove(Filter.FileName));
}

// When a stream is set, ShowFileDialog returns 1 and the output goes to the stream, even though
// FileName is also set.
TEST_F(FileFilterTest, StreamTakesTheOutputAndNoFileIsMade) {
  QBuffer Buffer;
  Buffer.open(QIODevice::WriteOnly);
  Filter.Stream = &Buffer;
  Filter.FileName = Path("never.pdf");
  EXPECT_EQ(Filter.ShowFileDialog(), 1);
  ASSERT_TRUE(Filter.OpenOutput());
  Write("%PDF");
  EXPECT_EQ(Buffer.data(), "%PDF");
  EXPECT_FALSE(QFile::exists(Path("never.pdf")));
}

// Once the export is marked failed, closing leaves the earlier "old" contents in place. The flag
// stays set until cleared, so it is reset before the next export is allowed to replace the file.
TEST_F(FileFilterTest, FailedExportLeavesTheOldFile) {
  Filter.FileName = Path("report.pdf");
  ASSERT_TRUE(Filter.OpenOutput());
  Write("old");
  ASSERT_TRUE(Filter.OpenOutput());
  Filter.Output().write("half a");
  Filter.SetExportFailed(true);
  Filter.CloseOutput();
  EXPECT_EQ(Contents(Path("report.pdf")), "old");
  Filter.SetExportFailed(false);
  ASSERT_TRUE(Filter.OpenOutput());
  Write("new");
  EXPECT_EQ(Contents(Path("report.pdf")), "new");
}

// A folder that does not exist makes both OpenOutput and a later Output call throw EStreamError.
TEST_F(FileFilterTest, UnwritableTargetIsAStreamError) {
  Filter.FileName = Path("no/such/folder/out.pdf");
  EXPECT_THROW(Filter.OpenOutput(), EStreamError);
  EXPECT_THROW(Filter.Output(), EStreamError);
}

}  // namespace
