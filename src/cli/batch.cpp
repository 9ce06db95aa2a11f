/*
 * Turns each file's work into an exit status and a report line, so that one failing file does not
 * stop the rest. Run and RunInWorkers both end in Record, which counts files, keeps the names of
 * failed ones and prints the verbose and JSON lines; Finish reads those counts once every file is
 * done. RunInWorkers starts copies of the program, reads their JSON lines and feeds them to Record
 * too, so outcomes look the same as in-process runs. FileFailureStatus works only inside a catch
 * handler, because it rethrows the current exception to sort it.
 */
#include "cli/batch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "cli/command_line.h"
#include "cli/usage_error.h"

namespace cli {

void PrintFileError(const QString& File, const QString& Message) {
  // Trimming and turning newlines into spaces keeps each failure on one stderr line:
  // "Bad\nheader\n" prints as "Bad header".
  QString line = Message.trimmed();
  line.replace('\n', ' ');
  std::fprintf(stderr, "visor-fp3: %s: %s\n", qPrintable(File), qPrintable(line));
}

int FileFailureStatus(const QString& File) {
  try {
    // Rethrows the exception being handled so the handlers below can sort it by type; called with
    // no exception active, the bare throw ends the program.
    throw;
  } catch (const EUsage&) {
    throw;
  } catch (const ESignedRefused& e) {
    // Tested before Exception so a refused signed report gets its own status, 10 + Code: Code 3
    // gives 13.
    PrintFileError(File, e.Message());
    return 10 + e.Code;
  } catch (const Exception& e) {
    PrintFileError(File, e.Message());
  } catch (const std::bad_alloc&) {
    PrintFileError(File, QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    // Failures of the machine or the library (a length past what a string
    // holds, a system call that fails): their own text.
    PrintFileError(File, QString::fromUtf8(e.what()));
  }
  // Every other failure type gives the same status.
  return ExitFailure;
}

int RunOnFile(const QString& File, const std::function<void()>& Work) {
  try {
    Work();
    return ExitOk;
  } catch (...) {
    return FileFailureStatus(File);
  }
}

void TBatch::Run(const QString& File, const std::function<QString()>& Work) {
  QString output, error;
  int status = ExitOk;
  // Output stays empty on failure; only an Exception leaves its message for the JSON "error"
  // field, and any other type leaves it empty.
  try {
    output = Work();
  } catch (const EUsage&) {
    throw;
  } catch (const Exception& e) {
    error = e.Message();
    status = FileFailureStatus(File);
  } catch (...) {
    status = FileFailureStatus(File);
  }
  Record(File, output, status, error);
}

void TBatch::Record(const QString& File, const QString& Output, int Status, const QString& Error) {
  // FLastStatus is overwritten on each call, so Finish uses it only when exactly one file was
  // recorded.
  ++FFiles;
  FLastStatus = Status;
  if (Status != ExitOk) FFailed << File;
  if (FVerbose && Status == ExitOk)
    std::fprintf(stderr, "visor-fp3: %s: %s\n", qPrintable(File),
                 Output.isEmpty() ? "done" : qPrintable(QStringLiteral("written to ") + Output));
  if (FJson) {
    QJsonObject line{{"file", File}, {"status", Status}};
    if (!Output.isEmpty()) line.insert("output", Output);
    if (Status != ExitOk) line.insert("error", Error);
    // One compact line plus a newline, flushed at once, so a parent reading this process as a
    // worker receives each file's outcome as soon as it is done.
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
  }
}

void TBatch::RunInWorkers(const QStringList& Files, int Workers,
                          const std::function<QStringList(const QStringList&)>& ArgumentsFor) {
  // Every N-th file to the same worker: neighbouring files, often alike in
  // size, spread over the workers.
  std::vector<QStringList> shares(size_t(std::min<qsizetype>(Workers, Files.size())));
  for (qsizetype i = 0; i < Files.size(); ++i) shares[size_t(i) % shares.size()] << Files[i];

  QEventLoop loop;
  int running = 0;
  std::vector<std::unique_ptr<QProcess>> workers;
  // Each worker's lines are matched against its own pending files.
  std::vector<QStringList> pending(shares);  // files not reported yet, per worker
  const auto ReadLines = [this, &workers, &pending](size_t w) {
    QProcess& process = *workers[w];
    while (process.canReadLine()) {
      const QJsonObject line = QJsonDocument::fromJson(process.readLine()).object();
      const QString file = line.value("file").toString();
      // A line naming a file that is not pending for this worker (unknown, or already reported) is
      // skipped, so no file is recorded twice.
      if (!pending[w].removeOne(file)) continue;
      // A line without a status counts as a failure.
      Record(file, line.value("output").toString(), line.value("status").toInt(ExitFailure),
             line.value("error").toString());
    }
  };
  for (size_t w = 0; w < shares.size(); ++w) workers.push_back(std::make_unique<QProcess>());
  for (size_t w = 0; w < shares.size(); ++w) {
    QProcess& process = *workers[w];
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&ReadLines, w] { ReadLines(w); });
    // running counts only started workers; the loop ends when the last one finishes.
    QObject::connect(&process, &QProcess::finished, &loop, [&loop, &running] {
      if (--running == 0) loop.quit();
    });
    process.start(QCoreApplication::applicationFilePath(), ArgumentsFor(shares[w]));
    // A worker that fails to start is not counted, so the loop does not wait for it; its files
    // stay pending.
    if (process.waitForStarted()) ++running;
  }
  // With no started worker the loop is never entered, since nothing would ever quit it.
  if (running > 0) loop.exec();
  // Reads lines still buffered after each worker finished, which the signal handlers may not have
  // consumed.
  for (size_t w = 0; w < shares.size(); ++w) ReadLines(w);
  // A worker that could not start or ended early leaves files unreported.
  for (const QStringList& files : pending)
    for (const QString& file : files) {
      PrintFileError(file, QStringLiteral("the worker converting it ended before it was done"));
      Record(file, QString(), ExitFailure, QStringLiteral("the worker converting it ended before it was done"));
    }
}

int TBatch::Finish() {
  // A single file keeps its own status (for example 13 for a refused signed report) instead of
  // being folded into 1.
  if (FFiles == 1) return FLastStatus;
  if (FFailed.isEmpty()) return ExitOk;
  std::fprintf(stderr, "visor-fp3: %lld of %d files failed: %s\n", static_cast<long long>(FFailed.size()), FFiles,
               qPrintable(FFailed.join(QStringLiteral(", "))));
  return ExitFailure;
}

}  // namespace cli
