// The mail export against a real mail server of the test's own
// (python3-aiosmtpd on 127.0.0.1), driven through the command line.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "export/formats/mail/mail_server.h"
#include "run_program.h"

namespace {

// A port on which nothing listens.
int ClosedPort() {
  // If listen fails, serverPort gives 0. The probe is destroyed on return, which closes the port
  // before the caller uses it.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

struct TSend {
  int Port = 0;
  // These are "Key=Value" settings added after the base ones. A "Password=" entry goes into the
  // environment instead of onto the command line.
  QStringList Settings;
  // The attachment format name; an empty one leaves out --attach, so the prepared report is sent.
  QString Attach = QStringLiteral("pdf");
  // The server's certificate is trusted through SSL_CERT_FILE.
  bool TrustServer = true;
};

// visor-fp3 export mail of the example invoice.
TRun Send(const TSend& S, qint64* Elapsed = nullptr) {
  QStringList args{"export", "mail", VISOR_EXAMPLES "/invoice.fp3"};
  if (!S.Attach.isEmpty()) args << "--attach" << S.Attach;
  // Two recipients in one Address setting check recipient splitting. TimeOut=3 is the value the
  // silent-server case expects to find in its message.
  const QStringList base{"Address=uno@example.com, dos@example.com", "SmtpHost=127.0.0.1",
                         QStringLiteral("SmtpPort=%1").arg(S.Port), "FromMail=Ana <ana@example.com>", "TimeOut=3"};
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The password travels in the environment, never on the command line.
  env.remove("VISOR_SMTP_PASSWORD");
  for (const QString& setting : base + S.Settings) {
    if (setting.startsWith("Password="))
      env.insert("VISOR_SMTP_PASSWORD", setting.mid(int(qstrlen("Password="))));
    else
      args << "--set" << setting;
  }
  // An inherited SSL_CERT_FILE is removed first, so the untrusted-certificate case cannot end up
  // trusting the server anyway.
  env.remove("SSL_CERT_FILE");
  if (S.TrustServer) env.insert("SSL_CERT_FILE", Certificate().Cert);
  process.setProcessEnvironment(env);
  // Out then holds both standard output and standard error, so a message on either is found.
  process.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(VISOR_PROGRAM, args);
  TRun run;
  // After sixty seconds the child is killed and a default TRun is returned, leaving Elapsed unset.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // The time includes the program's start-up, since the clock started before process.start.
  if (Elapsed) *Elapsed = clock.elapsed();
  run.Exit = process.exitCode();
  run.Bytes = process.readAll();
  run.Out = QString::fromUtf8(run.Bytes);
  return run;
}

// A received message taken apart by Python's e-mail package: subject,
// the text part and each attachment's name, its bytes written to Dir.
struct TParsed {
  QString Subject, Text;
  QStringList Names;
};
// The script writes each attachment into Dir as "attached" plus its extension, so a test can find
// the PDF as attached.pdf. In the text part, line ends become '|'.
TParsed Parse(const QString& Eml, const QDir& Dir) {
  static const char* const kScript = R"(
import email, email.policy, sys, os
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print('SUBJECT:' + str(m['subject']))
for part in m.walk():
    if part.get_content_maintype() == 'multipart':
        continue
    name = part.get_filename()
    if name:
        open(os.path.join(sys.argv[2], 'attached' + os.path.splitext(name)[1]), 'wb').write(part.get_payload(decode=True))
        print('NAME:' + name)
    else:
        print('TEXT:' + part.get_content().replace('\r\n', '|').replace('\n', '|'))
)";
  const TRun run = RunProgram(kPython, {"-c", kScript, Eml, Dir.path()});
  TParsed parsed;
  for (const QString& line : run.Out.split('\n')) {
    // mid(8) skips the length of "SUBJECT:". Text is overwritten, so only the last text part is
    // kept.
    if (line.startsWith("SUBJECT:")) parsed.Subject = line.mid(8);
    if (line.startsWith("TEXT:")) parsed.Text = line.mid(5);
    if (line.startsWith("NAME:")) parsed.Names << line.mid(5);
  }
  return parsed;
}

TEST(MailInterop, StartTlsThenLoginThenTheMessageWithItsPdf) {
  TMailServer server({"--tls", Certificate().Cert, Certificate().Key, "--auth", "ana:secreto"});
  ASSERT_GT(server.Port, 0);
  QTemporaryDir dir;
  // The doubled backslash passes a literal backslash-n to the program, which splits the text
  // there. The second line starts with a dot, so dot stuffing must be undone on the way back.
  const TRun run = Send({server.Port,
                         {"Login=ana", "Password=secreto", "Subject=Factura nº 7", "Lines=Hola,\\n.adjunta va",
                          "LogFile=" + dir.filePath("smtp.log")}});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();

  // Encrypted before the login, the login before the envelope.
  const QStringList events = server.Events().split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(events.size(), 6) << server.Events().toStdString();
  // The first EHLO is sent in clear text, the second after STARTTLS.
  EXPECT_EQ(events[0], "EHLO example.com tls=0");
  EXPECT_EQ(events[1], "EHLO example.com tls=1");
  EXPECT_EQ(events[2], "AUTH LOGIN tls=1 ok=1");
  EXPECT_TRUE(events[3].startsWith("MAIL ana@example.com tls=1"));
  // Envelope and Message number the messages the server received from 1.
  const QJsonObject envelope = server.Envelope(1);
  EXPECT_EQ(envelope["to"].toVariant().toStringList(), (QStringList{"uno@example.com", "dos@example.com"}));
  EXPECT_TRUE(envelope["tls"].toBool());

  const TParsed parsed = Parse(server.Message(1), QDir(dir.path()));
  EXPECT_EQ(parsed.Subject, "Factura nº 7");
  // The line end before a boundary belongs to the boundary.
  EXPECT_EQ(parsed.Text, "Hola,|.adjunta va");
  ASSERT_EQ(parsed.Names.size(), 1);
  EXPECT_TRUE(parsed.Names[0].endsWith(".pdf"));
  // pdfinfo checks that the attachment is a readable PDF.
  const TRun info = RunProgram("pdfinfo", {dir.filePath("attached.pdf")});
  EXPECT_EQ(info.Exit, 0) << info.Out.toStdString();
  EXPECT_TRUE(info.Out.contains("Pages:"));

  QFile log(dir.filePath("smtp.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logged = log.readAll();
  EXPECT_TRUE(logged.contains("STARTTLS"));
  // The log records the STARTTLS exchange but neither the password nor its Base64 form.
  EXPECT_FALSE(logged.contains("secreto"));
  EXPECT_FALSE(logged.contains("c2VjcmV0bw"));
}

TEST(MailInterop, WithoutAttachThePreparedReportTravels) {
  TMailServer server({});
  ASSERT_GT(server.Port, 0);
  const TRun run = Send({server.Port, {}, QString()});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  QTemporaryDir dir;
  const TParsed parsed = Parse(server.Message(1), QDir(dir.path()));
  ASSERT_EQ(parsed.Names.size(), 1);
  EXPECT_TRUE(parsed.Names[0].endsWith(".fp3"));
  const TRun info = RunProgram(VISOR_PROGRAM, {"info", dir.filePath("attached.fp3")});
  EXPECT_EQ(info.Exit, 0) << info.Out.toStdString();
  // The attachment is a complete prepared report that the program itself can open again.
  EXPECT_TRUE(info.Out.contains("\"pages\": 3")) << info.Out.toStdString();
}

TEST(MailInterop, ThePasswordStaysHomeOverAPlainConnectionUnlessAllowed) {
  TMailServer server({"--auth", "ana:secreto"});
  ASSERT_GT(server.Port, 0);
  // The server offers AUTH without STARTTLS, so the client must refuse before sending any
  // credentials.
  const TRun refused = Send({server.Port, {"Login=ana", "Password=secreto"}});
  EXPECT_EQ(refused.Exit, 1);
  EXPECT_TRUE(refused.Out.contains("no se envía sin cifrar")) << refused.Out.toStdString();
  EXPECT_FALSE(server.Events().contains("AUTH"));
  // The refusal happens before the envelope, so no message file is written.
  EXPECT_FALSE(QFile::exists(server.Message(1)));

  // The same server with AllowInsecureAuth=1 accepts a clear-text AUTH LOGIN.
  const TRun allowed = Send({server.Port, {"Login=ana", "Password=secreto", "AllowInsecureAuth=1"}});
  EXPECT_EQ(allowed.Exit, 0) << allowed.Out.toStdString();
  EXPECT_TRUE(server.Events().contains("AUTH LOGIN tls=0 ok=1"));
  EXPECT_TRUE(QFile::exists(server.Message(1)));
}

TEST(MailInterop, EveryFailureEndsWithAClearMessageWithinTheTimeOut) {
  const QString cert = Certificate().Cert, key = Certificate().Key;
  const struct {
    const char* Name;
    QStringList Server;  // empty: no server
    QStringList Settings;
    bool TrustServer;
    const char* Message;
  } cases[] = {
      {"wrong password", {"--tls", cert, key, "--auth", "ana:secreto"}, {"Login=ana", "Password=otra"}, true, "535"},
      {"refused recipient", {"--refuse", "dos@example.com"}, {}, true, "550"},
      {"silent server", {"--silent"}, {}, true, "Timeout expired (3)"},
      {"closed port", {}, {}, true, "Connection refused.(10061)"},
      {"untrusted certificate",
       {"--tls", cert, key, "--auth", "ana:secreto"},
       {"Login=ana", "Password=secreto"},
       false,
       "No se pudo establecer la conexión cifrada"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TMailServer> server;
    if (!c.Server.isEmpty()) server = std::make_unique<TMailServer>(c.Server);
    // A case with no server options gets a port with nothing listening.
    const int port = server ? server->Port : ClosedPort();
    qint64 elapsed = 0;
    // Each case attaches a CSV file and passes its own trust setting for the certificate.
    const TRun run = Send({port, c.Settings, "csv", c.TrustServer}, &elapsed);
    EXPECT_EQ(run.Exit, 1) << c.Name << ": " << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.Message))) << c.Name << ": " << run.Out.toStdString();
    // Fifteen seconds leaves room for process start-up above the three-second TimeOut.
    EXPECT_LT(elapsed, 15000) << c.Name;
    if (server) {
      EXPECT_FALSE(QFile::exists(server->Message(1))) << c.Name;
      // This holds for every case, including the wrong password, which goes over TLS.
      EXPECT_FALSE(server->Events().contains("AUTH LOGIN tls=0")) << c.Name;
    }
  }
}

TEST(MailInterop, NoHeaderCanBeInjectedFromTheSenderOrSubject) {
  TMailServer server({});
  ASSERT_GT(server.Port, 0);
  const TRun run =
      Send({server.Port,
            {"Subject=Hola\r\nBcc: espia@example.com", "FromMail=ana@example.com\r\nBcc: espia@example.com"},
            "csv"});
  ASSERT_EQ(run.Exit, 0) << run.Out.toStdString();
  QFile eml(server.Message(1));
  ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
  // Lines are lowercased before the check, so a "BCC:" or "bcc:" line is caught too.
  for (const QByteArray& line : eml.readAll().split('\n'))
    EXPECT_FALSE(line.toLower().startsWith("bcc:")) << line.constData();
}

}  // namespace
