/*
 * Wraps one QSslSocket for the mail client and forwards its signals to the client's Do* events.
 * The constructor wires every signal once. Execute reads the client's Port to choose plain or
 * implicit TLS and starts connecting, and that choice, kept in FImplicitTls, decides which signal
 * counts as the connect event. Socket errors become the numeric codes the client reports, and
 * Terminate cuts the wiring before aborting so no event follows it.
 */
#include "export/formats/mail/smtp/smtp_socket.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>

namespace {

// The implicit-TLS submission port.
constexpr int kSmtpsPort = 465;

// The trust the server's certificate is checked against.
QSslConfiguration ClientConfiguration() {
  // Starts from Qt's default configuration, whose CA list is the system's, requires TLS 1.2 or
  // newer and a certificate that passes peer verification, and adds the certificates of the file
  // SSL_CERT_FILE names as PEM.
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setProtocol(QSsl::TlsV1_2OrLater);
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QString extra = qEnvironmentVariable("SSL_CERT_FILE");
  if (!extra.isEmpty()) configuration.addCaCertificates(extra, QSsl::Pem);
  return configuration;
}

// The error number of the socket layer the client's messages are keyed by.
int ErrorCode(QAbstractSocket::SocketError Error) {
  // Example: ConnectionRefusedError gives 10061, which SocketErrorText turns into "Connection
  // refused.(10061)"; every error not listed here falls to 10053.
  switch (Error) {
    case QAbstractSocket::ConnectionRefusedError:
      return 10061;
    case QAbstractSocket::HostNotFoundError:
      return 11001;
    case QAbstractSocket::SocketAccessError:
      return 10013;
    case QAbstractSocket::SocketResourceError:
      return 10055;
    case QAbstractSocket::SocketTimeoutError:
      return 10060;
    case QAbstractSocket::NetworkError:
      return 10050;
    default:
      return 10053;
  }
}

}  // namespace

TfrxSMTPClientThread::TfrxSMTPClientThread(TfrxSMTPClient& Client)
    : FClient(Client), FSocket(std::make_unique<QSslSocket>()) {
  FSocket->setSslConfiguration(ClientConfiguration());
  // With implicit TLS the TCP connection is up before the handshake, so the client is told only on
  // the encrypted signal and reads the greeting over TLS.
  QObject::connect(FSocket.get(), &QSslSocket::connected, this, [this] {
    if (!FImplicitTls) FClient.DoConnect();
  });
  QObject::connect(FSocket.get(), &QSslSocket::encrypted, this, [this] {
    if (FImplicitTls)
      FClient.DoConnect();
    else
      FClient.DoEncrypted();
  });
  QObject::connect(FSocket.get(), &QSslSocket::readyRead, this, [this] { FClient.DoRead(FSocket->readAll()); });
  QObject::connect(FSocket.get(), &QSslSocket::disconnected, this, [this] { FClient.DoDisconnect(); });
  QObject::connect(FSocket.get(), &QSslSocket::errorOccurred, this, [this] { OnError(); });
  // Runs on both plain and encrypted writes, but reports DoSent only once both buffers that
  // BytesToWrite adds up are empty.
  const auto Written = [this] {
    if (BytesToWrite() == 0) FClient.DoSent();
  };
  QObject::connect(FSocket.get(), &QSslSocket::bytesWritten, this, Written);
  QObject::connect(FSocket.get(), &QSslSocket::encryptedBytesWritten, this, Written);
}

TfrxSMTPClientThread::~TfrxSMTPClientThread() { Terminate(); }

void TfrxSMTPClientThread::Execute() {
  // Set before connecting, since the connected and encrypted handlers read it.
  FImplicitTls = FClient.Port == kSmtpsPort;
  const auto port = quint16(FClient.Port);
  if (FImplicitTls)
    FSocket->connectToHostEncrypted(FClient.Host, port);
  else
    FSocket->connectToHost(FClient.Host, port);
}

bool TfrxSMTPClientThread::Connected() const { return FSocket->state() == QAbstractSocket::ConnectedState; }

void TfrxSMTPClientThread::Terminate() {
  // Disconnecting first keeps the signals that abort emits from reaching the client.
  QObject::disconnect(FSocket.get(), nullptr, this, nullptr);
  FSocket->abort();
}

void TfrxSMTPClientThread::Send(const QByteArray& Bytes) { FSocket->write(Bytes); }

qint64 TfrxSMTPClientThread::BytesToWrite() const { return FSocket->bytesToWrite() + FSocket->encryptedBytesToWrite(); }

void TfrxSMTPClientThread::StartEncryption() { FSocket->startClientEncryption(); }

bool TfrxSMTPClientThread::Encrypted() const { return FSocket->isEncrypted(); }

void TfrxSMTPClientThread::OnError() {
  const QAbstractSocket::SocketError error = FSocket->error();
  // The server closing the connection is the disconnect event, not a failure
  // of its own.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  QString detail;
  // Only TLS failures get a detail: the handshake's own error texts joined by "; ", or the
  // socket's error string when it lists none.
  if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
      error == QAbstractSocket::SslInvalidUserDataError) {
    QStringList reasons;
    for (const QSslError& e : FSocket->sslHandshakeErrors()) reasons << e.errorString();
    if (reasons.isEmpty()) reasons << FSocket->errorString();
    detail = QStringLiteral("No se pudo establecer la conexión cifrada con %1: %2")
                 .arg(FClient.Host, reasons.join(QStringLiteral("; ")));
  }
  FClient.DoError(ErrorCode(error), detail);
}
