#pragma once

// A print server of the test's own: a cupsd started on a local socket in a
// temporary folder, whose queue writes what it would send to a printer into
// a file that the test reads back.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <utility>
#include <vector>

namespace print_server {

inline bool WriteFile(const QString& Name, const QByteArray& Data) {
  QFile file(Name);
  return file.open(QIODevice::WriteOnly) && file.write(Data) == Data.size();
}

inline QByteArray ReadFile(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The output of a program, or of the program under test with the print
// server given.
struct TRun {
  int Exit = -1;
  QString Out, Err;
};

inline TRun RunProgram(const QString& Program, const QStringList& Args, const QString& Server) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CUPS_SERVER", Server);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  process.start(Program, Args);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The cupsd of a test program, with one queue "Q" whose device is the file
// JobFile(), and any further queues added before it starts (each printing
// through its printer description into JobFile(Name)). The queue "Q"
// prints through the printer description it is given;
// without one it is a raw queue, which hands a job's bytes to its device as
// they came. CUPS copies a raw job into a file device only through a filter
// of its own that Debian ships in another package, so the raw queue's device
// is a backend of the test's: a script that appends the job to the file.
class TPrintServer {
 public:
  explicit TPrintServer(QByteArray PrinterDescription = {}) : FDescription(std::move(PrinterDescription)) {}

  void AddQueue(const QString& Name, QByteArray PrinterDescription) {
    FMoreQueues.push_back({Name, std::move(PrinterDescription)});
  }

  // Why the server cannot run on this machine; empty when it can.
  static QString CannotRun() {
    if (geteuid() != 0) return "the print server runs its filters as another user, which needs root";
    if (!QFile::exists("/usr/sbin/cupsd")) return "cupsd is not installed";
    return {};
  }

  // Empty when the server runs; otherwise why it does not.
  QString Start() {
    const QString root = FDir.path();
    QFile::setPermissions(root, QFile::Permissions(0x7755));
    for (const char* sub : {"conf/ppd", "spool", "cache", "state", "tmp", "log", "run", "out"}) QDir(root).mkpath(sub);
    // The queue's filters run as the print system's own user.
    QFile::setPermissions(root + "/out", QFile::Permissions(0x7777));
    const QString conf = root + "/conf";
    WriteFile(conf + "/cupsd.conf", QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                        .arg(Socket())
                                        .toUtf8());
    const bool raw = FDescription.isEmpty();
    QString serverBin = QStringLiteral("/usr/lib/cups"), device = "file://" + JobFile();
    if (raw) {
      // The system's helper programs, and the copying backend.
      serverBin = root + "/bin";
      QDir(root).mkpath("bin/backend");
      QFile::link("/usr/lib/cups/daemon", serverBin + "/daemon");
      QFile::link("/usr/lib/cups/filter", serverBin + "/filter");
      const QString backend = serverBin + "/backend/copy";
      WriteFile(backend, QStringLiteral("#!/bin/sh\n"
                                        "[ $# -eq 0 ] && exit 0\n"
                                        "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >> \"${DEVICE_URI#copy:}\"\n")
                             .toUtf8());
      QFile::setPermissions(backend, QFile::Permissions(0x7700));
      device = "copy:" + JobFile();
    }
    WriteFile(conf + "/cups-files.conf",
              QStringLiteral("FileDevice Yes\nServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                             "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                             "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "DataDir /usr/share/cups\nServerBin %2\n")
                  .arg(root, serverBin)
                  .toUtf8());
    if (!raw) WriteFile(conf + "/ppd/Q.ppd", FDescription);
    QString printers = QStringLiteral(
                           "<DefaultPrinter Q>\nPrinterId 1\nInfo Cola de prueba\nDeviceURI %1\n"
                           "State Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n")
                           .arg(device);
    for (size_t i = 0; i < FMoreQueues.size(); ++i) {
      const auto& [name, description] = FMoreQueues[i];
      WriteFile(conf + "/ppd/" + name + ".ppd", description);
      printers += QStringLiteral(
                      "<Printer %1>\nPrinterId %2\nDeviceURI file://%3\n"
                      "State Idle\nAccepting Yes\nShared No\n</Printer>\n")
                      .arg(name)
                      .arg(i + 2)
                      .arg(JobFile(name));
    }
    WriteFile(conf + "/printers.conf", printers.toUtf8());
    FDaemon.start("/usr/sbin/cupsd", {"-f", "-c", conf + "/cupsd.conf", "-s", conf + "/cups-files.conf"});
    if (!FDaemon.waitForStarted()) return "cupsd does not start";
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && FDaemon.state() == QProcess::Running) {
      if (RunProgram("lpstat", {"-r"}, Socket()).Out.contains("scheduler is running")) return {};
      QThread::msleep(100);
    }
    return "cupsd does not answer: " + QString::fromUtf8(ReadFile(root + "/log/error_log"));
  }

  void Stop() {
    FDaemon.terminate();
    FDaemon.waitForFinished(10000);
  }

  QString Socket() const { return FDir.path() + "/run/cups.sock"; }
  QString JobFile(const QString& Queue = "Q") const {
    return FDir.path() + "/out/" + (Queue == "Q" ? QStringLiteral("job") : Queue);
  }
  QString Folder() const { return FDir.path(); }

  int CompletedJobs(const QString& Queue = "Q") const {
    return RunProgram("lpstat", {"-W", "completed", "-o", Queue}, Socket()).Out.count('\n');
  }

  // The document of the next job to complete on Queue after Before jobs
  // were completed: waits for it, then takes it from the device's file.
  QByteArray TakeJob(int Before, const QString& Queue = "Q") {
    QElapsedTimer clock;
    clock.start();
    while (CompletedJobs(Queue) <= Before) {
      if (clock.elapsed() > 30000) return {};
      QThread::msleep(100);
    }
    const QByteArray data = ReadFile(JobFile(Queue));
    QFile::remove(JobFile(Queue));
    return data;
  }

 private:
  QByteArray FDescription;
  std::vector<std::pair<QString, QByteArray>> FMoreQueues;
  QTemporaryDir FDir;
  QProcess FDaemon;
};

}  // namespace print_server
