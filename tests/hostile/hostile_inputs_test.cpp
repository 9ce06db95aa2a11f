// The command line against hostile inputs: each shape of visor-generate at a
// moderate size, every reading command in a child process capped at 1 GB of
// address space and a time limit. Whatever the input, a command ends in time,
// either successfully with its output or with status 1 and a message on
// stderr; never by a signal, an abort or the limit.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cctype>

#include "limited_run.h"

namespace {

constexpr qint64 kAddressSpace = qint64(1) << 30;
constexpr double kTimeLimitSeconds = 20;

struct THostileShape {
  const char* Kind;
  const char* Arg;
};

// Large enough that work growing with the square of the size, or memory
// proportional to what compressed data inflates to, shows.
const THostileShape kShapes[] = {
    {"deep", "20000"},
    {"objects", "20000"},
    {"memo", "100000"},
    {"pages", "20000"},
    {"gzip", "100"},
    {"png", "100"},
    {"geometry", "page-nan"},
    {"geometry", "page-huge"},
    {"geometry", "objects-nan"},
    {"geometry", "objects-huge"},
};

class HostileInputs : public testing::TestWithParam<THostileShape> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Input = Dir.filePath("input.fp3");
    const TLimitedRunResult Made =
        RunLimited(VISOR_GENERATOR, {GetParam().Kind, GetParam().Arg, "-o", Input}, qint64(4) << 30, 120);
    ASSERT_EQ(Made.ExitCode, 0) << Made.Stderr.toStdString();
  }

  // Runs the program; Output, when given, is the file the command writes.
  void Check(const QStringList& Arguments, const QString& Output = {}) {
    SCOPED_TRACE(Arguments.join(' ').toStdString());
    const TLimitedRunResult Run = RunLimited(VISOR_PROGRAM, Arguments, kAddressSpace, kTimeLimitSeconds);
    ASSERT_TRUE(Run.Started);
    const std::string Err = Run.Stderr.toStdString();
    EXPECT_FALSE(Run.TimedOut) << "still running after " << kTimeLimitSeconds << " s";
    EXPECT_EQ(Run.Signal, 0) << Err;
    if (Run.TimedOut || Run.Signal != 0) return;
    ASSERT_TRUE(Run.ExitCode == 0 || Run.ExitCode == 1) << "exit status " << Run.ExitCode << "\n" << Err;
    if (Run.ExitCode == 0) {
      if (Output.isEmpty())
        EXPECT_GT(Run.StdoutBytes, 0);
      else
        EXPECT_GT(QFileInfo(Output).size(), 0) << Output.toStdString();
    } else {
      // A message of the program's own: not the runtime's last words about
      // an exception nobody caught.
      EXPECT_FALSE(Run.Stderr.trimmed().isEmpty());
      for (const char* Crash : {"terminate called", "bad_alloc", "Assertion", "ASSERT"})
        EXPECT_FALSE(Run.Stderr.contains(Crash)) << Err;
    }
  }

  QTemporaryDir Dir;
  QString Input;
};

TEST_P(HostileInputs, EveryCommandEndsCleanly) {
  Check({"info", Input});
  Check({"dump", Input, "--page", "1"});
  const QString Png = Dir.filePath("page.png");
  Check({"render", Input, "--page", "1", "-o", Png}, Png);
  const QString Pdf = Dir.filePath("report.pdf");
  Check({"export", "pdf", Input, "-o", Pdf}, Pdf);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileInputs, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<THostileShape>& Info) {
                           std::string Name = std::string(Info.param.Kind) + "_" + Info.param.Arg;
                           for (char& C : Name)
                             if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

// Scales far outside any zoom, on an ordinary A4 page: a scale that leaves no
// pixel or makes too many is refused (1), one that is no number above 0 is a
// usage error (2).
TEST(HostileRenderScale, ExtremeScalesEndCleanly) {
  QTemporaryDir Dir;
  const QString Input = Dir.filePath("input.fp3");
  ASSERT_EQ(RunLimited(VISOR_GENERATOR, {"pages", "2", "-o", Input}, qint64(4) << 30, 60).ExitCode, 0);
  const struct {
    const char* Scale;
    int Status;
  } kCases[] = {{"0.01", 0}, {"1e-300", 1}, {"0.0001", 1}, {"1e6", 1}, {"1e300", 1},
                {"inf", 1},  {"nan", 2},    {"-1", 2},     {"0", 2}};
  for (const auto& Case : kCases) {
    SCOPED_TRACE(Case.Scale);
    const QString Png = Dir.filePath("page.png");
    const TLimitedRunResult Run =
        RunLimited(VISOR_PROGRAM, {"render", Input, "--page", "1", "--scale", Case.Scale, "-o", Png}, kAddressSpace,
                   kTimeLimitSeconds);
    EXPECT_FALSE(Run.TimedOut);
    EXPECT_EQ(Run.Signal, 0) << Run.Stderr.toStdString();
    EXPECT_EQ(Run.ExitCode, Case.Status) << Run.Stderr.toStdString();
    if (Run.ExitCode != 0) {
      EXPECT_FALSE(Run.Stderr.trimmed().isEmpty());
    }
  }
}

// The dot-matrix example with one text a hundred thousand million pixels
// tall: the writers that cut tall rows cut it into hundreds of millions of
// them (38 s and 1.87 GB before they failed). Every table format now ends
// at once, with its file or with a message saying why not.
TEST(HostileTallObject, EveryTableExportEndsAtOnceInLittleMemory) {
  constexpr qint64 kMostKilobytes = 100 * 1024;
  QTemporaryDir Dir;
  const QString Input = QStringLiteral(VISOR_FIXTURES "/tall-memo.fp3");
  for (const char* Format : {"xml", "xlsx", "ods", "odt", "rtf", "html", "csv", "txt"}) {
    SCOPED_TRACE(Format);
    const QString Output = Dir.filePath(QStringLiteral("report.") + Format);
    const TLimitedRunResult Run =
        RunLimited(VISOR_PROGRAM, {"export", Format, Input, "-o", Output}, kAddressSpace, kTimeLimitSeconds);
    ASSERT_TRUE(Run.Started);
    const std::string Err = Run.Stderr.toStdString();
    EXPECT_FALSE(Run.TimedOut);
    EXPECT_EQ(Run.Signal, 0) << Err;
    EXPECT_LT(Run.PeakKilobytes, kMostKilobytes);
    if (Run.ExitCode == 0)
      EXPECT_GT(QFileInfo(Output).size(), 0);
    else
      EXPECT_TRUE(Run.Stderr.contains("too large")) << "exit status " << Run.ExitCode << "\n" << Err;
  }
}

}  // namespace
