#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a program run by a test left: its exit status (-1 when it crashed
// or had to be killed) and its output, standard error included.
struct TRun {
  int Exit = -1;
  QByteArray Bytes;
  QString Out;
};

// Runs Program to its end with Input on its standard input; a program
// still running after TimeoutMs milliseconds is killed.
inline TRun RunProgram(const QString& Program, const QStringList& Args, const QByteArray& Input = {},
                       int TimeoutMs = 240000) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(Program, Args);
  if (!Input.isEmpty()) process.write(Input);
  process.closeWriteChannel();
  const bool ended = process.waitForFinished(TimeoutMs);
  if (!ended) {
    process.kill();
    process.waitForFinished();
  }
  TRun run;
  run.Exit = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Bytes = process.readAll();
  run.Out = QString::fromUtf8(run.Bytes);
  return run;
}
