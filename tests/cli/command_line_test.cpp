// Runs the program the way a user or a script does and checks what it says
// and its exit status.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/compressed_streams.h"

namespace {

// Address space for a capped run of the program: the program and a page at
// 96 dpi take less than 100 MB.
constexpr rlim_t kAddressSpaceCap = rlim_t(256) << 20;

struct ProgramRun {
  int Status;
  QString Out;
  QString Err;
};

// The environment of a script outside any desktop session: no display and
// no session runtime folder.
QProcessEnvironment ScriptEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(name);
  return env;
}

// A run that ends by a signal has Status -1.
ProgramRun Start(const QString& program, const QStringList& args, const QProcessEnvironment& env = ScriptEnvironment(),
                 const std::function<void()>& inChild = {}) {
  QProcess process;
  process.setProcessEnvironment(env);
  if (inChild) process.setChildProcessModifier(inChild);
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun Start(const QStringList& args) { return Start(VISOR_PROGRAM, args); }

QJsonObject Json(const ProgramRun& run) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(run.Out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
  return doc.object();
}

TEST(CommandLine, HelpListsEverySubcommand) {
  const ProgramRun run = Start({"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* sub : {"info FILE...", "dump FILE --page N", "render FILE --page N", "export FORMAT FILE...",
                          "resave FILE -o OUT", "PAGE RANGES", "EXIT STATUS", "\n  14  "})
    EXPECT_TRUE(run.Out.contains(sub)) << sub;
  EXPECT_TRUE(run.Out.endsWith('\n'));
}

TEST(CommandLine, VersionAndHelpOfOneSubcommand) {
  const ProgramRun version = Start({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "visor-fp3 " VISOR_VERSION "\n");
  for (const QStringList& args : {QStringList{"help", "render"}, QStringList{"render", "--help"}}) {
    const ProgramRun run = Start(args);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.contains("--scale S")) << run.Out.toStdString();
    EXPECT_FALSE(run.Out.contains("dump FILE"));
  }
}

// Every setting --set takes is listed with its type, values, the default the
// command line starts from and what it does.
TEST(CommandLine, ExportFormatHelpListsTheFormatsSettings) {
  const ProgramRun csv = Start({"export", "csv", "--help"});
  ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
  EXPECT_TRUE(csv.Out.contains("  Separator  text  default \";\"\n      the character between fields\n"))
      << csv.Out.toStdString();
  EXPECT_TRUE(csv.Out.contains("  OEMCodepage  yes/no  default False\n")) << csv.Out.toStdString();
  for (const char* setting :
       {"  Encoding  one of  ANSI|OEM|UTF8  default ANSI\n", "  UTF8BOM  yes/no  default False\n"})
    EXPECT_TRUE(csv.Out.contains(setting)) << setting;
  EXPECT_TRUE(
      Start({"export", "tiff", "--help"}).Out.contains("  Compression  one of  None|PackBits|Deflate  default None\n"));
  EXPECT_FALSE(csv.Out.contains("ShowDialog"));
  for (const QString& format : QStringList{"pdf", "html", "tiff", "xlsx", "mail", "prn", "ods"}) {
    const ProgramRun run = Start({"export", format, "--help"});
    EXPECT_EQ(run.Status, 0) << format.toStdString();
    // A setting without a line of meaning would leave an empty line.
    EXPECT_FALSE(run.Out.contains("\n      \n")) << run.Out.toStdString();
    EXPECT_FALSE(run.Out.contains("Tfrx")) << run.Out.toStdString();
  }
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
  const QString example = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  for (const QStringList& args :
       {QStringList{"frobnicate"}, QStringList{"--bogus"}, QStringList{"info"},
        QStringList{"dump", example, "extra", "--page", "1"}, QStringList{"dump", example},
        QStringList{"dump", example, "--page", "uno"}, QStringList{"resave", example},
        QStringList{"info", example, "--page", "1"}, QStringList{"render", example, "--page", "1"},
        QStringList{"render", example, "--page", "1", "--scale", "0", "-o", "x.png"}}) {
    const ProgramRun run = Start(args);
    EXPECT_EQ(run.Status, 2) << args.join(' ').toStdString();
    // One line that names the mistake, one that says where to read more.
    const QStringList lines = run.Err.split('\n');
    ASSERT_EQ(lines.size(), 3) << run.Err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("visor-fp3")) << run.Err.toStdString();
    EXPECT_TRUE(lines[1].startsWith("Try 'visor-fp3 ")) << run.Err.toStdString();
  }
}

// The command line's words: '--opt=value', '--' before a name that starts
// with a dash, and a wrong setting name answered with the near ones.
TEST(CommandLine, OptionSpellingsAndNearSettingNames) {
  QTemporaryDir dir;
  const QString dashed = dir.filePath("-factura.fp3");
  ASSERT_TRUE(QFile::copy(VISOR_EXAMPLES "/invoice.fp3", dashed));
  const ProgramRun run = Start({"render", "--page=2", "--scale=0.5", "-o", dir.filePath("p.png"), "--", dashed});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(QImage(dir.filePath("p.png")).size(), QSize(397, 562));

  const ProgramRun wrong = Start({"export", "pdf", dashed, "-o", dir.filePath("x.pdf"), "--set", "Titel=Factura"});
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_TRUE(wrong.Err.startsWith("visor-fp3 export: pdf has no setting 'Titel'; did you mean Title?"))
      << wrong.Err.toStdString();
}

// Failures name the program and the file, on one line, without the error
// box's framing, and leave nothing behind.
TEST(CommandLine, FailuresNameTheFileAndLeaveNoOutput) {
  QTemporaryDir dir;
  const QString invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  // Every format the program lists, mail aside (it writes no file).
  QString formats = Start({"--help"}).Out.section("FORMAT: ", 1).section('\n', 0, 0);
  QStringList names = formats.split(' ', Qt::SkipEmptyParts);
  names.removeAll("mail");
  ASSERT_GT(names.size(), 10) << formats.toStdString();
  for (const QString& format : names) {
    const QString out = dir.filePath("out." + format);
    const ProgramRun run = Start({"export", format, invoice, "--pages", "99", "-o", out});
    EXPECT_EQ(run.Status, 1) << format.toStdString();
    EXPECT_EQ(run.Err, "visor-fp3: " + invoice + ": the page range '99' selects no page; the report has 3\n")
        << format.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << format.toStdString();
  }
  const ProgramRun print = Start({"print", invoice, "--printer", "no-such-printer-here"});
  EXPECT_EQ(print.Status, 1);
  EXPECT_EQ(print.Out, QString());
  EXPECT_EQ(print.Err, "visor-fp3: " + invoice + ": no printer named 'no-such-printer-here'\n");
}

TEST(CommandLine, NoDisplaySaysSoInOneLine) {
  const ProgramRun run = Start(QStringList{});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Err.section('\n', 0, 0).contains("no display")) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains("visor-fp3 --help"));
}

// Batch export runs without any display and writes the file.
TEST(CommandLine, ExportRunsWithoutADisplay) {
  QTemporaryDir dir;
  const QString out = dir.filePath("factura.pdf");
  const ProgramRun run = Start({"export", "pdf", VISOR_EXAMPLES "/invoice.fp3", "-o", out});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QFile pdf(out);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_EQ(Start({"export", "pdf", VISOR_EXAMPLES "/invoice.fp3"}).Status, 2);
}

// Bad files end with the system's message on stderr and status 1.
TEST(CommandLine, FailuresPrintTheSystemsMessage) {
  QTemporaryDir dir;
  const QString gz = dir.filePath("compressed.fp3");
  {
    QFile source(VISOR_EXAMPLES "/invoice.fp3");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile out(gz);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    CompressStreamZlib(source, out, TZCompressionLevel::zcDefault);
  }
  const QString unknown = QStringLiteral(VISOR_FIXTURES "/unknown-class.fp3");
  // A page whose records nest 5000 levels deep.
  const QString deep = dir.filePath("deep.fp3");
  {
    QFile file(deep);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><preparedreport><previewpages><page0>)");
    for (int i = 0; i < 5000; ++i) file.write("<TfrxNullBand>");
    for (int i = 0; i < 5000; ++i) file.write("</TfrxNullBand>");
    file.write("</page0></previewpages><sourcepages><TfrxReportPage/></sourcepages></preparedreport>");
  }
  struct Case {
    QStringList Args;
    QString Message;
  } cases[] = {
      {{"info", dir.filePath("missing.fp3")}, "missing.fp3"},
      {{"info", gz}, "Invalid file format"},
      {{"dump", unknown, "--page", "1"}, "Class TfrxFooView not found"},
      {{"dump", deep, "--page", "1"}, "nests more than 1000 levels"},
      {{"dump", QStringLiteral(VISOR_EXAMPLES "/invoice.fp3"), "--page", "4"}, "Page 4 does not exist"},
      {{"resave", gz, "-o", dir.filePath("out.fp3")}, "Invalid file format"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Start(c.Args);
    EXPECT_EQ(run.Status, 1) << c.Args.join(' ').toStdString();
    EXPECT_TRUE(run.Err.contains(c.Message)) << run.Err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("out.fp3")));
}

// A report made by the generator, as a report run makes it, read back
// through the command line.
class GeneratedInvoice : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = Dir.filePath("invoice.fp3");
    const ProgramRun run = Start(VISOR_GENERATOR, {"invoice", "-o", Path});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  }
  QTemporaryDir Dir;
  QString Path;
};

TEST_F(GeneratedInvoice, InfoSummarisesPagesOutlineAnchorsAndNumbers) {
  const QJsonObject info = Json(Start({"info", Path}));
  EXPECT_EQ(QStringList(info.keys()), QStringList({"anchors", "dictionary", "logicalPageNumbers", "outline",
                                                   "pageSizes", "pages", "pictures", "report", "sourcePages"}));
  EXPECT_EQ(info["pages"].toInt(), 3);
  // A4 at 96 pixels per inch.
  for (const QJsonValue size : info["pageSizes"].toArray()) EXPECT_EQ(size.toArray(), QJsonArray({794, 1123}));
  const QJsonObject report = info["report"].toObject();
  EXPECT_EQ(report["name"].toString(), "Factura 2026-0147");
  EXPECT_FALSE(report["dotMatrix"].toBool());
  EXPECT_TRUE(report["outlineVisible"].toBool());
  EXPECT_EQ(report["outlineWidth"].toInt(), 160);
  EXPECT_EQ(info["sourcePages"].toInt(), 1);
  EXPECT_EQ(info["pictures"].toInt(), 2);
  EXPECT_GT(info["dictionary"].toInt(), 20);

  const QJsonArray outline = info["outline"].toArray();
  ASSERT_EQ(outline.size(), 3);
  EXPECT_EQ(outline[0].toObject()["text"].toString(), "Página 1");
  EXPECT_EQ(outline[2].toObject()["page"].toInt(), 2);
  EXPECT_FALSE(outline[0].toObject()["children"].toArray().isEmpty());

  const QJsonArray anchors = info["anchors"].toArray();
  ASSERT_EQ(anchors.size(), 2);
  EXPECT_EQ(anchors[0].toObject()["text"].toString(), "Inicio");
  EXPECT_EQ(anchors[1].toObject()["text"].toString(), "Totales");
  EXPECT_EQ(anchors[1].toObject()["page"].toInt(), 2);
  EXPECT_GT(anchors[1].toObject()["top"].toInt(), 0);

  const QJsonArray numbers = info["logicalPageNumbers"].toArray();
  ASSERT_EQ(numbers.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(numbers[i].toObject()["n"].toInt(), i + 1);
    EXPECT_EQ(numbers[i].toObject()["t"].toInt(), 3);
  }
}

const QJsonObject* FindNode(const QJsonObject& Node, const QString& Name, QJsonObject& Found) {
  if (Node["name"].toString() == Name) {
    Found = Node;
    return &Found;
  }
  for (const QJsonValue child : Node["children"].toArray())
    if (FindNode(child.toObject(), Name, Found)) return &Found;
  return nullptr;
}

TEST_F(GeneratedInvoice, DumpShowsTheBuiltPage) {
  const QJsonObject page = Json(Start({"dump", Path, "--page", "1"}));
  EXPECT_EQ(page["class"].toString(), "TfrxReportPage");
  EXPECT_EQ(page["width"].toDouble(), 794);
  QJsonObject node;
  ASSERT_TRUE(FindNode(page, "Empresa", node));
  EXPECT_EQ(node["class"].toString(), "TfrxMemoView");
  EXPECT_EQ(node["text"].toString(), "Suministros Industriales del Norte, S.L.\r\n");
  EXPECT_EQ(node["font"].toObject()["size"].toInt(), 14);
  EXPECT_EQ(node["font"].toObject()["style"].toInt(), 1);
  for (const char* key : {"left", "top", "width", "height", "color", "frameTyp", "url", "children"})
    EXPECT_TRUE(node.contains(key)) << key;

  ASSERT_TRUE(FindNode(page, "Logo", node));
  EXPECT_EQ(node["imageIndex"].toInt(), 1);
  EXPECT_EQ(node["picture"].toObject()["width"].toInt(), 120);

  ASSERT_TRUE(FindNode(page, "Web", node));
  EXPECT_EQ(node["url"].toString(), "https://www.suministros-norte.example/");

  // The data rows carry their own texts over the source objects' settings.
  const QJsonObject last = Json(Start({"dump", Path, "--page", "3"}));
  ASSERT_TRUE(FindNode(last, "Total", node));
  EXPECT_TRUE(node["text"].toString().startsWith("<b>Total: ")) << node["text"].toString().toStdString();
  ASSERT_TRUE(FindNode(last, "Foto", node));
  EXPECT_EQ(node["imageIndex"].toInt(), 2);
  EXPECT_EQ(node["picture"].toObject()["height"].toInt(), 120);
}

TEST_F(GeneratedInvoice, ResaveKeepsTheReportAndIsStable) {
  const QString once = Dir.filePath("once.fp3"), twice = Dir.filePath("twice.fp3");
  ASSERT_EQ(Start({"resave", Path, "-o", once}).Status, 0);
  ASSERT_EQ(Start({"resave", once, "-o", twice}).Status, 0);
  EXPECT_EQ(Json(Start({"info", once})), Json(Start({"info", Path})));
  for (const char* page : {"1", "2", "3"})
    EXPECT_EQ(Json(Start({"dump", once, "--page", page})), Json(Start({"dump", Path, "--page", page}))) << page;
  QFile a(once), b(twice);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
}

// A page image has the page's size at the scale, white paper and the
// objects where they stand: the logo, the header cells' fill and frames.
TEST_F(GeneratedInvoice, RenderDrawsThePageIntoAnImage) {
  const QString png = Dir.filePath("page1.png"), half = Dir.filePath("half.png");
  ASSERT_EQ(Start({"render", Path, "--page", "1", "-o", png}).Status, 0);
  ASSERT_EQ(Start({"render", Path, "--page", "1", "--scale", "0.5", "-o", half}).Status, 0);
  const QImage image(png);
  ASSERT_EQ(image.size(), QSize(794, 1123));
  EXPECT_EQ(QImage(half).size(), QSize(397, 562));
  // Paper corner and bottom margin stay white.
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(400, 1110), qRgb(255, 255, 255));
  // The logo's blue square at 10 mm + 4 px down, and the header cells' fill
  // (0xE6D8C8 as stored, blue-grey) in their row 104 px below the margin.
  EXPECT_EQ(image.pixel(38 + 10, 38 + 30), qRgb(0x1f, 0x4e, 0x79));
  EXPECT_EQ(image.pixel(38 + 300, 38 + 115), qRgb(0xC8, 0xD8, 0xE6));
  // Frame lines of the data rows: a column of dark pixels at the left edge.
  int dark = 0;
  for (int y = 200; y < 1000; ++y) dark += qGray(image.pixel(38, y)) < 64;
  EXPECT_GT(dark, 700);
}

// A command that succeeds writes nothing on stderr, so that scripts can take
// any output there for a problem; without a session runtime folder the
// program makes its own, private to the user.
TEST(CommandLine, SuccessLeavesStderrEmpty) {
  QTemporaryDir dir;
  QProcessEnvironment env = ScriptEnvironment();
  env.insert("TMPDIR", dir.path());
  for (const char* name : {"invoice.fp3", "listing.fp3", "dot-matrix.fp3"}) {
    const QString example = QStringLiteral(VISOR_EXAMPLES "/") + name;
    for (const QStringList& args : {QStringList{"info", example}, QStringList{"dump", example, "--page", "1"},
                                    QStringList{"render", example, "--page", "1", "-o", dir.filePath("page.png")},
                                    QStringList{"export", "pdf", example, "-o", dir.filePath("report.pdf")}}) {
      const ProgramRun run = Start(VISOR_PROGRAM, args, env);
      EXPECT_EQ(run.Status, 0) << args.join(' ').toStdString();
      EXPECT_EQ(run.Err, QString()) << args.join(' ').toStdString();
    }
  }
  struct stat runtime {};
  ASSERT_EQ(stat(QFile::encodeName(dir.filePath(QStringLiteral("runtime-%1").arg(getuid()))).constData(), &runtime), 0);
  EXPECT_TRUE(S_ISDIR(runtime.st_mode));
  EXPECT_EQ(runtime.st_mode & 0777, 0700u);
}

// A report that needs more memory than the process may have ends with a
// message and status 1, never with a signal. The cap leaves room for the
// program and a page at 96 dpi, not for the image of one at 960 dpi (357 MB).
TEST(CommandLine, OutOfMemoryEndsWithAMessage) {
#ifdef VISOR_SANITIZE
  GTEST_SKIP() << "the sanitizers reserve more address space than any cap leaves";
#endif
  QTemporaryDir dir;
  const auto Capped = [](const QStringList& args) {
    return Start(VISOR_PROGRAM, args, ScriptEnvironment(), [] {
      const rlimit cap{kAddressSpaceCap, kAddressSpaceCap};
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(99);
    });
  };
  const QString invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  const ProgramRun normal = Capped({"render", invoice, "--page", "1", "-o", dir.filePath("normal.png")});
  ASSERT_EQ(normal.Status, 0) << "the cap leaves too little for a normal page: " << normal.Err.toStdString();
  const ProgramRun large = Capped({"render", invoice, "--page", "1", "--scale", "10", "-o", dir.filePath("large.png")});
  EXPECT_EQ(large.Status, 1);
  EXPECT_TRUE(large.Err.contains("Out of memory")) << large.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("large.png")));
}

// Many files at once: one output per file in the folder, made when missing;
// a damaged file fails alone and the status says so; files that would
// overwrite each other are refused before anything is written.
TEST(CommandLine, ExportsManyFilesIntoAFolder) {
  QTemporaryDir dir;
  const QString damaged = dir.filePath("damaged.fp3");
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("<?xml version=\"1.0\"?><preparedreport>") > 0);
  file.close();
  const QStringList examples = {VISOR_EXAMPLES "/invoice.fp3", VISOR_EXAMPLES "/listing.fp3",
                                VISOR_EXAMPLES "/dot-matrix.fp3"};
  const QString out = dir.filePath("out/pdf");
  for (const char* jobs : {"1", "2"}) {
    QDir(out).removeRecursively();
    const ProgramRun run =
        Start(QStringList{"export", "pdf"} << examples << damaged << "-d" << out << "-j" << jobs << "--json");
    EXPECT_EQ(run.Status, 1) << jobs;
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"dot-matrix.pdf", "invoice.pdf", "listing.pdf"}));
    EXPECT_TRUE(run.Err.contains("visor-fp3: " + damaged + ": ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith("visor-fp3: 1 of 4 files failed: " + damaged + "\n")) << run.Err.toStdString();
    // One JSON line per file, whichever worker converted it.
    QMap<QString, int> statuses;
    for (const QString& line : run.Out.split('\n', Qt::SkipEmptyParts)) {
      const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
      statuses.insert(object["file"].toString(), object["status"].toInt(-1));
    }
    EXPECT_EQ(statuses.size(), 4);
    EXPECT_EQ(statuses.value(damaged), 1);
    EXPECT_EQ(statuses.value(examples[1]), 0);
  }
  const QString copy = dir.filePath("invoice.fp3");
  ASSERT_TRUE(QFile::copy(examples[0], copy));
  const ProgramRun clash = Start({"export", "pdf", examples[0], copy, "-d", dir.filePath("clash")});
  EXPECT_EQ(clash.Status, 2);
  EXPECT_TRUE(clash.Err.contains("would both be written to")) << clash.Err.toStdString();
  EXPECT_FALSE(QDir(dir.filePath("clash")).exists());
}

// "info" of several files gives one JSON object a line; "-o -" writes the
// file to standard output.
TEST(CommandLine, JsonLinesAndStandardOutput) {
  const QString invoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");
  const ProgramRun info = Start({"info", invoice, VISOR_EXAMPLES "/listing.fp3"});
  ASSERT_EQ(info.Status, 0) << info.Err.toStdString();
  const QStringList lines = info.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines) EXPECT_GT(QJsonDocument::fromJson(line.toUtf8()).object()["pages"].toInt(), 0);

  QProcess process;
  process.setProcessEnvironment(ScriptEnvironment());
  process.start(VISOR_PROGRAM, {"export", "pdf", invoice, "-o", "-"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0);
  const QByteArray pdf = process.readAllStandardOutput();
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}

// The PDF's title: the Title setting, else the report's name, else the
// report's file name. CSV in UTF-8 on request.
TEST(CommandLine, PdfTitleDefaultsAndUtf8Csv) {
  QTemporaryDir dir;
  QFile invoice(VISOR_EXAMPLES "/invoice.fp3");
  ASSERT_TRUE(invoice.open(QIODevice::ReadOnly));
  const QString nameless = dir.filePath("sin-nombre.fp3");
  QFile copy(nameless);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(invoice.readAll().replace("ReportOptions.Name=\"Factura 2026-0147\"", "ReportOptions.Name=\"\""));
  copy.close();
  const struct {
    QString Report;
    QStringList Settings;
    QString Title;
  } cases[] = {
      {invoice.fileName(), {}, "Factura 2026-0147"},
      {nameless, {}, "sin-nombre"},
      {nameless, {"--set", "Title=Año 2026"}, "Año 2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title.toStdString());
    QDir(dir.filePath("pdf")).removeRecursively();
    ASSERT_EQ(Start(QStringList{"export", "pdf", c.Report, "-d", dir.filePath("pdf")} << c.Settings).Status, 0);
    QFile pdf(dir.filePath("pdf/" + QFileInfo(c.Report).completeBaseName() + ".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const auto title = QRegularExpression("/Title <FEFF([0-9A-Fa-f]*)>").match(QString::fromLatin1(pdf.readAll()));
    ASSERT_TRUE(title.hasMatch());
    QStringDecoder utf16(QStringConverter::Utf16BE);
    EXPECT_EQ(QString(utf16(QByteArray::fromHex(title.captured(1).toLatin1()))), c.Title);
  }

  const QString csv = dir.filePath("factura.csv");
  ASSERT_EQ(Start({"export", "csv", invoice.fileName(), "--set", "Encoding=UTF8", "-o", csv}).Status, 0);
  QFile written(csv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains("Código"));
}

// Page images are numbered as wide as the last number, so that a listing
// sorts them in page order.
TEST(CommandLine, ImagePagesAreNumberedWithZeroPadding) {
  struct Case {
    QString Pages;
    QStringList First;
  } cases[] = {{"", {"l.01.bmp", "l.02.bmp"}}, {"1-3", {"l.1.bmp", "l.2.bmp"}}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    QStringList args = {"export", "bmp",          VISOR_EXAMPLES "/listing.fp3", "-o", dir.filePath("l.bmp"),
                        "--set",  "Resolution=10"};
    if (!c.Pages.isEmpty()) args << "--pages" << c.Pages;
    ASSERT_EQ(Start(args).Status, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).mid(0, 2), c.First) << c.Pages.toStdString();
  }
}

// The examples shipped with the program open.
TEST(CommandLine, ExamplesLoad) {
  for (const char* name : {"invoice.fp3", "listing.fp3", "dot-matrix.fp3"}) {
    const QString path = QStringLiteral(VISOR_EXAMPLES "/") + name;
    const ProgramRun run = Start({"info", path});
    EXPECT_EQ(run.Status, 0) << name << run.Err.toStdString();
    EXPECT_GT(Json(run)["pages"].toInt(), 0) << name;
    EXPECT_EQ(Start({"dump", path, "--page", "1"}).Status, 0) << name;
  }
}

}  // namespace
