/*
 * Runs the export subcommand: it reads FORMAT and the FILEs from the words, collects what every
 * file shares in a TExportJob, and hands each file to a TBatch that either converts it in this
 * process or splits the files among worker copies of the program. For each file a fresh filter is
 * made by MakeFilter, the report is loaded through TReportInput, the page range is checked against
 * that report's page count, and the export runs with failures thrown back to the batch. The mail
 * format takes its own path that writes no file and takes the server password from a private file
 * or the environment. Usage checks run before any file is read.
 */
#include "cli/export_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/published_settings.h"
#include "cli/report_input.h"
#include "cli/usage_error.h"
#include "export/core/export_filter.h"
#include "export/core/page_range.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/formats.h"
#include "export/formats/mail/mail_export.h"
#include "storage/preview_pages.h"

namespace cli {

namespace {

// What every file of one export command shares.
struct TExportJob {
  // Set by FormatNamed before anything else reads the job, so it is not null once the job is in
  // use.
  const TfrxExportFormat* Format = nullptr;
  // The --set values in the order given; MakeFilter applies them in that order.
  QStringList Assignments;
  // The raw --pages text; its syntax is checked once for the command, and its page selection again
  // for each file.
  QString Pages;
  // The --ca value, passed to TReportInput for every file.
  QString CAFile;
};

// An unknown format name is a usage error, not a failure of one file.
const TfrxExportFormat& FormatNamed(const QString& Name) {
  const TfrxExportFormat* format = frxFindExportFormat(Name);
  if (!format) throw EUsage(QStringLiteral("unknown export format '%1'").arg(Name));
  return *format;
}

// A filter of the format with the settings the window's filter of the
// format starts from, and the job's --set on top, later ones winning.
std::unique_ptr<TfrxCustomExportFilter> MakeFilter(const TfrxExportFormat& Format, const QStringList& Assignments) {
  // Every call builds a new filter, so settings that one file's export changes do not carry over
  // to the next file.
  std::unique_ptr<TfrxCustomExportFilter> filter = Format.Make();
  // ForFile is optional; a format without it keeps the settings Make gave it.
  if (Format.ForFile) Format.ForFile(*filter);
  // SetPublished throws EUsage for an unknown name or a bad value, naming the format's short name
  // in the message.
  for (const QString& assignment : Assignments) SetPublished(*filter, assignment, Format.ShortName);
  // A batch run must not stop at a dialog or draw progress.
  filter->ShowDialog = false;
  filter->ShowProgress = false;
  return filter;
}

void RunExport(TfrxReport& Report, TfrxCustomExportFilter& Filter) {
  // A failure is an exception that reaches the caller, with the system's text.
  Report.EngineOptions.NewSilentMode = simReThrow;
  // Export can also fail by returning false without throwing; that case becomes an error naming
  // the filter.
  if (!Export(Report, &Filter)) throw Exception(QStringLiteral("the export to %1 failed").arg(Filter.ShortName()));
}

// The file the export wrote into an empty folder, copied to stdout.
void CopyToStdout(const QDir& Folder, const QString& Format) {
  // The folder is fresh, so every file in it came from this export; a format that wrote several
  // files is refused after the export has run, e.g. "wrote 3 files".
  const QStringList written = Folder.entryList(QDir::Files);
  if (written.size() != 1)
    throw Exception(QStringLiteral("the %1 export wrote %2 files; '-o -' takes a format that writes one")
                        .arg(Format)
                        .arg(written.size()));
  QFile file(Folder.filePath(written.front()));
  if (!file.open(QIODevice::ReadOnly)) throw EStreamError(file.errorString());
  // Copies in 64 KiB chunks, so a large export is never held in memory whole.
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(1 << 16);
    // A short write, as on a closed pipe, is an error of this file.
    if (std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout) != size_t(chunk.size()))
      throw EStreamError(QStringLiteral("Cannot write to standard output"));
  }
  if (std::fflush(stdout) != 0) throw EStreamError(QStringLiteral("Cannot write to standard output"));
}

// Returns the path written, or an empty string when the output went to standard output.
QString ExportFile(const TExportJob& Job, const QString& File, const QString& Out) {
  const std::unique_ptr<TfrxCustomExportFilter> filter = MakeFilter(*Job.Format, Job.Assignments);
  TReportInput input(File, Job.CAFile);
  TfrxReport& report = input.Report();
  // Checked per file, since each report has its own page count.
  CheckPagesSelected(Job.Pages, report.PreviewPages().Count());
  filter->PageNumbers = Job.Pages;
  // "-" as OUT means standard output; any other text is the output path itself.
  if (Out != "-") {
    filter->FileName = Out;
    RunExport(report, *filter);
    return Out;
  }
  // The QTemporaryDir removes itself and its contents when it goes out of scope, which happens
  // after CopyToStdout has finished.
  QTemporaryDir folder;
  if (!folder.isValid())
    throw EStreamError(QStringLiteral("Cannot make a temporary folder: %1").arg(folder.errorString()));
  // completeBaseName drops only the last suffix of the input's name; the format's Extension is
  // appended as it is.
  filter->FileName = folder.filePath(QFileInfo(File).completeBaseName() + Job.Format->Extension);
  RunExport(report, *filter);
  CopyToStdout(QDir(folder.path()), Job.Format->ShortName);
  return QString();
}

// The mail server's password: from a file only its owner may read, else
// from the environment; never from the command line, which every local
// user sees in the process list.
QString MailPassword(const TArguments& Args) {
  // Without --password-file, an unset variable gives an empty password.
  if (!Args.Has("--password-file")) return qEnvironmentVariable("VISOR_SMTP_PASSWORD");
  const QString name = Args.Option("--password-file");
  struct stat status {};
  if (stat(QFile::encodeName(name).constData(), &status) != 0)
    throw EStreamError(QStringLiteral("Cannot read the password file \"%1\"").arg(name));
  // The file's mode is checked before it is opened: any read bit for group or others refuses it.
  if (status.st_mode & (S_IRGRP | S_IROTH))
    throw Exception(QStringLiteral("the password file \"%1\" can be read by other users; make it private with "
                                   "'chmod 600'")
                        .arg(name));
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw EStreamError(QStringLiteral("Cannot read the password file \"%1\": %2").arg(name, file.errorString()));
  // Only the first line is used, with its line end removed, so a file ending in a newline still
  // gives the bare password.
  return QString::fromUtf8(file.readLine()).remove('\n').remove('\r');
}

// export mail FILE [--attach FORMAT] --set Address=... --set SmtpHost=...:
// sends the report (through the filter FORMAT, or the prepared report
// itself) without dialogs; a failure is the server's or the client's text.
QString MailFile(const TArguments& Args, const TExportJob& Job, const QString& File) {
  // The cast to a reference throws if the filter is not a mail filter; ExportCommand calls this
  // only when the format's filter is one.
  const std::unique_ptr<TfrxCustomExportFilter> made = MakeFilter(*Job.Format, Job.Assignments);
  auto& mail = dynamic_cast<TfrxMailExport&>(*made);
  std::unique_ptr<TfrxCustomExportFilter> attached;
  if (Args.Has("--attach")) {
    // The attached filter gets none of the --set values, which all go to the mail filter; it stays
    // owned here and lives until the export ends, since mail only holds its raw pointer.
    attached = MakeFilter(FormatNamed(Args.Option("--attach")), {});
    attached->PageNumbers = Job.Pages;
    mail.ExportFilter = attached.get();
  }
  mail.ShowExportDialog = false;
  mail.UseIniFile = false;
  // The password is read again for every file.
  mail.Password = MailPassword(Args);
  TReportInput input(File, Job.CAFile);
  CheckPagesSelected(Job.Pages, input.Report().PreviewPages().Count());
  RunExport(input.Report(), mail);
  return QString();
}

// All of these are usage errors, raised before any file is read.
void CheckMailWords(const TArguments& Args, const TExportJob& Job) {
  if (Args.Has("-o") || Args.Has("-d"))
    throw EUsage(QStringLiteral("export mail writes no file: -o and -d are not taken"));
  if (Args.Option("--attach").compare(QStringLiteral("mail"), Qt::CaseInsensitive) == 0)
    throw EUsage(QStringLiteral("--attach cannot be mail"));
  for (const QString& assignment : Job.Assignments)
    if (assignment.section('=', 0, 0).trimmed().compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
      throw EUsage(
          QStringLiteral("--set Password would show the password to every user of this machine; "
                         "use --password-file FILE or VISOR_SMTP_PASSWORD"));
}

// Where each file goes: OUT for one file, DIR/NAME.EXT for -d. Two files
// that would write the same name are refused before anything is written.
QHash<QString, QString> Outputs(const TArguments& Args, const QStringList& Files, const TfrxExportFormat& Format) {
  QHash<QString, QString> outputs;
  // Exactly one of -o and -d must be given: both or neither is a usage error.
  if (Args.Has("-o") == Args.Has("-d")) throw EUsage(QStringLiteral("give either -o OUT or -d DIR"));
  if (Args.Has("-o")) {
    if (Files.size() > 1) throw EUsage(QStringLiteral("-o takes one FILE; use -d DIR for several"));
    outputs.insert(Files.front(), Args.Option("-o"));
    return outputs;
  }
  const QDir folder(Args.Option("-d"));
  QHash<QString, QString> writers;  // output -> the file that writes it
  for (const QString& file : Files) {
    // E.g. a/x.fp3 and b/x.fp3 both map to DIR/x plus the extension; the second is refused, and so
    // is the same FILE given twice.
    const QString out = folder.filePath(QFileInfo(file).completeBaseName() + Format.Extension);
    // value() returns an empty string for an output not yet claimed.
    const QString earlier = writers.value(out);
    if (!earlier.isEmpty())
      throw EUsage(QStringLiteral("%1 and %2 would both be written to %3").arg(earlier, file, out));
    writers.insert(out, file);
    outputs.insert(file, out);
  }
  return outputs;
}

int Jobs(const TArguments& Args) {
  // The default is the core count, kept at 1 or more.
  if (!Args.Has("-j")) return std::max(1, QThread::idealThreadCount());
  bool ok = false;
  const int jobs = Args.Option("-j").toInt(&ok);
  // "0", "-2" and "abc" are all refused.
  if (!ok || jobs < 1) throw EUsage(QStringLiteral("-j needs a number of 1 or more, not '%1'").arg(Args.Option("-j")));
  return jobs;
}

// The words that make a copy of the program export Files as this command
// would, reporting each file as a JSON line.
QStringList WorkerWords(const TArguments& Args, const QString& Format, const QStringList& Files) {
  // Each worker converts its share one file at a time and reports in JSON lines; the parent's -j,
  // --json and --verbose are not passed on.
  QStringList words = {"export", Format, "-j", "1", "--json"};
  // Every other option the user gave is passed to the worker with its value.
  for (const auto& [name, value] : Args.Given) {
    if (name == "-j" || name == "--json" || name == "--verbose") continue;
    words << name << value;
  }
  // "--" makes every file name positional, even one that starts with '-'.
  return words << "--" << Files;
}

}  // namespace

void CheckPageRangeSyntax(const QString& Range) {
  try {
    // Only the parse matters here; the result is thrown away, and an EConvertError becomes a usage
    // error prefixed "--pages:".
    ExpandPageRange(Range, 1);
  } catch (const EConvertError& e) {
    throw EUsage(QStringLiteral("--pages: %1").arg(e.Message()));
  }
}

void CheckPagesSelected(const QString& Range, int PageCount) {
  // A range that selects no page is a failure of that file, not a usage error.
  if (CountSelectedPages(Range, PageCount) == 0)
    throw Exception(QStringLiteral("the page range '%1' selects no page; the report has %2").arg(Range).arg(PageCount));
}

int ExportCommand(const QStringList& Words) {
  const TArguments args(Words, {"-o", "-d", "-j", "--pages", "--set", "--attach", "--ca", "--password-file"},
                        {"--verbose", "--json", "--help"});
  // With no FORMAT, only --help is accepted, printing the export subcommand's help.
  if (args.Positional.isEmpty()) {
    if (!args.Has("--help")) throw EUsage(QStringLiteral("a FORMAT is needed"));
    std::fputs(qPrintable(CommandHelpText(*FindCommandHelp("export"))), stdout);
    return ExitOk;
  }
  TExportJob job;
  job.Format = &FormatNamed(args.Positional.front());
  // "export FORMAT --help" prints the format's settings and ignores any FILE given.
  if (args.Has("--help")) {
    std::fputs(qPrintable(FormatHelpText(*job.Format)), stdout);
    return ExitOk;
  }
  const QStringList files = args.Positional.mid(1);
  if (files.isEmpty()) throw EUsage(QStringLiteral("a FILE is needed"));
  job.Assignments = args.Values("--set");
  job.Pages = args.Option("--pages");
  job.CAFile = args.Option("--ca");
  CheckPageRangeSyntax(job.Pages);
  // Settings are checked once, before any file is read.
  const bool mail = dynamic_cast<TfrxMailExport*>(MakeFilter(*job.Format, job.Assignments).get()) != nullptr;
  TBatch batch(args.Has("--verbose"), args.Has("--json"));
  if (mail) {
    CheckMailWords(args, job);
    // Mail files always run one at a time in this process; -j and the output options are not used.
    for (const QString& file : files) batch.Run(file, [&] { return MailFile(args, job, file); });
    return batch.Finish();
  }
  if (args.Has("--attach")) throw EUsage(QStringLiteral("--attach is taken by export mail only"));
  if (args.Has("--password-file")) throw EUsage(QStringLiteral("--password-file is taken by export mail only"));
  // The output names are worked out, and their collisions refused, before the folder is made or
  // any file is read.
  const QHash<QString, QString> outputs = Outputs(args, files, *job.Format);
  const int jobs = Jobs(args);
  // The folder is made only after every usage check; failing to make it ends the command with
  // status 1.
  if (args.Has("-d") && !QDir().mkpath(args.Option("-d"))) {
    PrintFileError(args.Option("-d"), QStringLiteral("Cannot make the folder"));
    return ExitFailure;
  }
  // Workers are used only when more than one job and more than one file are both asked for.
  if (jobs > 1 && files.size() > 1) {
    batch.RunInWorkers(files, jobs,
                       [&](const QStringList& share) { return WorkerWords(args, job.Format->ShortName, share); });
  } else {
    for (const QString& file : files) batch.Run(file, [&] { return ExportFile(job, file, outputs.value(file)); });
  }
  return batch.Finish();
}

}  // namespace cli
