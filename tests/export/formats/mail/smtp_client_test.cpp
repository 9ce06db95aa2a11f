/*
 * Tests the SMTP client without a network: first the text helpers for recipients, addresses,
 * encoded words, Base64, dates, error texts and content types, then the protocol dialogue. A
 * recording transport stands in for the socket: it keeps every byte the client sends and reports
 * encryption only when the test says so. The SmtpDialogue fixture calls BeginDialogue then
 * DoConnect and feeds each server reply through DoRead, checking what the client sent in answer
 * between reads. DoEncrypted and DoDisconnect stand for the socket's own events.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "export/formats/mail/smtp/smtp_client.h"
#include "export/formats/mail/smtp/smtp_text.h"

namespace {

// Commas and blanks both separate entries, and leading blanks are dropped. An empty entry between
// two commas, or after a trailing comma, is kept. A quoted entry is unquoted with doubled quotes
// made single. Empty text gives an empty list.
TEST(SmtpText, SplitRecipients) {
  const struct {
    const char* Text;
    QStringList Parts;
  } cases[] = {
      {"a@x.com, b@y.com", {"a@x.com", "b@y.com"}},
      {"  a@x.com b@y.com", {"a@x.com", "b@y.com"}},
      {"a@x.com,,b@y.com", {"a@x.com", "", "b@y.com"}},
      {"a@x.com,", {"a@x.com", ""}},
      {"\"Ana \"\"la\"\" <a@x.com>\",b@y.com", {"Ana \"la\" <a@x.com>", "b@y.com"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitRecipients(QString::fromUtf8(c.Text)), c.Parts) << c.Text;
}

// The bare address is the part with the '@', or empty when there is none. The encoded form puts a
// display name into an encoded word before the bracketed address, and text without any address is
// encoded whole.
TEST(SmtpText, Addresses) {
  const struct {
    const char* Text;
    const char* Bare;
    const char* Encoded;
  } cases[] = {
      {"ana@example.com", "ana@example.com", "<ana@example.com>"},
      {"Ana <ana@example.com>", "ana@example.com", "=?utf-8?B?QW5hIA==?=<ana@example.com>"},
      {"Ana ana@example.com", "ana@example.com", "=?utf-8?B?QW5h?=< ana@example.com>"},
      {"sin arroba", "", "=?utf-8?B?c2luIGFycm9iYQ==?="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BareAddress(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Bare)) << c.Text;
    EXPECT_EQ(EncodedAddress(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Encoded)) << c.Text;
  }
  // The domain is the text after '@', or the whole text when it has no '@'.
  EXPECT_EQ(SenderDomain("yo@correo.example"), "correo.example");
  EXPECT_EQ(SenderDomain("localhost"), "localhost");
}

TEST(SmtpText, EncodedWordsAndBase64) {
  // Empty text gives an empty result rather than an encoded word with no content.
  EXPECT_EQ(EncodedWord(QString()), QString());
  EXPECT_EQ(EncodedWord(QStringLiteral("Factura nº 7")), "=?utf-8?B?RmFjdHVyYSBuwrogNw==?=");
  EXPECT_EQ(Base64Encode("ana"), "YW5h");
  EXPECT_EQ(Base64Decode("YW5h"), "ana");
  EXPECT_EQ(Base64Decode("c2VjcmV0bw=="), "secreto");
  // Characters outside the alphabet count as zero bits instead of failing.
  EXPECT_EQ(Base64Decode("YW*h").size(), 3);
}

TEST(SmtpText, DatesAndErrorTexts) {
  const QDateTime local(QDate(2013, 3, 5), QTime(15, 7, 9), QTimeZone(3600));
  // The date is turned into GMT: 15:07:09 at an offset of +3600 seconds becomes 14:07:09.
  EXPECT_EQ(MailDate(local), "Tue, 05 Mar 2013 14:07:09 GMT");
  EXPECT_EQ(SocketErrorText(10061), "Connection refused.(10061)");
  EXPECT_EQ(SocketErrorText(11001), "Host not found.(11001)");
  // A code with no known text still shows the number in parentheses.
  EXPECT_EQ(SocketErrorText(12345), "Unknown error(12345)");
  EXPECT_EQ(ContentTypeOf("/tmp/x.pdf"), "application/pdf");
  // A name without an extension falls back to application/octet-stream.
  EXPECT_EQ(ContentTypeOf("/tmp/frA1b2C3"), "application/octet-stream");
}

// A connection that records what the client sends.
class TRecordingTransport : public TfrxSMTPTransport {
 public:
  void Send(const QByteArray& Bytes) override { Sent += Bytes; }
  // Nothing is ever pending, so each write counts as already flushed.
  qint64 BytesToWrite() const override { return 0; }
  // Only records the request; encryption counts as done once the test sets Secure and calls
  // DoEncrypted.
  void StartEncryption() override { EncryptionStarted = true; }
  bool Encrypted() const override { return Secure; }

  QByteArray Sent;
  bool EncryptionStarted = false;
  bool Secure = false;
};

// A dialogue driven by hand: each Reply is one read from the server; the
// commands sent in answer are taken from the transport.
class SmtpDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    Client.Host = "mail.example";
    Client.MailFrom = "Yo <yo@example.com>";
    Client.MailTo = "uno@example.com, dos@example.com";
    Client.MailSubject = "Informe";
    Client.MailText = "Hola\r\n";
    // The transport is attached before BeginDialogue and DoConnect, which start sending through it
    // at once.
    Client.AttachTransport(&Transport);
  }
  // Connects with the settings the test made.
  void Begin() {
    Client.BeginDialogue();
    Client.DoConnect();
  }
  // What the client sent since the last call.
  QByteArray Said() {
    // The buffer is copied and then cleared, so each check sees only what was sent since the
    // previous one.
    const QByteArray sent = Transport.Sent;
    Transport.Sent.clear();
    return sent;
  }
  // One call is one read: the text may hold several lines, or part of one.
  void Reply(const char* Lines) { Client.DoRead(Lines); }

  TRecordingTransport Transport;
  TfrxSMTPClient Client;
};

TEST_F(SmtpDialogue, WithoutLoginTheEnvelopeFollowsTheEhloReply) {
  Begin();
  EXPECT_EQ(Said(), "EHLO example.com\r\n");
  Reply("220 mail.example ESMTP\r\n250-mail.example\r\n");
  // A "250-" line continues the reply, so the client waits for the final "250 " line.
  EXPECT_EQ(Said(), "");
  Reply("250 HELP\r\n");
  EXPECT_EQ(Said(), "MAIL FROM: <yo@example.com>\r\n");
  Reply("250 OK\r\n");
  // Both RCPT commands go out together after a single reply to MAIL FROM, and DATA waits for both
  // answers.
  EXPECT_EQ(Said(), "RCPT TO: <uno@example.com>\r\nRCPT TO: <dos@example.com>\r\n");
  Reply("250 OK\r\n250 OK\r\n");
  EXPECT_EQ(Said(), "DATA\r\n");
  Reply("354 go ahead\r\n");
  const QByteArray message = Said();
  EXPECT_TRUE(message.startsWith("Date: "));
  // The message is ended by a line holding only a dot.
  EXPECT_TRUE(message.endsWith("\r\n.\r\n"));
  Reply("250 accepted\r\n");
  EXPECT_EQ(Said(), "QUIT\r\n");
  Reply("221 bye\r\n");
  // The 221 reply to QUIT ends the dialogue.
  EXPECT_FALSE(Client.Active());
  Client.Disconnect();
  EXPECT_TRUE(Client.Errors.isEmpty()) << Client.Errors.join('\n').toStdString();
}

TEST_F(SmtpDialogue, StartTlsComesBeforeTheLoginWhichTheLogMasks) {
  Client.User = "ana";
  Client.Password = "secreto";
  Begin();
  Said();
  Reply("220 hi\r\n250-mail.example\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n");
  EXPECT_EQ(Said(), "STARTTLS\r\n");
  // The server's 220 to STARTTLS makes the client start encryption, and it sends nothing more
  // until DoEncrypted reports the secure connection.
  Reply("220 go ahead\r\n");
  EXPECT_TRUE(Transport.EncryptionStarted);
  Transport.Secure = true;
  Client.DoEncrypted();
  // Capabilities are asked for again over the encrypted connection.
  EXPECT_EQ(Said(), "EHLO example.com\r\n");
  Reply("250-mail.example\r\n250 AUTH LOGIN\r\n");
  EXPECT_EQ(Said(), "AUTH LOGIN\r\n");
  Reply("334 VXNlcm5hbWU6\r\n");
  // The user name and then the password are each sent in Base64, one per 334 prompt.
  EXPECT_EQ(Said(), "YW5h\r\n");
  Reply("334 UGFzc3dvcmQ6\r\n");
  EXPECT_EQ(Said(), "c2VjcmV0bw==\r\n");
  Reply("235 ok\r\n");
  EXPECT_EQ(Said(), "MAIL FROM: <yo@example.com>\r\n");
  const QString log = Client.Log().join('\n');
  EXPECT_FALSE(log.contains("secreto"));
  EXPECT_FALSE(log.contains("c2VjcmV0bw"));
  EXPECT_FALSE(log.contains("YW5h"));
  // Each credential line appears in the log as ">****", so there are two.
  EXPECT_EQ(Client.Log().count(">****"), 2);
}

TEST_F(SmtpDialogue, NoPasswordCrossesAnUnencryptedConnectionUnlessAllowed) {
  Client.User = "ana";
  Client.Password = "secreto";
  Begin();
  Said();
  Reply("220 hi\r\n250-mail.example\r\n250 AUTH LOGIN\r\n");
  // Without STARTTLS on offer and without permission, the client sends QUIT instead of AUTH and
  // records an error.
  EXPECT_EQ(Said(), "QUIT\r\n");
  EXPECT_FALSE(Client.Active());
  Client.Disconnect();
  ASSERT_EQ(Client.Errors.size(), 1);
  EXPECT_TRUE(Client.Errors[0].contains("no se envía sin cifrar")) << Client.Errors[0].toStdString();

  TRecordingTransport plain;
  TfrxSMTPClient allowed;
  allowed.User = "ana";
  // The second client has a User but no Password set, and with permission it still goes on to AUTH
  // LOGIN over the plain connection.
  allowed.AllowInsecureAuth = true;
  allowed.AttachTransport(&plain);
  allowed.BeginDialogue();
  allowed.DoConnect();
  allowed.DoRead("220 hi\r\n250 AUTH LOGIN\r\n");
  EXPECT_TRUE(plain.Sent.endsWith("AUTH LOGIN\r\n"));
}

TEST(SmtpRefusal, EndsTheDialogueWithTheServersLine) {
  const struct {
    const char* Step;
    const char* Refusal;
  } cases[] = {
      {"250 OK\r\n", "550 5.1.1 <dos@example.com>: Recipient address rejected"},
      {"", "535 5.7.8 Authentication credentials invalid"},
  };
  for (const auto& c : cases) {
    TRecordingTransport transport;
    TfrxSMTPClient client;
    client.MailFrom = "yo@example.com";
    client.MailTo = "uno@example.com,dos@example.com";
    client.AttachTransport(&transport);
    client.BeginDialogue();
    client.DoConnect();
    // Each reply text ends with a 354 that comes after the refusal; by then the dialogue has
    // ended, so it must get no answer.
    client.DoRead(QByteArray("220 hi\r\n250 ok\r\n") + c.Step + c.Refusal + "\r\n354 go ahead\r\n");
    EXPECT_FALSE(client.Active());
    // The later "354" is not answered with the message.
    EXPECT_FALSE(transport.Sent.contains("Date:")) << c.Refusal;
    EXPECT_TRUE(transport.Sent.endsWith("QUIT\r\n"));
    client.Disconnect();
    // Errors holds exactly the refused server line, without its CR LF.
    EXPECT_EQ(client.Errors, QStringList{c.Refusal});
  }
}

TEST_F(SmtpDialogue, RepliesSplitAcrossReadsAndGarbageLines) {
  Begin();
  Said();
  // The greeting and the reply after it arrive split across reads and are joined before they are
  // read as lines.
  Reply("22");
  Reply("0 hi\r");
  Reply("\n250 HE");
  EXPECT_EQ(Said(), "");
  Reply("LP\r\n");
  EXPECT_EQ(Said(), "MAIL FROM: <yo@example.com>\r\n");
  // A line without a reply code ends the dialogue with a receive error, and the valid 250 after it
  // gets no answer.
  Reply("xyz\r\n250 OK\r\n");
  EXPECT_EQ(Said(), "");
  ASSERT_EQ(Client.Errors.size(), 1);
  EXPECT_TRUE(Client.Errors[0].startsWith("Data receive error: "));
}

TEST_F(SmtpDialogue, AnEndlessReplyLineEndsTheDialogue) {
  Begin();
  Said();
  // Each read adds 4096 bytes with no line end. Sixteen reads make 65536 bytes, so the limit is
  // crossed within the loop's cap of 100 reads.
  for (int i = 0; i < 100 && Client.Active(); ++i) Reply(QByteArray(4096, '2').constData());
  EXPECT_FALSE(Client.Active());
  // The dialogue is ended with QUIT even though the overlong line was never finished.
  EXPECT_EQ(Said(), "QUIT\r\n");
  ASSERT_EQ(Client.Errors.size(), 1);
  EXPECT_TRUE(Client.Errors[0].contains("longer than 65536 bytes")) << Client.Errors[0].toStdString();
}

TEST_F(SmtpDialogue, TheServerClosingWithoutGoodbyeIsAnError) {
  Begin();
  Reply("220 hi\r\n250 HELP\r\n");
  // A disconnect before the reply to QUIT is an error, and the last server line received becomes
  // its text.
  Client.DoDisconnect();
  EXPECT_EQ(Client.Errors, QStringList{"250 HELP"});

  TRecordingTransport transport;
  TfrxSMTPClient silent;
  silent.AttachTransport(&transport);
  silent.BeginDialogue();
  silent.DoConnect();
  silent.DoDisconnect();
  // Without any reply at all, the error is the socket text for that code.
  EXPECT_EQ(silent.Errors, QStringList{SocketErrorText(10054)});
}

TEST(SmtpMessage, HeadersBodyAndAttachments) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("a.pdf");
  const QString empty = dir.filePath("vacío.txt");
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(120, 'x'));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  }
  TRecordingTransport transport;
  TfrxSMTPClient client;
  client.MailFrom = "yo@example.com";
  // The recipient and subject both carry a CR LF followed by a header, which must not end up as a
  // header line of its own.
  client.MailTo = "uno@example.com\r\nBcc: espia@example.com";
  client.MailSubject = "Factura nº 7\r\nBcc: espia@example.com";
  client.Organization = "Quorvanta";
  client.ConfirmReading = true;
  client.MailText = "Hola\n.linea con punto\nFin";
  // "path=name" attaches a file under another name, and a plain path keeps the file's own name.
  // The missing file is skipped.
  client.MailFiles = {pdf + "=Factura nº 7.pdf", empty, dir.filePath("no-existe.pdf")};
  client.AttachTransport(&transport);
  client.BeginDialogue();
  client.DoConnect();
  // Cleared so that only what follows the replies is checked.
  transport.Sent.clear();
  client.DoRead("220 hi\r\n250 ok\r\n250 ok\r\n250 ok\r\n354 go\r\n");
  const QByteArray m = transport.Sent;

  // No header gains a line of its own from a setting.
  for (const QByteArray& line : m.split('\n')) EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
  EXPECT_TRUE(m.contains("\r\nOrganization: =?utf-8?B?UXVvcnZhbnRh?=\r\n"));
  EXPECT_TRUE(m.contains("\r\nReturn-Receipt-To: <yo@example.com>\r\n"));
  EXPECT_TRUE(m.contains("\r\nMessage-ID: <"));
  // Blanks, line ends among them, separate recipients.
  EXPECT_TRUE(m.contains("\r\nTo: <uno@example.com>,=?utf-8?B?QmNjOg==?=,<espia@example.com>\r\n"));
  // Bare line ends become CR LF and a leading dot is doubled.
  EXPECT_TRUE(m.contains("\r\n\r\nHola\r\n..linea con punto\r\nFin\r\n--"));
  EXPECT_TRUE(m.contains("Content-Type: application/pdf; name=\"=?utf-8?B?RmFjdHVyYSBuwrogNy5wZGY=?=\"\r\n"));
  EXPECT_TRUE(m.contains("filename=\"=?utf-8?B?RmFjdHVyYSBuwrogNy5wZGY=?=\"\r\n\r\n"));
  // 120 bytes: two full 57-byte lines of 76 characters and the rest.
  const QByteArray encoded = QByteArray(120, 'x').toBase64();
  // 120 bytes give 160 Base64 characters: 76 + 76 + 8.
  EXPECT_TRUE(
      m.contains("\r\n\r\n" + encoded.left(76) + "\r\n" + encoded.mid(76, 76) + "\r\n" + encoded.mid(152) + "\r\n--"));
  // An empty file is one empty line; a missing one is left out.
  EXPECT_TRUE(m.contains("Content-Type: text/plain; name=\"=?utf-8?B?dmFjw61vLnR4dA==?=\""));
  // The empty attachment's body is a single empty line between its headers and the next boundary.
  EXPECT_TRUE(m.contains("\"\r\n\r\n\r\n\r\n--"));
  EXPECT_FALSE(m.contains("no-existe"));
  EXPECT_TRUE(m.endsWith("--\r\n.\r\n"));
}

}  // namespace
