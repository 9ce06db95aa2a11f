/*
 * Manages the output of an export filter: it resolves the file name, then either writes to a
 * caller's Stream or to a QSaveFile that replaces the target only on commit. The expected order is
 * OpenOutput, then WriteOutput through WriteDocument's Write, which closes the output by
 * committing or, after a failure, discarding. Errors go through ReportError and ReportMessage
 * according to the report's silent mode. Filters are also kept in a process-wide registry, and the
 * report's file name is attached to the report for ProposedFileName and slave exports.
 */
#include "export/core/export_filter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <map>

#include "export/core/export_ui.h"
#include "platform/exception.h"
#include "platform/property_builder.h"
#include "storage/report.h"

namespace {

// A unique name in the temporary folder with the "fr" prefix.
QString UniqueTemporaryName() {
  // The XXXXXX is replaced with unique characters. The file itself is removed when File is
  // destroyed at return, so only its name is kept.
  QTemporaryFile File(QDir::tempPath() + QStringLiteral("/frXXXXXX"));
  if (!File.open()) throw EStreamError(QStringLiteral("Cannot create a temporary file: %1").arg(File.errorString()));
  return File.fileName();
}

// The value ReportFileName and SetReportFileName attach to a report.
struct TfrxReportFileName {
  QString Value;
};

}  // namespace

// Backslashes count as separators too: "C:\r\a.fp3" gives "a.fp3", and a name without any
// separator comes back whole, since lastIndexOf returns -1.
QString NamePart(QString Path) {
  Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A dot counts only after the last separator: "dir.v/report" with ".pdf" gives "dir.v/report.pdf",
// and "a.fp3" gives "a.pdf". Ext includes its dot.
QString ChangeFileExt(const QString& Path, const QString& Ext) {
  const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
  const qsizetype Slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
  return (Dot > Slash ? Path.left(Dot) : Path) + Ext;
}

TfrxCustomExportFilter::TfrxCustomExportFilter() = default;

// A filter that is still listed when it goes leaves the list with it.
TfrxCustomExportFilter::~TfrxCustomExportFilter() { ExportFilterRegistry().Unregister(this); }

const TClassInfo& TfrxCustomExportFilter::StaticClassInfo() {
  using P = TProperty<TfrxCustomExportFilter>;
  static const TClassInfo info{
      "TfrxCustomExportFilter",
      nullptr,
      nullptr,
      {
          P::Field("DefaultPath", &TfrxCustomExportFilter::DefaultPath),
          P::Field("ExportNotPrintable", &TfrxCustomExportFilter::ExportNotPrintable).Default(0),
          P::Field("FileName", &TfrxCustomExportFilter::FileName),
          P::Field("OverwritePrompt", &TfrxCustomExportFilter::OverwritePrompt).Default(0),
          P::Field("ShowDialog", &TfrxCustomExportFilter::ShowDialog).Default(1),
          P::Field("ShowProgress", &TfrxCustomExportFilter::ShowProgress).Default(1),
          P::Field("UseFileCache", &TfrxCustomExportFilter::UseFileCache).Default(1),
      }};
  return info;
}

// A given name or a slave export returns FileName as is. Otherwise "/x/sales.fp3" with DefaultExt
// ".pdf" proposes "sales.pdf", and with no report or no report name the proposal is empty.
QString TfrxCustomExportFilter::ProposedFileName() const {
  if (!FileName.isEmpty() || SlaveExport) return FileName;
  const QString ReportFile = Report ? ReportFileName(*Report) : QString();
  if (ReportFile.isEmpty()) return {};
  return ChangeFileExt(NamePart(ReportFile), DefaultExt);
}

void TfrxCustomExportFilter::SetPageChoice(TfrxPageChoice Choice, const QString& RangeText) {
  PageNumbers.clear();
  // Every choice resets both fields, so pcAll leaves CurPage false and PageNumbers empty.
  CurPage = Choice == TfrxPageChoice::pcCurrent;
  if (Choice == TfrxPageChoice::pcRange) PageNumbers = RangeText;
}

// No dialog is shown when writing to a Stream. Otherwise the result is that of the registered
// dialog (2 on cancel), or 1 when none is registered.
int TfrxCustomExportFilter::ShowFileDialog() {
  if (Stream) return 1;
  const TfrxExportDialog* Dialog = frxFindExportDialog(*this);
  return Dialog ? (*Dialog)(*this) : 1;
}

bool TfrxCustomExportFilter::ResolveFileName() {
  // A slave export always writes to the temporary folder, under the report's name or, if it has
  // none, a unique name, with DefaultExt replacing the extension.
  if (SlaveExport) {
    const QString ReportFile = Report ? ReportFileName(*Report) : QString();
    const QString Name =
        ReportFile.isEmpty() ? UniqueTemporaryName() : QDir::tempPath() + QLatin1Char('/') + NamePart(ReportFile);
    FileName = ChangeFileExt(Name, DefaultExt);
  }
  if (Stream) return true;
  if (FileName.isEmpty()) return false;
  // Only a name without a '/' is joined to DefaultPath, so "out.pdf" with DefaultPath "/tmp/x"
  // becomes "/tmp/x/out.pdf".
  if (!FileName.contains(QLatin1Char('/')) && !DefaultPath.isEmpty())
    FileName = DefaultPath + QLatin1Char('/') + FileName;
  return true;
}

bool TfrxCustomExportFilter::OpenOutput() {
  if (!ResolveFileName()) return false;
  if (Stream) return true;
  // QSaveFile writes to a temporary file beside the target, which is replaced only when
  // CloseOutput commits.
  FFile = std::make_unique<QSaveFile>(FileName);
  if (!FFile->open(QIODevice::WriteOnly)) {
    const QString Reason = FFile->errorString();
    // Reset before throwing, so that Output() then throws and CloseOutput returns at once.
    FFile.reset();
    throw EStreamError(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, Reason));
  }
  return true;
}

QIODevice& TfrxCustomExportFilter::Output() const {
  if (Stream) return *Stream;
  if (!FFile) throw EStreamError(QStringLiteral("The export has no open output"));
  return *FFile;
}

void TfrxCustomExportFilter::WriteOutput(const char* Data, qint64 Size) {
  QIODevice& out = Output();
  // A short write throws, so Write never goes on after partial output.
  if (out.write(Data, Size) != Size)
    throw EStreamError(QStringLiteral("Cannot write \"%1\". %2").arg(FileName, out.errorString()));
}

void TfrxCustomExportFilter::CloseOutput() {
  if (!FFile) return;
  // FFile is moved out first, so that even a throwing commit leaves no open output and a second
  // call does nothing.
  const std::unique_ptr<QSaveFile> File = std::move(FFile);
  if (FExportFailed) {
    // cancelWriting drops the temporary file and leaves any existing target untouched.
    File->cancelWriting();
    return;
  }
  if (!File->commit())
    throw EStreamError(QStringLiteral("Cannot write file \"%1\": %2").arg(File->fileName(), File->errorString()));
}

bool TfrxCustomExportFilter::WriteDocument(int PageCount, const std::function<void()>& Write) {
  // An export already marked failed discards its output and reports false without calling Write.
  if (ExportFailed()) {
    CloseOutput();
    return false;
  }
  try {
    // Thrown inside the try, so an empty page range also cancels the output before rethrowing.
    if (PageCount == 0) throw Exception(QStringLiteral("No page was exported: the page range selects none"));
    Write();
    CloseOutput();
  } catch (...) {
    // No half-written document replaces the target.
    SetExportFailed(true);
    CloseOutput();
    throw;
  }
  return true;
}

void TfrxCustomExportFilter::ReportError(const Exception& Error) const {
  // The framing belongs to the error box and the report's error list; a
  // caller that takes the exception (the command line) frames it its own way.
  if (!Report || Report->EngineOptions.NewSilentMode == simReThrow) throw Exception(Error.Message());
  // Reached only with a report whose mode is simSilent or simMessageBoxes, so the prefixed text is
  // either recorded or shown.
  ReportMessage(QStringLiteral("Ha ocurrido el siguiente error:\n") + Error.Message());
}

void TfrxCustomExportFilter::ReportMessage(const QString& Text) const {
  // No report is treated as simReThrow, which keeps the Report dereference under simSilent on a
  // non-null report.
  switch (Report ? Report->EngineOptions.NewSilentMode : simReThrow) {
    case simSilent:
      Report->Errors << Text;
      break;
    case simMessageBoxes:
      if (TfrxExportUserInterface* UI = frxExportUserInterface()) {
        UI->ShowError(Text);
        break;
      }
      // Without a user interface, message-box mode falls back to throwing the text.
      throw Exception(Text);
    case simReThrow:
      throw Exception(Text);
  }
}

void TfrxExportFilterCollection::Register(TfrxCustomExportFilter* Filter) {
  // A null pointer or one already listed is ignored, so each filter appears at most once.
  if (Filter && IndexOf(Filter) < 0) FItems.push_back({Filter});
}

void TfrxExportFilterCollection::Unregister(TfrxCustomExportFilter* Filter) {
  // Removes every entry for Filter; a filter that is not listed leaves the list unchanged.
  std::erase_if(FItems, [Filter](const TfrxExportFilterItem& Item) { return Item.Filter == Filter; });
}

int TfrxExportFilterCollection::IndexOf(const TfrxCustomExportFilter* Filter) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Filter == Filter) return int(i);
  return -1;
}

TfrxExportFilterCollection& ExportFilterRegistry() {
  // Never destroyed: filters that outlive static destruction still unregister.
  static auto* Registry = new TfrxExportFilterCollection;
  return *Registry;
}

QString ReportFileName(TfrxReport& Report) { return Report.Attached<TfrxReportFileName>().Value; }

void SetReportFileName(TfrxReport& Report, const QString& FileName) {
  Report.Attached<TfrxReportFileName>().Value = FileName;
}
