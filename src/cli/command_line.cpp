#include "cli/command_line.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <new>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/export_command.h"
#include "cli/help_text.h"
#include "cli/json_writer.h"
#include "cli/published_settings.h"
#include "cli/report_input.h"
#include "cli/report_json.h"
#include "cli/signed_commands.h"
#include "cli/usage_error.h"
#include "export/core/export_filter.h"
#include "export/core/export_menu.h"
#include "export/core/format_registry.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "export/formats/image/image_export.h"
#include "platform/file_associations.h"
#include "platform/painter_canvas.h"
#include "platform/printer.h"
#include "print/print_job.h"
#include "storage/preview_pages.h"

namespace cli {

namespace {

QString TheFile(const TArguments& Args) {
  if (Args.Positional.isEmpty()) throw EUsage(QStringLiteral("a FILE is needed"));
  if (Args.Positional.size() > 1) throw EUsage(QStringLiteral("too many arguments"));
  return Args.Positional.front();
}

QStringList TheFiles(const TArguments& Args) {
  if (Args.Positional.isEmpty()) throw EUsage(QStringLiteral("a FILE is needed"));
  return Args.Positional;
}

QString TheOutput(const TArguments& Args) {
  if (!Args.Has("-o")) throw EUsage(QStringLiteral("-o OUT is needed"));
  return Args.Option("-o");
}

// The 1-based page number of --page.
int ThePage(const TArguments& Args) {
  if (!Args.Has("--page")) throw EUsage(QStringLiteral("--page N is needed"));
  bool ok = false;
  const int page = Args.Option("--page").toInt(&ok);
  if (!ok) throw EUsage(QStringLiteral("--page needs a number"));
  return page;
}

void CheckPage(int Page, int PageCount) {
  if (Page < 1 || Page > PageCount)
    throw Exception(QStringLiteral("Page %1 does not exist: the report has %2 pages").arg(Page).arg(PageCount));
}

// info FILE...: the summary of one report as JSON; of several, one line of
// JSON each, so that a script reads them with any JSON-lines reader.
int Info(const QStringList& Words) {
  const TArguments args(Words, {"--ca"});
  const QStringList files = TheFiles(args);
  TBatch batch(false, false);
  for (const QString& file : files)
    batch.Run(file, [&] {
      TReportInput input(file, args.Option("--ca"));
      TJsonWriter json(stdout, files.size() > 1);
      WriteReportSummaryJson(json, input.Report());
      json.Finish();
      return QString();
    });
  return batch.Finish();
}

int Dump(const QStringList& Words) {
  const TArguments args(Words, {"--page", "--ca"});
  const QString file = TheFile(args);
  const int page = ThePage(args);
  return RunOnFile(file, [&] {
    TReportInput input(file, args.Option("--ca"));
    TfrxPreviewPages& pages = input.Report().PreviewPages();
    CheckPage(page, pages.Count());
    TJsonWriter json(stdout);
    WritePageJson(json, *pages.GetPage(page - 1));
    json.Finish();
  });
}

double TheScale(const TArguments& Args) {
  if (!Args.Has("--scale")) return 1;
  bool ok = false;
  const double scale = Args.Option("--scale").toDouble(&ok);
  if (!ok || !(scale > 0)) throw EUsage(QStringLiteral("--scale needs a number above 0"));
  return scale;
}

// --size PIXELS: the longer side of the rendered page; 0 when not given.
int TheSize(const TArguments& Args) {
  if (!Args.Has("--size")) return 0;
  bool ok = false;
  const int size = Args.Option("--size").toInt(&ok);
  if (!ok || size < 1) throw EUsage(QStringLiteral("--size needs a whole number of pixels above 0"));
  return size;
}

// The image of a page at a scale (1 = 96 dpi), or with its longer side a
// number of pixels (a thumbnail): white paper of the page's size with the
// page drawn on it.
int Render(const QStringList& Words) {
  const TArguments args(Words, {"--page", "--scale", "--size", "-o", "--ca"});
  const QString file = TheFile(args);
  const int page = ThePage(args);
  const QString out = TheOutput(args);
  if (args.Has("--scale") && args.Has("--size")) throw EUsage(QStringLiteral("--scale and --size exclude each other"));
  double scale = TheScale(args);
  const int size = TheSize(args);
  return RunOnFile(file, [&] {
    TReportInput input(file, args.Option("--ca"));
    TfrxPreviewPages& pages = input.Report().PreviewPages();
    CheckPage(page, pages.Count());
    const QSize paper = pages.GetPageSize(page - 1);
    if (size > 0) scale = double(size) / std::max(paper.width(), paper.height());
    const double width = std::round(paper.width() * scale), height = std::round(paper.height() * scale);
    if (width < 1 || height < 1 || width * height > kMaxImagePixels)
      throw Exception(QStringLiteral("A page of %1 x %2 pixels cannot be rendered").arg(width).arg(height));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    // Qt gives a null image when the memory for it cannot be had.
    if (image.isNull()) throw std::bad_alloc();
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      TPainterCanvas canvas(painter);
      pages.DrawPage(page - 1, canvas, scale, scale, 0, 0);
    }
    QSaveFile saved(out);
    if (!saved.open(QIODevice::WriteOnly) || !image.save(&saved, "PNG") || !saved.commit())
      throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(out, saved.errorString()));
  });
}

int Resave(const QStringList& Words) {
  const TArguments args(Words, {"-o"});
  const QString file = TheFile(args);
  const QString out = TheOutput(args);
  return RunOnFile(file, [&] {
    TfrxReport report;
    report.PreviewPages().LoadFromFile(file, true);
    report.PreviewPages().SaveToFile(out);
  });
}

// "--set NAME=VALUE" on the print options: the published ones, and the
// job-only duplex, output file and splicing line that files do not keep.
void SetPrintOption(TfrxPrintOptions& Options, const QString& Assignment) {
  const qsizetype equals = Assignment.indexOf('=');
  const QString name = Assignment.left(equals).trimmed(), value = Assignment.mid(equals + 1);
  if (equals > 0 && name == "PrnOutFileName") {
    Options.PrnOutFileName = value;
  } else if (equals > 0 && name == "Duplex") {
    const TEnumInfo& modes = EnumInfoOf<TfrxDuplexMode>();
    int ordinal = modes.Find(value);
    if (ordinal < 0) {
      bool ok = false;
      const int number = value.toInt(&ok);
      if (ok && number >= 0 && number < modes.Names.size()) ordinal = number;
    }
    if (ordinal < 0)
      throw EUsage(QStringLiteral("--set Duplex needs one of %1, not '%2'").arg(modes.Names.join(", "), value));
    Options.Duplex = TfrxDuplexMode(ordinal);
  } else if (equals > 0 && name == "SplicingLine") {
    bool ok = false;
    Options.SplicingLine = value.toInt(&ok);
    if (!ok) throw EUsage(QStringLiteral("--set SplicingLine needs an integer, not '%1'").arg(value));
  } else {
    SetPublished(Options, Assignment, QStringLiteral("print"));
  }
}

// Keeps a filter in the registry for as long as it lives.
class TListedWhilePrinting {
 public:
  explicit TListedWhilePrinting(TfrxCustomExportFilter* Filter) : FFilter(Filter) {
    if (FFilter) ExportFilterRegistry().Register(FFilter);
  }
  ~TListedWhilePrinting() {
    if (FFilter) ExportFilterRegistry().Unregister(FFilter);
  }
  TListedWhilePrinting(const TListedWhilePrinting&) = delete;
  TListedWhilePrinting& operator=(const TListedWhilePrinting&) = delete;

 private:
  TfrxCustomExportFilter* FFilter;
};

void PrintFile(const TArguments& Args, const QString& File) {
  TReportInput input(File, Args.Option("--ca"));
  TfrxReport& report = input.Report();
  TfrxPrintOptions& options = report.PrintOptions;
  options.Printer = Args.Option("--printer");
  // A dot-matrix report prints through the dot-matrix filter, which the
  // window owns; the command line makes its own from the same format entry
  // and lists it while it prints. --set reaches its settings (EscModel,
  // PageBreaks, ...) as well.
  std::unique_ptr<TfrxCustomExportFilter> dotMatrix;
  if (report.DotMatrixReport && !frxDotMatrixExport()) dotMatrix = frxDotMatrixExportFormat().Make();
  const TListedWhilePrinting listed(dotMatrix.get());
  for (const QString& assignment : Args.Values("--set")) {
    const QString name = assignment.section('=', 0, 0).trimmed();
    if (dotMatrix && dotMatrix->ClassInfo().FindProp(name))
      SetPublished(*dotMatrix, assignment, QStringLiteral("print"));
    else
      SetPrintOption(options, assignment);
  }
  options.ShowDialog = false;
  options.PageNumbers = Args.Option("--pages");
  CheckPagesSelected(options.PageNumbers, report.PreviewPages().Count());
  // A printer that does not exist is an error, as with lp -d: printing on
  // another one instead would put the pages where nobody expects them.
  if (Args.Has("--printer") && frxPrinters().IndexOf(options.Printer) < 0)
    throw Exception(QStringLiteral("no printer named '%1'").arg(options.Printer));
  int sheets = 0;
  Print(report.PreviewPages(), nullptr, &sheets);
  if (sheets == 0) throw Exception(QStringLiteral("Nothing was printed"));
}

// print FILE... [--printer NAME] [--pages RANGE] [--set NAME=VALUE ...]: on
// the named printer (else the print system's default), without dialogs.
int PrintCommand(const QStringList& Words) {
  const TArguments args(Words, {"--printer", "--pages", "--set", "--ca"});
  const QStringList files = TheFiles(args);
  CheckPageRangeSyntax(args.Option("--pages"));
  TBatch batch(false, false);
  for (const QString& file : files)
    batch.Run(file, [&] {
      PrintFile(args, file);
      return QString();
    });
  return batch.Finish();
}

// associate [--remove]: writes (or deletes) the two file associations, as
// the main window's buttons do.
int AssociateCommand(const QStringList& Words) {
  const TArguments args(Words, {}, {"--remove"});
  if (!args.Positional.isEmpty()) throw EUsage(QStringLiteral("associate takes only --remove"));
  if (args.Has("--remove"))
    RemovePreparedReportAssociations();
  else
    AssociatePreparedReports(QCoreApplication::applicationFilePath());
  return ExitOk;
}

int HelpCommand(const QStringList& Words) {
  const TArguments args(Words, {});
  if (args.Positional.size() > 1) throw EUsage(QStringLiteral("help takes one SUBCOMMAND"));
  if (args.Positional.isEmpty()) {
    std::fputs(qPrintable(UsageText()), stdout);
    return ExitOk;
  }
  const TCommandHelp* command = FindCommandHelp(args.Positional.front());
  if (!command) throw EUsage(QStringLiteral("no subcommand '%1'").arg(args.Positional.front()));
  std::fputs(qPrintable(CommandHelpText(*command)), stdout);
  return ExitOk;
}

using Command = int (*)(const QStringList&);

struct TCommand {
  const char* Name;
  Command Run;
};

// In the order the usage text lists them.
constexpr TCommand kCommands[] = {
    {"info", Info},
    {"dump", Dump},
    {"render", Render},
    {"export", ExportCommand},
    {"print", PrintCommand},
    {"resave", Resave},
    {"verify", VerifyCommand},
    {"sign", SignCommand},
    {"associate", AssociateCommand},
    {"help", HelpCommand},
};

}  // namespace

QStringList SubcommandNames() {
  QStringList names;
  for (const TCommand& command : kCommands) names << QString::fromLatin1(command.Name);
  return names;
}

bool IsSubcommand(const QString& word) { return SubcommandNames().contains(word); }

bool NeedsFonts(const QString& word) { return word == "render" || word == "export" || word == "print"; }

int UsageError(const QString& Command, const QString& Mistake) {
  const QString where = Command.isEmpty() ? QStringLiteral("visor-fp3") : QStringLiteral("visor-fp3 ") + Command;
  const QString help =
      IsSubcommand(Command) ? QStringLiteral("visor-fp3 help ") + Command : QStringLiteral("visor-fp3 --help");
  std::fprintf(stderr, "%s: %s\nTry '%s' for more information.\n", qPrintable(where), qPrintable(Mistake),
               qPrintable(help));
  return ExitUsage;
}

int RunSubcommand(const QStringList& args) {
  const QString name = args.value(0);
  for (const TCommand& command : kCommands) {
    if (name != QLatin1String(command.Name)) continue;
    try {
      if (name != "export" && args.mid(1).contains("--help")) return HelpCommand({name});
      return command.Run(args.mid(1));
    } catch (const EUsage& e) {
      return UsageError(name, e.Message());
    } catch (...) {
      // Failures before any file was named (a folder that cannot be made,
      // a library that cannot be loaded).
      return FileFailureStatus(name);
    }
  }
  return UsageError(QString(), (name.startsWith('-') ? QStringLiteral("unknown option '%1'")
                                                     : QStringLiteral("unknown subcommand '%1'"))
                                   .arg(name));
}

}  // namespace cli
