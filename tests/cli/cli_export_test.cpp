/*
 * Runs the export subcommand in-process through cli::RunSubcommand, with a test filter registered
 * as the format "pagelist". The filter writes each exported page's 1-based number and, at Finish,
 * one line with its settings. The output file therefore shows which pages ran and which --set
 * values reached the filter. The tests cover page ranges, setting parsing, usage errors that end
 * with ExitUsage, and failures that end with ExitFailure, print the file and message and leave no
 * output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "cli/command_line.h"
#include "export/core/export_filter.h"
#include "export/formats/formats.h"
#include "objects/class_registration.h"
#include "platform/exception.h"
#include "platform/property_builder.h"
#include "storage/component.h"

namespace {

enum TListOption { loNumbers, loNames, loSizes };

}  // namespace

template <>
const TEnumInfo& EnumInfoOf<TListOption>() {
  // Names in enum order, so "Option" and "Options" accept either a name or its ordinal.
  static const TEnumInfo info{{"loNumbers", "loNames", "loSizes"}};
  return info;
}

namespace {

// A filter that writes one line per exported page and its settings at the
// end; it fails on demand to show how failures leave the command.
class TPageListFilter : public TfrxCustomExportFilter {
 public:
  static const TClassInfo& StaticClassInfo() {
    using P = TProperty<TPageListFilter>;
    // The published properties are what --set can change. FailAtPage is listed so that a test can
    // make the export fail.
    static const TClassInfo info{
        "TPageListFilter",
        &TfrxCustomExportFilter::StaticClassInfo(),
        nullptr,
        {P::Field("Copies", &TPageListFilter::Copies), P::Field("Scale", &TPageListFilter::Scale),
         P::Field("Title", &TPageListFilter::Title), P::Field("Option", &TPageListFilter::Option),
         P::Field("Options", &TPageListFilter::Options).AsSet(EnumInfoOf<TListOption>()),
         P::Field("FailAtPage", &TPageListFilter::FailAtPage)}};
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  QString ShortName() const override { return QStringLiteral("pagelist"); }

  int Copies = 1;
  double Scale = 1;
  QString Title;
  TListOption Option = loNumbers;
  int Options = 0;
  // 1-based page on which StartPage throws; 0 never matches.
  int FailAtPage = 0;

  bool Start() override { return OpenOutput(); }
  void StartPage(TfrxComponent&, int Index) override {
    // Index is zero-based, so FailAtPage=2 throws on the second page before anything is written
    // for it.
    if (Index + 1 == FailAtPage) throw EStreamError(QStringLiteral("Disco lleno"));
    Output().write(QByteArray::number(Index + 1) + '\n');
  }
  void ExportObject(TfrxComponent&) override {}
  void Finish() override {
    // The defaults give "1 1  0 0 0": Copies 1, Scale 1, an empty Title (hence two spaces), Option
    // 0, Options 0 and ShowDialog 0.
    Output().write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(Copies)
                       .arg(Scale)
                       .arg(Title)
                       .arg(int(Option))
                       .arg(Options)
                       .arg(ShowDialog)
                       .toUtf8());
    CloseOutput();
  }
};

struct CliExportTest : ::testing::Test {
  QTemporaryDir Dir;
  QString Out = Dir.filePath("out.txt");
  const QString Invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");

  static void SetUpTestSuite() {
    frxRegisterClasses();
    // Listed once for the whole program: the format registry keeps it.
    static const bool kListed = [] {
      // Its window would show a dialog; the command line never does.
      frxAddExportFormat(frxExportFormat<TPageListFilter>([](TPageListFilter& Filter) { Filter.ShowDialog = true; }));
      return true;
    }();
    (void)kListed;
  }

  // Runs "export ARGS..." and keeps what it printed on stderr.
  int Run(QStringList Args) {
    Args.prepend("export");
    // Captures stderr so that the error text can be checked against each case.
    testing::internal::CaptureStderr();
    const int Status = cli::RunSubcommand(Args);
    Error = QString::fromStdString(testing::internal::GetCapturedStderr());
    return Status;
  }
  QByteArray Output() const {
    QFile File(Out);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<none>");
  }
  QString Error;
};

TEST_F(CliExportTest, ExportsThroughTheFormatsFilter) {
  // "PageList" still matches "pagelist". "2-" runs from page 2 to the end, pages 2 and 3 of the
  // three-page invoice.
  ASSERT_EQ(Run({"PageList", Invoice, "-o", Out, "--pages", "2-"}), cli::ExitOk) << qPrintable(Error);
  EXPECT_EQ(Output(), "2\n3\n1 1  0 0 0\n");
}

TEST_F(CliExportTest, SetsPublishedProperties) {
  ASSERT_EQ(Run({"pagelist", Invoice, "-o", Out, "--set", "Copies=3", "--set", "scale=0,5", "--set", "Title=Factura",
                 "--set", "Option=2", "--set", "Options=[loNumbers,loSizes]", "--set", "Copies=4"}),
            cli::ExitOk)
      << qPrintable(Error);
  // The last Copies=4 wins. "0,5" reads as 0.5, and Options [loNumbers,loSizes] sets bits 0 and 2,
  // giving 1+4=5.
  EXPECT_EQ(Output(), "1\n2\n3\n4 0.5 Factura 2 5 0\n");
}

struct UsageCase {
  QStringList Args;
  const char* Message;
};

TEST_F(CliExportTest, UsageErrors) {
  const UsageCase Cases[] = {
      {{}, "a FORMAT is needed"},
      {{"pagelist"}, "a FILE is needed"},
      {{"pagelist", Invoice}, "give either -o OUT or -d DIR"},
      {{"nosuch", Invoice, "-o", Out}, "unknown export format 'nosuch'"},
      {{"pagelist", Invoice, "-o", Out, "--pages", "1,,2"}, "--pages: "},
      {{"pagelist", Invoice, "-o", Out, "--set", "Copies"}, "--set needs NAME=VALUE"},
      {{"pagelist", Invoice, "-o", Out, "--set", "Colour=1"}, "pagelist has no setting 'Colour'"},
      {{"pagelist", Invoice, "-o", Out, "--set", "Copies=many"}, "--set Copies needs an integer"},
      {{"pagelist", Invoice, "-o", Out, "--set", "Option=loColours"}, "needs one of loNumbers, loNames, loSizes"},
      {{"pagelist", Invoice, "-o", Out, "--set", "Option=3"}, "needs one of loNumbers, loNames, loSizes"},
      {{"pagelist", Invoice, "-o", Out, "--set", "ShowProgress=maybe"}, "needs one of False, True"},
      {{"pagelist", Invoice, "-o", Out, "--set", "Options=loNames,x"}, "needs members of"},
      {{"pagelist", Invoice, "-o", Out, "--wrong", "1"}, "unknown option '--wrong'"},
  };
  for (const UsageCase& C : Cases) {
    // The joined arguments name the failing case.
    EXPECT_EQ(Run(C.Args), cli::ExitUsage) << qPrintable(C.Args.join(' '));
    EXPECT_TRUE(Error.contains(C.Message)) << qPrintable(Error);
  }
  // No usage error ever creates the output file.
  EXPECT_FALSE(QFile::exists(Out));
}

TEST_F(CliExportTest, FailureExitsWithTheMessageAndLeavesNoFile) {
  EXPECT_EQ(Run({"pagelist", Invoice, "-o", Out, "--set", "FailAtPage=2"}), cli::ExitFailure);
  // A failure prints one line: program, input file, then the message of the exception.
  EXPECT_EQ(Error, "visor-fp3: " + Invoice + ": Disco lleno\n");
  EXPECT_FALSE(QFile::exists(Out));

  // A missing input fails too, with a message of some kind on stderr.
  EXPECT_EQ(Run({"pagelist", Dir.filePath("missing.fp3"), "-o", Out}), cli::ExitFailure);
  EXPECT_FALSE(Error.isEmpty());
}

}  // namespace
