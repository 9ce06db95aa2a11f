// Fuzz target: the mail client's dialogue with any server.
//
// The input is a script of connection events: each step is a control byte
// and, for a read, the bytes that arrive (a length byte, then that many
// bytes). The client answers over a recording connection. A sanitizer
// report, a crash or a broken invariant (abort) is a finding:
// - the password, plain or in Base64, never crosses a connection that is
//   not encrypted (the test never allows it);
// - the log never holds the password, plain or in Base64;
// - every command and message line sent ends with CR LF: no bare CR or LF.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "export/formats/mail/smtp/smtp_client.h"
#include "export/formats/mail/smtp/smtp_text.h"

namespace {

const QByteArray kPassword = "contraseña-secreta";

class TScriptedTransport : public TfrxSMTPTransport {
 public:
  void Send(const QByteArray& Bytes) override {
    if (!Secure) Plain += Bytes;
    All += Bytes;
  }
  qint64 BytesToWrite() const override { return 0; }
  void StartEncryption() override { Requested = true; }
  bool Encrypted() const override { return Secure; }

  QByteArray Plain, All;
  bool Requested = false;
  bool Secure = false;
};

void Check(bool Condition, const char* What) {
  if (!Condition) {
    std::fprintf(stderr, "smtp_replies: %s\n", What);
    std::abort();
  }
}

// A small attachment, made once.
const QString& Attachment() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString name = dir.filePath("adjunto.pdf");
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(100, 'a'));
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TScriptedTransport transport;
  {
    TfrxSMTPClient client;
    client.User = "ana";
    client.Password = QString::fromUtf8(kPassword);
    client.MailFrom = "Ana <ana@example.com>";
    client.MailTo = "uno@example.com, \"Dos, D\" <dos@example.com>";
    client.MailSubject = "Factura nº 7";
    client.MailText = "Hola\n.punto\r\nFin";
    client.MailFiles = {Attachment() + "=Factura.pdf"};
    client.AttachTransport(&transport);
    client.BeginDialogue();
    client.DoConnect();
    size_t i = 0;
    while (i < Size && client.Active()) {
      const uint8_t step = Data[i++];
      switch (step % 8) {
        case 6:
          // The TLS handshake finishes only after it was asked for.
          if (transport.Requested) {
            transport.Secure = true;
            client.DoEncrypted();
          }
          break;
        case 7:
          client.DoDisconnect();
          break;
        default: {
          const size_t length = i < Size ? Data[i++] : 0;
          const size_t n = std::min(length, Size - i);
          client.DoRead(QByteArray(reinterpret_cast<const char*>(Data + i), qsizetype(n)));
          i += n;
        }
      }
    }
    client.Disconnect();
    const QString log = client.Log().join('\n');
    Check(!log.contains(QString::fromUtf8(kPassword)), "the log holds the password");
    Check(!log.contains(QString::fromLatin1(Base64Encode(kPassword))), "the log holds the password in Base64");
  }
  Check(!transport.Plain.contains(kPassword), "the password went out unencrypted");
  const QByteArray encoded =
      Base64Encode(QByteArray::fromStdString(std::string("contrase\xf1"
                                                         "a-secreta")));
  Check(!transport.Plain.contains(encoded), "the password went out unencrypted in Base64");
  for (qsizetype p = 0; p < transport.All.size(); ++p) {
    const char c = transport.All[p];
    if (c == '\n') Check(p > 0 && transport.All[p - 1] == '\r', "a bare LF was sent");
    if (c == '\r') Check(p + 1 < transport.All.size() && transport.All[p + 1] == '\n', "a bare CR was sent");
  }
  return 0;
}
