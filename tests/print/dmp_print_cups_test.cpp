// Printing a dot-matrix report through a real CUPS: the test starts a cupsd
// of its own with a raw queue "Q" whose device is a file, so that the bytes
// the printer would receive can be read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "print/print_server.h"
#include "test_printers.h"

namespace {

using namespace print_server;

const QString kDotMatrix = QStringLiteral(VISOR_EXAMPLES "/dot-matrix.fp3");

TPrintServer* Server = nullptr;

class DotMatrixPrintCupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new TPrintServer;
    FSkip = TPrintServer::CannotRun();
    if (FSkip.isEmpty()) FFailure = Server->Start();
  }
  static void TearDownTestSuite() {
    Server->Stop();
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!FSkip.isEmpty()) GTEST_SKIP() << FSkip.toStdString();
    ASSERT_TRUE(FFailure.isEmpty()) << FFailure.toStdString();
  }

  // What the program writes as a .prn file with the arguments.
  QByteArray ExportedPrintout(const QStringList& Args) {
    const QString out = FDir.filePath("printout.prn");
    const TRun run = RunProgram(VISOR_PROGRAM, QStringList{"export", "prn", kDotMatrix, "-o", out} + Args, {});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    return ReadFile(out);
  }

  QTemporaryDir FDir;
  static inline QString FSkip, FFailure;
};

// The raw job carries the printout byte for byte: what the export writes
// to a file, with InitString once more in front of it.
TEST_F(DotMatrixPrintCupsTest, RawJobArrivesByteForByte) {
  const struct {
    const char* Name;
    QStringList Settings;
    QByteArray Before;
  } cases[] = {
      {"Epson", {"--set", "EscModel=1"}, {}},
      {"IBM with graphic frames and an init string",
       {"--set", "EscModel=3", "--set", "GraphicFrames=1", "--set",
        "InitString=\x1b"
        "C\x42"},
       "\x1b"
       "C\x42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray printout = ExportedPrintout(c.Settings);
    ASSERT_GT(printout.size(), 1000);
    const int before = Server->CompletedJobs();
    const TRun run =
        RunProgram(VISOR_PROGRAM, QStringList{"print", kDotMatrix, "--printer", "Q"} + c.Settings, Server->Socket());
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, "");
    const QByteArray job = Server->TakeJob(before);
    EXPECT_EQ(job.size(), c.Before.size() + printout.size());
    EXPECT_TRUE(job == c.Before + printout) << "the job differs from the printout";
  }
}

// Each copy is a job of its own; the page range chooses the pages.
TEST_F(DotMatrixPrintCupsTest, CopiesAndPagesOfARawJob) {
  const QByteArray page = ExportedPrintout({"--set", "EscModel=1", "--pages", "1"});
  const int before = Server->CompletedJobs();
  const TRun run =
      RunProgram(VISOR_PROGRAM, {"print", kDotMatrix, "--set", "EscModel=1", "--set", "Copies=2", "--pages", "1"},
                 Server->Socket());
  ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
  // The device holds both jobs once the second one is done.
  const QByteArray jobs = Server->TakeJob(before + 1);
  EXPECT_EQ(Server->CompletedJobs(), before + 2);
  EXPECT_TRUE(jobs == page + page) << jobs.size() << " bytes for two copies of " << page.size();
}

}  // namespace
