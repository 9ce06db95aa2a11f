#include "cli/command_line.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <QMap>
#include <cstdio>
#include <new>
#include <optional>

#include "cli/json_writer.h"
#include "cli/report_json.h"
#include "cli/signed_commands.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "export/formats/formats.h"
#include "export/core/export_filter.h"
#include "export/core/export_menu.h"
#include "export/formats/image/image_export.h"
#include "export/formats/mail/mail_export.h"
#include "export/core/page_range.h"
#include "export/core/preview_pages_export.h"
#include "platform/exception.h"
#include "platform/file_associations.h"
#include "platform/painter_canvas.h"
#include "platform/printer.h"
#include "platform/string_list.h"
#include "print/print_job.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/value_text.h"

namespace cli {

namespace {

// A usage error: the message, then the usage text, exit status 2.
class EUsage : public Exception {
 public:
  using Exception::Exception;
};

// The words of a subcommand: positional arguments and "--name value"
// options. Every option takes exactly one value; --set may repeat.
struct Arguments {
  QStringList Positional;
  QMultiMap<QString, QString> Options;

  QString Option(const QString& Name) const { return Options.value(Name); }
  bool Has(const QString& Name) const { return Options.contains(Name); }
};

Arguments Parse(const QStringList& Words, const QStringList& Known) {
  Arguments args;
  for (qsizetype i = 0; i < Words.size(); ++i) {
    const QString& word = Words[i];
    if (!word.startsWith('-') || word == "-") {
      args.Positional << word;
      continue;
    }
    if (!Known.contains(word)) throw EUsage(QStringLiteral("unknown option '%1'").arg(word));
    if (i + 1 == Words.size()) throw EUsage(QStringLiteral("option '%1' needs a value").arg(word));
    args.Options.insert(word, Words[++i]);
  }
  return args;
}

QString TheFile(const Arguments& Args, qsizetype Position) {
  if (Args.Positional.size() != Position + 1)
    throw EUsage(Args.Positional.size() <= Position ? QStringLiteral("a FILE is needed")
                                                    : QStringLiteral("too many arguments"));
  return Args.Positional[Position];
}

QString TheOutput(const Arguments& Args) {
  if (!Args.Has("-o")) throw EUsage(QStringLiteral("-o OUT is needed"));
  return Args.Option("-o");
}

// The 1-based page number of --page.
int ThePage(const Arguments& Args) {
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

void Load(TfrxReport& Report, const QString& File) { Report.PreviewPages().LoadFromFile(File, true); }

int Info(const QStringList& Words) {
  const Arguments args = Parse(Words, {});
  TfrxReport report;
  Load(report, TheFile(args, 0));
  TJsonWriter json(stdout);
  WriteReportSummaryJson(json, report);
  json.Finish();
  return ExitOk;
}

int Dump(const QStringList& Words) {
  const Arguments args = Parse(Words, {"--page"});
  const QString file = TheFile(args, 0);
  const int page = ThePage(args);
  TfrxReport report;
  Load(report, file);
  TfrxPreviewPages& pages = report.PreviewPages();
  CheckPage(page, pages.Count());
  TJsonWriter json(stdout);
  WritePageJson(json, *pages.GetPage(page - 1));
  json.Finish();
  return ExitOk;
}

// The image of a page at a scale (1 = 96 dpi), or with its longer side a
// number of pixels (a thumbnail): white paper of the page's size with the
// page drawn on it.
int Render(const QStringList& Words) {
  const Arguments args = Parse(Words, {"--page", "--scale", "--size", "-o"});
  const QString file = TheFile(args, 0);
  const int page = ThePage(args);
  const QString out = TheOutput(args);
  if (args.Has("--scale") && args.Has("--size")) throw EUsage(QStringLiteral("--scale and --size exclude each other"));
  double scale = 1;
  bool ok = true;
  if (args.Has("--scale")) scale = args.Option("--scale").toDouble(&ok);
  if (!ok || !(scale > 0)) throw EUsage(QStringLiteral("--scale needs a number above 0"));
  int size = 0;
  if (args.Has("--size")) {
    size = args.Option("--size").toInt(&ok);
    if (!ok || size < 1) throw EUsage(QStringLiteral("--size needs a whole number of pixels above 0"));
  }
  TfrxReport report;
  Load(report, file);
  TfrxPreviewPages& pages = report.PreviewPages();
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
  return ExitOk;
}

int Resave(const QStringList& Words) {
  const Arguments args = Parse(Words, {"-o"});
  const QString file = TheFile(args, 0);
  const QString out = TheOutput(args);
  TfrxReport report;
  Load(report, file);
  report.PreviewPages().SaveToFile(out);
  return ExitOk;
}

// The value of a published property from its command-line text; usage
// errors name what the property accepts.
TPropValue PropertyValue(const TPropInfo& Prop, const QString& Text) {
  const auto Fail = [&](const QString& Expected) {
    return EUsage(QStringLiteral("--set %1 needs %2, not '%3'").arg(Prop.Name, Expected, Text));
  };
  bool ok = false;
  switch (Prop.Kind) {
    case TTypeKind::tkInteger: {
      const qint64 value = Text.toLongLong(&ok);
      if (!ok) throw Fail(QStringLiteral("an integer"));
      return value;
    }
    case TTypeKind::tkChar:
      if (Text.size() != 1) throw Fail(QStringLiteral("one character"));
      return qint64(Text[0].unicode());
    case TTypeKind::tkEnumeration: {
      // By name or by ordinal, as stored files give them (a Boolean as 0 or 1).
      int ordinal = Prop.Enum->Find(Text);
      if (ordinal < 0) {
        const int number = Text.toInt(&ok);
        if (ok && number >= 0 && number < Prop.Enum->Names.size()) ordinal = number;
      }
      if (ordinal < 0) throw Fail(QStringLiteral("one of ") + Prop.Enum->Names.join(QStringLiteral(", ")));
      return qint64(ordinal);
    }
    case TTypeKind::tkSet: {
      // Member names separated by commas, optionally in brackets: [ePrint,eCopy].
      QString members = Text.trimmed();
      if (members.startsWith('[') && members.endsWith(']')) members = members.mid(1, members.size() - 2);
      qint64 bits = 0;
      for (const QString& member : members.split(',', Qt::SkipEmptyParts)) {
        const int ordinal = Prop.Enum->Find(member.trimmed());
        if (ordinal < 0) throw Fail(QStringLiteral("members of ") + Prop.Enum->Names.join(QStringLiteral(", ")));
        bits |= qint64(1) << ordinal;
      }
      return bits;
    }
    case TTypeKind::tkFloat: {
      double value = 0;
      if (!TryStrToFloat(Text, value)) throw Fail(QStringLiteral("a number"));
      return value;
    }
    case TTypeKind::tkString:
      return Text;
    default:
      throw EUsage(QStringLiteral("--set cannot set %1").arg(Prop.Name));
  }
}

// Applies "--set NAME=VALUE" to a published property of the filter; a dotted
// name reaches a property of an owned settings object.
void SetPublished(TPersistent& Object, const QString& Assignment) {
  const qsizetype equals = Assignment.indexOf('=');
  if (equals <= 0) throw EUsage(QStringLiteral("--set needs NAME=VALUE, not '%1'").arg(Assignment));
  const QString name = Assignment.left(equals).trimmed();
  TPersistent* target = &Object;
  const QStringList parts = name.split('.');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const TPropInfo* prop = target->ClassInfo().FindProp(parts[i]);
    if (!prop) throw EUsage(QStringLiteral("%1 has no property %2").arg(Object.ClassName(), name));
    TPersistent* owned = prop->Kind == TTypeKind::tkClass && !prop->IsReference
                             ? std::get<TPersistent*>(prop->Get(*target))
                             : nullptr;
    if (i + 1 < parts.size()) {
      if (!owned) throw EUsage(QStringLiteral("%1 has no property %2").arg(Object.ClassName(), name));
      target = owned;
    } else if (auto* lines = dynamic_cast<TStringList*>(owned)) {
      // A list of lines in one argument: the two characters \n separate them.
      lines->Lines = Assignment.mid(equals + 1).split(QStringLiteral("\\n"));
    } else {
      if (!prop->Set) throw EUsage(QStringLiteral("--set cannot set %1").arg(name));
      prop->Set(*target, PropertyValue(*prop, Assignment.mid(equals + 1)));
    }
  }
}

// A filter of the format with that short name, with the settings the
// window's filter of the format starts from, kept in Made.
TfrxCustomExportFilter& FilterNamed(const QString& Format, std::unique_ptr<TfrxCustomExportFilter>& Made) {
  const TfrxExportFormat* format = frxFindExportFormat(Format);
  if (!format) throw EUsage(QStringLiteral("Unknown export format: %1").arg(Format));
  Made = format->Make();
  if (format->ForFile) format->ForFile(*Made);
  return *Made;
}

// export mail FILE [--attach FORMAT] --set Address=... --set SmtpHost=...:
// sends the report (through the filter FORMAT, or the prepared report
// itself) without dialogs; a failure is the server's or the client's text.
int MailCommand(const Arguments& Args, TfrxMailExport& Mail, const QString& File) {
  if (Args.Has("-o")) throw EUsage(QStringLiteral("export mail writes no file: -o is not taken"));
  std::unique_ptr<TfrxCustomExportFilter> made;
  if (Args.Has("--attach")) {
    const QString format = Args.Option("--attach");
    if (format.compare(QStringLiteral("mail"), Qt::CaseInsensitive) == 0)
      throw EUsage(QStringLiteral("--attach cannot be mail"));
    Mail.ExportFilter = &FilterNamed(format, made);
    Mail.ExportFilter->PageNumbers = Args.Option("--pages");
  }
  Mail.ShowDialog = false;
  Mail.ShowExportDialog = false;
  Mail.ShowProgress = false;
  Mail.UseIniFile = false;
  TfrxReport report;
  Load(report, File);
  SetReportFileName(report, File);
  report.EngineOptions.NewSilentMode = simReThrow;
  Export(report, &Mail);
  return ExitOk;
}

int ExportCommand(const QStringList& Words) {
  const Arguments args = Parse(Words, {"-o", "--pages", "--set", "--attach"});
  if (args.Positional.isEmpty()) throw EUsage(QStringLiteral("a FORMAT is needed"));
  const QString format = args.Positional[0];
  const QString file = TheFile(args, 1);

  std::unique_ptr<TfrxCustomExportFilter> made;
  TfrxCustomExportFilter* filter = &FilterNamed(format, made);
  // The map gives repeated options last first; later settings win.
  QStringList assignments = args.Options.values("--set");
  std::reverse(assignments.begin(), assignments.end());
  for (const QString& assignment : assignments) SetPublished(*filter, assignment);
  if (auto* mail = dynamic_cast<TfrxMailExport*>(filter)) return MailCommand(args, *mail, file);
  if (args.Has("--attach")) throw EUsage(QStringLiteral("--attach is taken by export mail only"));
  const QString out = TheOutput(args);
  filter->FileName = out;
  filter->ShowDialog = false;
  filter->ShowProgress = false;
  filter->PageNumbers = args.Option("--pages");

  TfrxReport report;
  Load(report, file);
  SetReportFileName(report, file);
  try {
    ExpandPageRange(filter->PageNumbers, report.PreviewPages().Count());
  } catch (const EConvertError& e) {
    throw EUsage(QStringLiteral("--pages: %1").arg(e.Message()));
  }
  // A failure is an exception that reaches the caller, with the system's text.
  report.EngineOptions.NewSilentMode = simReThrow;
  if (!Export(report, filter)) throw Exception(QStringLiteral("Export to %1 failed").arg(format));
  return ExitOk;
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
    SetPublished(Options, Assignment);
  }
}

// print FILE [--printer NAME] [--pages RANGE] [--set NAME=VALUE ...]: on the
// named printer (else the print system's default), without dialogs.
int PrintCommand(const QStringList& Words) {
  const Arguments args = Parse(Words, {"--printer", "--pages", "--set"});
  const QString file = TheFile(args, 0);
  TfrxReport report;
  Load(report, file);
  SetReportFileName(report, file);
  TfrxPrintOptions& options = report.PrintOptions;
  options.Printer = args.Has("--printer") ? args.Option("--printer") : QString();
  QStringList assignments = args.Options.values("--set");
  std::reverse(assignments.begin(), assignments.end());
  // A dot-matrix report prints through the dot-matrix filter, which the
  // window owns; the command line makes its own from the same format entry
  // and lists it while it prints. --set reaches its settings (EscModel,
  // PageBreaks, ...) as well.
  std::unique_ptr<TfrxCustomExportFilter> dotMatrix;
  if (report.DotMatrixReport && !frxDotMatrixExport()) {
    dotMatrix = frxDotMatrixExportFormat().Make();
    ExportFilterRegistry().Register(dotMatrix.get());
  }
  for (const QString& assignment : assignments) {
    const QString name = assignment.section('=', 0, 0).trimmed();
    if (dotMatrix && dotMatrix->ClassInfo().FindProp(name))
      SetPublished(*dotMatrix, assignment);
    else
      SetPrintOption(options, assignment);
  }
  options.ShowDialog = false;
  options.PageNumbers = args.Option("--pages");
  try {
    ExpandPageRange(options.PageNumbers, report.PreviewPages().Count());
  } catch (const EConvertError& e) {
    throw EUsage(QStringLiteral("--pages: %1").arg(e.Message()));
  }

  TfrxPrinters& printers = frxPrinters();
  // An unknown name keeps the current printer, the system's default.
  if (args.Has("--printer") && printers.HasPhysicalPrinters() && printers.IndexOf(options.Printer) < 0)
    std::fprintf(stderr, "visor-fp3 print: no printer '%s'; printing on '%s'\n", qPrintable(options.Printer),
                 qPrintable(printers.Printer()->Name()));
  int sheets = 0;
  Print(report.PreviewPages(), nullptr, &sheets);
  if (sheets == 0) throw Exception(QStringLiteral("Nothing was printed: the page range selects no page"));
  return ExitOk;
}

// associate [--remove]: writes (or deletes) the two file associations, as
// the main window's buttons do.
int AssociateCommand(const QStringList& Words) {
  if (Words.size() > 1 || (Words.size() == 1 && Words[0] != "--remove"))
    throw EUsage(QStringLiteral("associate takes only --remove"));
  if (Words.isEmpty())
    AssociatePreparedReports(QCoreApplication::applicationFilePath());
  else
    RemovePreparedReportAssociations();
  return ExitOk;
}

using Command = int (*)(const QStringList&);

std::optional<Command> Built(const QString& Name) {
  if (Name == "info") return Info;
  if (Name == "dump") return Dump;
  if (Name == "resave") return Resave;
  if (Name == "render") return Render;
  if (Name == "export") return ExportCommand;
  if (Name == "print") return PrintCommand;
  if (Name == "verify") return VerifyCommand;
  if (Name == "sign") return SignCommand;
  if (Name == "associate") return AssociateCommand;
  return std::nullopt;
}

}  // namespace

const QStringList& SubcommandNames() {
  static const QStringList names = {"info", "dump", "render", "export", "print", "resave", "verify", "sign",
                                     "associate"};
  return names;
}

namespace {

// The short names of the formats the command line exports to, "mail" aside.
QString FormatNames() {
  QStringList names;
  for (const TfrxExportFormat& format : frxExportFormats())
    if (format.ShortName != QStringLiteral("mail")) names << format.ShortName;
  return names.join(' ');
}

}  // namespace

QString UsageText() {
  return QStringLiteral(
      "usage:\n"
      "  visor-fp3 [FILE]                         main window; FILE opens as from the shell\n"
      "  visor-fp3 info FILE                      JSON summary of a prepared report\n"
      "  visor-fp3 dump FILE --page N             JSON of built page N (1-based)\n"
      "  visor-fp3 render FILE --page N [--scale S | --size PIXELS] -o OUT.png\n"
      "  visor-fp3 export FORMAT FILE -o OUT [--pages RANGE] [--set NAME=VALUE ...]\n"
      "                                           FORMAT: ") +
         FormatNames() +
         QStringLiteral(
             "\n"
      "  visor-fp3 export mail FILE [--attach FORMAT] --set Address=TO --set SmtpHost=HOST [--set NAME=VALUE ...]\n"
      "                                           sends the report by e-mail (list settings: lines split by \\n)\n"
      "  visor-fp3 print FILE [--printer NAME] [--pages RANGE] [--set NAME=VALUE ...]\n"
      "  visor-fp3 resave FILE -o OUT             load and save again as .fp3\n"
      "  visor-fp3 verify FILE.fp3f64 -o OUT.fp3 [--ca CAFILE]\n"
      "                                           check a signed report and write the report inside\n"
      "  visor-fp3 sign FILE.fp3 --cert CERT.pem --key KEY.pem -o OUT.fp3f64\n"
      "  visor-fp3 associate [--remove]           open .fp3 and .fp3f64 files with this program (or stop)\n"
      "  visor-fp3 --help                         this text\n");
}

bool IsSubcommand(const QString& word) { return SubcommandNames().contains(word); }

bool NeedsFonts(const QString& word) { return word == "render" || word == "export" || word == "print"; }

int RunSubcommand(const QStringList& args) {
  const QString name = args.value(0);
  if (!IsSubcommand(name)) {
    std::fprintf(stderr, "visor-fp3: unknown subcommand '%s'\n%s", qPrintable(name), qPrintable(UsageText()));
    return ExitUsage;
  }
  const std::optional<Command> command = Built(name);
  if (!command) {
    std::fprintf(stderr, "visor-fp3: '%s' is not available in this build yet\n", qPrintable(name));
    return ExitFailure;
  }
  try {
    return (*command)(args.mid(1));
  } catch (const EUsage& e) {
    std::fprintf(stderr, "visor-fp3 %s: %s\n%s", qPrintable(name), e.what(), qPrintable(UsageText()));
    return ExitUsage;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return ExitFailure;
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\n", stderr);
    return ExitFailure;
  } catch (const std::exception& e) {
    // Failures of the machine or the library (a length past what a string
    // holds, a system call that fails): their own text, and status 1.
    std::fprintf(stderr, "visor-fp3 %s: %s\n", qPrintable(name), e.what());
    return ExitFailure;
  }
}

}  // namespace cli
