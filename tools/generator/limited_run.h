#pragma once

#include <QByteArray>
#include <QStringList>

// Runs a program in a child process with a cap on its address space and a
// limit on its wall time, as the hostile-input test and benchmark do with the
// command line.
struct TLimitedRunResult {
  bool Started = false;   // fork and exec succeeded
  bool TimedOut = false;  // killed at the time limit
  int ExitCode = -1;      // when it exited
  int Signal = 0;         // when a signal ended it (other than ours at the limit)
  double WallSeconds = 0;
  qint64 PeakKilobytes = 0;  // the child's own resident high-water mark
  qint64 StdoutBytes = 0;
  QByteArray StdoutHead;  // the first 64 KB of standard output
  QByteArray Stderr;      // the first 64 KB of standard error
};

// Program gets Arguments; RLIMIT_AS is set to AddressSpaceBytes in the child
// after fork, before exec; the child is killed after TimeLimitSeconds.
TLimitedRunResult RunLimited(const QString& Program, const QStringList& Arguments, qint64 AddressSpaceBytes,
                             double TimeLimitSeconds);
