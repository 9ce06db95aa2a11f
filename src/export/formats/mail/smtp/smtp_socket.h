#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "export/formats/mail/smtp/smtp_client.h"

class QSslSocket;

// Holds the mail client's socket and turns its signals into the client's
// events. The connection is opened on the calling (GUI) thread and its
// events arrive through that thread's event loop, which the client runs
// while it waits.
//
// The server's certificate is checked against the system's trusted
// certificates plus those of the file SSL_CERT_FILE names, and must match
// the host name; a connection whose certificate does not verify fails.
class TfrxSMTPClientThread final : public QObject, public TfrxSMTPTransport {
 public:
  explicit TfrxSMTPClientThread(TfrxSMTPClient& Client);
  ~TfrxSMTPClientThread() override;

  // Opens the connection to the client's Host and Port; port 465 is TLS
  // from the start (the client's connect event comes when it is up).
  void Execute();
  bool Connected() const;
  // Drops the connection without further events.
  void Terminate();

  void Send(const QByteArray& Bytes) override;
  qint64 BytesToWrite() const override;
  void StartEncryption() override;
  bool Encrypted() const override;

 private:
  void OnError();

  TfrxSMTPClient& FClient;
  std::unique_ptr<QSslSocket> FSocket;
  bool FImplicitTls = false;
};
