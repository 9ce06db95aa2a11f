#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/persistent.h"

class QIODevice;
class QSaveFile;
class Exception;
class TfrxComponent;
class TfrxReport;

// Which pages a settings dialog's page choice selects.
enum class TfrxPageChoice { pcAll, pcCurrent, pcRange };

// Base of every export filter. The prepared pages container walks the
// selected pages (see preview_pages_export.h) and hands the filter one page
// and, within it, one report object at a time: Start, then per page
// StartPage, ExportObject for each object, FinishPage, and at the end
// Finish. Filters are made from the format registry (format_registry.h);
// the window lists its own in ExportFilterRegistry().
class TfrxCustomExportFilter : public TPersistent {
 public:
  TfrxCustomExportFilter();
  ~TfrxCustomExportFilter() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // --- settings (published ones can be set by name, see SetPropertyText) ---
  // Export only the page that the preview shows.
  bool CurPage = false;
  // Writers also take objects whose Printable is false.
  bool ExportNotPrintable = false;
  // Target file.
  QString FileName;
  // Page-range text such as "1,3,5-12"; empty means all pages.
  QString PageNumbers;
  // Set by the walk before the dialog is shown.
  TfrxReport* Report = nullptr;
  bool ShowDialog = true;
  // When set, the output goes to this stream: no dialog, no file is created.
  // The stream stays the caller's.
  QIODevice* Stream = nullptr;
  // Kept for the layout matrix of the table writers; no output depends on it.
  bool UseFileCache = true;
  // Directory for file names without one, and the save dialog's start.
  QString DefaultPath;
  // Driven by another filter: no save dialog, a temporary file name.
  bool SlaveExport = false;
  bool ShowProgress = true;
  // Default file extension with its dot (".pdf"), set by each filter.
  QString DefaultExt;
  // File-type text of the save dialog, set by each filter.
  QString FilterDesc;
  // Page headers only on the first page, page footers only on the last.
  bool SuppressPageHeadersFooters = false;
  QString ExportTitle;
  // The save dialog asks before replacing an existing file.
  bool OverwritePrompt = false;
  // Every file one export produced, for filters that write several.
  QStringList Files;
  // Called with the filter just before Start.
  std::function<void(TfrxCustomExportFilter&)> OnBeginExport;

  // --- the operations the walk calls ---
  // The filter's name for menus.
  virtual QString GetDescription() const { return {}; }
  // The name that selects the filter on the command line ("pdf"); empty for
  // a filter that is not offered there.
  virtual QString ShortName() const { return {}; }
  // Shows the settings dialog; 1 (OK) goes on, anything else cancels.
  virtual int ShowModal() { return 1; }
  // Prepares the output; false cancels the export silently.
  virtual bool Start() { return true; }
  // One report object of the current page: a view or a band, with absolute
  // positions measured from the paper's top-left corner.
  virtual void ExportObject(TfrxComponent& Obj) = 0;
  // Completes the output. Runs also after a failure in the middle of a
  // page; ExportFailed() then tells so.
  virtual void Finish() {}
  // After the objects of page Index (0-based), also after a failure.
  virtual void FinishPage(TfrxComponent& Page, int Index) { (void)Page, (void)Index; }
  // Before the objects of page Index (0-based).
  virtual void StartPage(TfrxComponent& Page, int Index) { (void)Page, (void)Index; }

  // --- shared rules of the file-writing filters ---
  // The name the save dialog proposes: FileName when set or when the filter
  // is a slave; else the report's file name part with DefaultExt.
  QString ProposedFileName() const;
  // What a settings dialog's page choice leaves after OK.
  void SetPageChoice(TfrxPageChoice Choice, const QString& RangeText);
  // The settings dialog of a file-writing filter: none when Stream is set;
  // else the dialog registered for the filter's class (export_ui.h), or
  // none when no user interface is installed.
  int ShowFileDialog();
  // The Start rules for the file name: a slave gets a temporary file name;
  // false when there is no file name and no stream; a name without a
  // directory goes to DefaultPath.
  bool ResolveFileName();
  // ResolveFileName, then the output file is opened unless Stream is set; it
  // replaces an existing file only when CloseOutput commits it, so a failed
  // export leaves the old file as it was. EStreamError when the file cannot
  // be created.
  bool OpenOutput();
  // Where the filter writes: Stream, or the file OpenOutput opened.
  QIODevice& Output() const;
  // Writes to Output(); EStreamError naming the file when it cannot.
  void WriteOutput(const char* Data, qint64 Size);
  // Closes the file: committed when the export succeeded, discarded when it
  // failed. Nothing for a stream. EStreamError when the file cannot be
  // written.
  void CloseOutput();
  // The end of an export that writes its document at Finish: unless the
  // walk failed, writes it through Write into the output and commits it.
  // A failure (raised again) or a range without pages (PageCount 0)
  // discards the output, so an existing file stays as it was. True when
  // the document was written.
  bool WriteDocument(int PageCount, const std::function<void()>& Write);

  // Reports a failure as the report's NewSilentMode asks: ignored, shown in
  // an error box ("Ha ocurrido el siguiente error:" and the message), or
  // raised again. Without a user interface to show it the box becomes a
  // raised exception too, so no message is lost.
  void ReportError(const Exception& Error) const;
  // The same for a text of the filter's own: a silent report keeps it in
  // its error list.
  void ReportMessage(const QString& Text) const;

  // Set by the walk before Finish when the export failed.
  bool ExportFailed() const { return FExportFailed; }
  void SetExportFailed(bool Value) { FExportFailed = Value; }

 private:
  bool FExportFailed = false;
  std::unique_ptr<QSaveFile> FFile;
};

// One registry entry; the filter is not owned.
struct TfrxExportFilterItem {
  TfrxCustomExportFilter* Filter = nullptr;
};

// The filters the window offers (its export menu, the mail export's
// attachment choices, the dot-matrix filter that prints), in the order its
// owner registered them.
class TfrxExportFilterCollection {
 public:
  // Ignores null and a filter already present.
  void Register(TfrxCustomExportFilter* Filter);
  void Unregister(TfrxCustomExportFilter* Filter);
  int Count() const { return int(FItems.size()); }
  const TfrxExportFilterItem& Items(int Index) const { return FItems.at(size_t(Index)); }
  int IndexOf(const TfrxCustomExportFilter* Filter) const;

 private:
  std::vector<TfrxExportFilterItem> FItems;
};

// The window's list, made on first use.
TfrxExportFilterCollection& ExportFilterRegistry();

// The part of a path after its last directory separator; report file names
// may come from either kind of system ("/" or "\\").
QString NamePart(QString Path);
// The path with the extension of its name part replaced by Ext (added when
// there is none); Ext carries its dot.
QString ChangeFileExt(const QString& Path, const QString& Ext);

// The file a report was loaded from: the file-writing filters name their
// output after it. Whoever loads a report sets it.
QString ReportFileName(TfrxReport& Report);
void SetReportFileName(TfrxReport& Report, const QString& FileName);
