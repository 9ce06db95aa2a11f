#pragma once

// The mail server of the tests (tests/fixtures/smtp_server.py, on
// python3-aiosmtpd), on 127.0.0.1 and a free port while the object lives,
// and a certificate for 127.0.0.1 to offer STARTTLS with.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "run_program.h"

const QString kPython = QStringLiteral("/usr/bin/python3");

// A certificate for 127.0.0.1, made once for all tests.
struct TCertificate {
  QTemporaryDir Dir;
  QString Cert = Dir.filePath("cert.pem");
  QString Key = Dir.filePath("key.pem");
  TCertificate() {
    RunProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Cert, "-days", "2",
                           "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  }
};

inline const TCertificate& Certificate() {
  static const TCertificate certificate;
  return certificate;
}

// The test server, running while the object lives.
class TMailServer {
 public:
  explicit TMailServer(const QStringList& Options) {
    FProcess.start(kPython, QStringList{VISOR_FIXTURES "/smtp_server.py", FDir.path()} + Options);
    if (FProcess.waitForReadyRead(20000)) Port = FProcess.readLine().trimmed().toInt();
  }
  ~TMailServer() {
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(5000)) FProcess.kill();
    FProcess.waitForFinished();
  }
  QString Events() const {
    QFile file(FDir.filePath("events.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString Message(int N) const { return FDir.filePath(QStringLiteral("msg-%1.eml").arg(N)); }
  QJsonObject Envelope(int N) const {
    QFile file(FDir.filePath(QStringLiteral("msg-%1.json").arg(N)));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }

  int Port = 0;

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
};
