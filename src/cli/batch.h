#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace cli {

// Runs one piece of work per input file and reports each: a failing file
// does not stop the others. Failures print "visor-fp3: FILE: message" on
// stderr; --verbose adds a line per file written, --json a JSON line per
// file on stdout ({"file", "output", "status", "error"}).
class TBatch {
 public:
  TBatch(bool Verbose, bool Json) : FVerbose(Verbose), FJson(Json) {}

  // Runs Work, which returns the name of what it wrote (may be empty); its
  // exceptions become the file's status (1, or 10 + code for a signed
  // report refused). Usage errors pass through.
  void Run(const QString& File, const std::function<QString()>& Work);

  // Shares the files among Workers copies of the program, each started with
  // ArgumentsFor(its files) and asked for JSON lines, which are read back as
  // the files' outcomes.
  void RunInWorkers(const QStringList& Files, int Workers,
                    const std::function<QStringList(const QStringList&)>& ArgumentsFor);

  // The exit status: a single file's own status; for several, 0 when every
  // file succeeded, else 1 after a line naming the files that failed.
  int Finish();

 private:
  void Record(const QString& File, const QString& Output, int Status, const QString& Error);

  bool FVerbose;
  bool FJson;
  int FFiles = 0;
  int FLastStatus = 0;
  QStringList FFailed;
};

// Prints "visor-fp3: FILE: message" on stderr, the message on one line.
void PrintFileError(const QString& File, const QString& Message);

// Runs the work of a one-file command: 0, or its failure printed against
// File and the failure's status.
int RunOnFile(const QString& File, const std::function<void()>& Work);

// The exit status for the exception being handled, its message printed
// against File; usage errors are rethrown.
int FileFailureStatus(const QString& File);

}  // namespace cli
