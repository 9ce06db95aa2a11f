#include "export/formats/mail/smtp/smtp_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <chrono>

#include "export/core/export_ui.h"
#include "export/formats/mail/smtp/smtp_socket.h"
#include "export/formats/mail/smtp/smtp_text.h"
#include "platform/exception.h"
#include "platform/md5.h"
#include "storage/code_page.h"
#include "storage/resources.h"

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr qsizetype kMaxReplyLine = 65536;

QByteArray Local8Bit(const QString& Text) { return QByteArray::fromStdString(EncodeCodePage(Text)); }

// The text in lines ended by CR LF whatever ended them before, so that no
// bare CR or LF reaches the server (a lone "\n.\n" could otherwise end the
// message early on some servers).
QStringList TextLines(const QString& Text) {
  QString text = Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QStringList lines = text.split('\n');
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// What a quoted header parameter may hold.
QString QuotedParameter(const QString& Text) { return WithoutLineBreaks(Text).remove('"'); }

quint32 TickCount() {
  using namespace std::chrono;
  return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString DateTimeText(const QDateTime& Time) { return Time.toString(QStringLiteral("dd/MM/yyyy H:mm:ss")); }

// A reply line of the EHLO answer that ends the reply ("250 x", not "250-x").
bool LastLineOfReply(const QByteArray& Line) { return Line.size() <= 3 || Line[3] != '-'; }

}  // namespace

TfrxSMTPClient::TfrxSMTPClient() = default;

TfrxSMTPClient::~TfrxSMTPClient() { Close(); }

void TfrxSMTPClient::SetActive(bool Value) {
  if (Value)
    Connect();
  else
    Disconnect();
}

void TfrxSMTPClient::Close() {
  FBreaked = true;
  SetActive(false);
}

void TfrxSMTPClient::BeginDialogue() {
  FLog.clear();
  if (!LogFile.isEmpty() && QFileInfo(LogFile).isFile()) {
    QFile file(LogFile);
    if (file.open(QIODevice::ReadOnly)) FLog = TextLines(QString::fromUtf8(file.readAll()));
  }
  FLog << DateTimeText(QDateTime::currentDateTime());
  Errors.clear();
  FActive = true;
  FConnected = false;
  FFailed = false;
  F200Flag = F210Flag = F215Flag = false;
  FAnswer.clear();
  FPartial.clear();
}

void TfrxSMTPClient::Connect() {
  if (FActive) return;
  BeginDialogue();
  TfrxExportUserInterface* ui = ShowProgress ? frxExportUserInterface() : nullptr;
  if (ui) FProgress = ui->StartBarProgress(100, frxResources().Get("8924") + ' ' + MailTo);
  try {
    FThread = std::make_unique<TfrxSMTPClientThread>(*this);
    FTransport = FThread.get();
    FThread->Execute();
    WaitLoop();
  } catch (...) {
    FProgress.reset();
    Disconnect();
    throw;
  }
  FProgress.reset();
  Disconnect();
  EndDialogue();
}

void TfrxSMTPClient::EndDialogue() {
  FLog << QStringLiteral("---") + DateTimeText(QDateTime::currentDateTime());
  FLog << Errors;
  SaveLog();
}

void TfrxSMTPClient::SaveLog() {
  if (LogFile.isEmpty()) return;
  QSaveFile file(LogFile);
  if (!file.open(QIODevice::WriteOnly)) return;
  for (const QString& line : std::as_const(FLog)) file.write(line.toUtf8() + kCrLf);
  // A log that cannot be written must not turn a sent message into a failure.
  file.commit();
}

void TfrxSMTPClient::Disconnect() {
  if (FConnected) DoDisconnect();
  if (FThread) FThread->Terminate();
  FActive = false;
}

void TfrxSMTPClient::EndWaiting() {
  FActive = false;
  FSending = false;
  if (FLoop) FLoop->quit();
}

void TfrxSMTPClient::WaitLoop() {
  QEventLoop loop;
  FLoop = &loop;
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setInterval(100);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (FProgress && FProgress->Position() < 100) FProgress->Tick();
    if (!FActive || FBreaked) {
      loop.quit();
      return;
    }
    if (clock.elapsed() > qint64(TimeOut) * 1000) {
      Errors << QStringLiteral("Timeout expired (%1)").arg(TimeOut);
      loop.quit();
      return;
    }
    // Writing a long message is progress, however long it takes.
    if (FSending) clock.restart();
  });
  tick.start();
  if (FActive && !FBreaked) loop.exec();
  FLoop = nullptr;
}

// The domain EHLO names: that of the sender's address, without the angle
// bracket a "Name <address>" sender would leave on it.
QString TfrxSMTPClient::EhloDomain() const {
  const QString bare = BareAddress(MailFrom);
  return SenderDomain(bare.isEmpty() ? MailFrom : bare);
}

void TfrxSMTPClient::DoConnect() {
  FConnected = true;
  FRcptList = SplitRecipients(MailTo);
  FPhase = TPhase::Greeting;
  FOffersStartTls = false;
  SendCommand(QStringLiteral("EHLO ") + EhloDomain());
  FCode = 0;
  FAuth = User;
  FAccepted = false;
  FSending = false;
}

void TfrxSMTPClient::DoRead(const QByteArray& Bytes) {
  FPartial += Bytes;
  qsizetype start = 0;
  while (FActive && start < FPartial.size()) {
    qsizetype end = start;
    while (end < FPartial.size() && FPartial[end] != '\r' && FPartial[end] != '\n') ++end;
    // A line whose end has not arrived, or a CR that may be followed by LF,
    // waits for the next read.
    if (end == FPartial.size() || (FPartial[end] == '\r' && end + 1 == FPartial.size())) break;
    const QByteArray line = FPartial.mid(start, end - start);
    start = end + (FPartial[end] == '\r' && FPartial[end + 1] == '\n' ? 2 : 1);
    if (line.isEmpty()) continue;
    bool handled = false;
    try {
      handled = HandleLine(line);
    } catch (const Exception& e) {
      Errors << QStringLiteral("Data receive error: ") + e.Message();
      // The server is reading the message: nothing more can be said to it.
      if (FSending) {
        FFailed = true;
        EndWaiting();
      }
    }
    if (!handled) {
      // The rest of this read is not handled; the dialogue goes on.
      start = FPartial.size();
    }
  }
  FPartial.remove(0, start);
  // Reply lines are short (512 bytes at most); a server that sends an
  // endless one is not speaking SMTP, and would cost a rescan per read.
  if (FActive && FPartial.size() > kMaxReplyLine) {
    FPartial.clear();
    Fail(QStringLiteral("Data receive error: a reply line longer than %1 bytes").arg(kMaxReplyLine));
  }
}

bool TfrxSMTPClient::HandleLine(const QByteArray& Line) {
  FAnswer = Line;
  FLog << QStringLiteral("<") + QString::fromLatin1(Line);
  bool number = Line.size() >= 3;
  for (int i = 0; number && i < 3; ++i) number = Line[i] >= '0' && Line[i] <= '9';
  if (!number) {
    Errors << QStringLiteral("Data receive error: '%1' is not a valid integer value")
                  .arg(QString::fromLatin1(Line.left(3)));
    return false;
  }
  FCode = Line.left(3).toInt();
  // A refusal ends the dialogue: the message must not go to some of the
  // recipients, or without its sender, while the sender hears of success.
  if (FCode >= 400 && FPhase != TPhase::Greeting) {
    Fail(QString::fromLatin1(Line));
    return false;
  }
  if (FPhase != TPhase::Ready) {
    Negotiate(Line);
    return true;
  }
  if (FCode == 235) {
    FCode = 220;
    FAccepted = true;
  }
  // The server's goodbye: the client closes the connection (servers may
  // wait for that after a TLS session).
  if (FCode == 221) {
    EndWaiting();
    return false;
  }
  React();
  return true;
}

void TfrxSMTPClient::Negotiate(const QByteArray& Line) {
  switch (FPhase) {
    case TPhase::Greeting:
      if (FCode >= 400) {
        Fail(QString::fromLatin1(Line));
      } else if (LastLineOfReply(Line)) {
        FPhase = TPhase::Ehlo;
      }
      break;
    case TPhase::Ehlo:
      if (Line.mid(4).trimmed().toUpper() == "STARTTLS") FOffersStartTls = true;
      if (!LastLineOfReply(Line)) break;
      if (FOffersStartTls && !FTransport->Encrypted()) {
        FPhase = TPhase::StartTls;
        SendCommand(QStringLiteral("STARTTLS"));
      } else {
        FPhase = TPhase::Ready;
        // What the greeting starts: the login or the envelope.
        FCode = 220;
        React();
      }
      break;
    case TPhase::StartTls:
      if (FCode == 220) {
        FPhase = TPhase::Handshake;
        FTransport->StartEncryption();
      }
      break;
    case TPhase::Handshake:
    case TPhase::Ready:
      break;
  }
}

void TfrxSMTPClient::DoEncrypted() {
  if (FPhase != TPhase::Handshake) return;
  // What the server said before TLS counts no more.
  FOffersStartTls = false;
  FPhase = TPhase::Ehlo;
  SendCommand(QStringLiteral("EHLO ") + EhloDomain());
}

void TfrxSMTPClient::React() {
  if (!User.isEmpty() && !FAccepted && FCode == 220) {
    if (!FTransport->Encrypted() && !AllowInsecureAuth) {
      Fail(QStringLiteral("El servidor %1 no ofrece una conexión cifrada: la contraseña no se envía sin cifrar. "
                          "Permita la contraseña sin cifrar para este servidor solo si confía en la red.")
               .arg(Host));
      return;
    }
    SendCommand(QStringLiteral("AUTH LOGIN"));
  } else if (FCode == 334) {
    const QByteArray answer = Base64Encode(Local8Bit(FAuth));
    FTransport->Send(answer + kCrLf);
    FLog << QStringLiteral(">****");
    FAuth = Password;
  } else if (FCode == 220) {
    SendCommand(QStringLiteral("MAIL FROM: <") + BareAddress(MailFrom) + '>');
    F210Flag = true;
  } else if (FCode == 250 && F210Flag) {
    for (const QString& recipient : std::as_const(FRcptList))
      SendCommand(QStringLiteral("RCPT TO: <") + BareAddress(recipient) + '>');
    F210Flag = false;
    F215Flag = true;
  } else if (FCode == 250 && F215Flag) {
    SendCommand(QStringLiteral("DATA"));
    F215Flag = false;
  } else if (FCode == 250 && F200Flag) {
    SendCommand(QStringLiteral("QUIT"));
    F200Flag = false;
  } else if (FCode == 354) {
    SendMessage();
  }
}

void TfrxSMTPClient::SendCommand(const QString& Command) {
  // Nothing taken from a setting can add a command of its own.
  const QByteArray bytes = Local8Bit(WithoutLineBreaks(Command)) + kCrLf;
  FLog << QStringLiteral(">") + QString::fromLatin1(bytes);
  FTransport->Send(bytes);
}

void TfrxSMTPClient::Fail(const QString& Text) {
  Errors << Text;
  FFailed = true;
  SendCommand(QStringLiteral("QUIT"));
  EndWaiting();
}

void TfrxSMTPClient::SendMessage() {
  // A failure here is handled by the read that got the "354" (DoRead).
  FSending = true;
  const QByteArray message = ComposeMessage();
  FLog << QStringLiteral(">message(skipped)");
  FTransport->Send(message);
  F200Flag = true;
  FSending = FTransport->BytesToWrite() > 0;
}

void TfrxSMTPClient::DoSent() { FSending = false; }

QByteArray TfrxSMTPClient::ComposeMessage() const {
  const QString from = WithoutLineBreaks(MailFrom);
  const QDateTime now = QDateTime::currentDateTime();
  QByteArray m;
  const auto Line = [&m](const QString& Text) { m += Local8Bit(Text) + kCrLf; };

  Line(QStringLiteral("Date: ") + MailDate(now));
  Line(QStringLiteral("From: ") + EncodedAddress(from));
  Line(QStringLiteral("Reply-To: ") + EncodedAddress(from));
  if (!Organization.isEmpty()) Line(QStringLiteral("Organization: ") + EncodedWord(Organization));
  Line(QStringLiteral("X-Priority: 3 (Normal)"));
  if (ConfirmReading) {
    Line(QStringLiteral("X-Confirm-Reading-To: ") + EncodedAddress(from));
    Line(QStringLiteral("Return-Receipt-To: ") + EncodedAddress(from));
  }
  QString domain = from;
  if (const qsizetype at = from.indexOf('@'); at >= 0) {
    const qsizetype gt = from.indexOf('>', at);
    domain = from.mid(at, gt < 0 ? -1 : gt - at);
  }
  Line(QStringLiteral("Message-ID: <%1.%2%3>")
           .arg(TickCount())
           .arg(now.toString(QStringLiteral("yyyyMMddHHmmss")), domain));
  QStringList to;
  for (const QString& recipient : FRcptList) to << EncodedAddress(WithoutLineBreaks(recipient));
  Line(QStringLiteral("To: ") + to.join(','));
  if (!MailCc.isEmpty()) Line(QStringLiteral("CC: ") + EncodedAddress(WithoutLineBreaks(MailCc)));
  if (!MailBcc.isEmpty()) Line(QStringLiteral("BCC: ") + EncodedAddress(WithoutLineBreaks(MailBcc)));
  Line(QStringLiteral("Subject: ") + EncodedWord(MailSubject));
  const QString boundary = QStringLiteral("----------") +
                           QString::fromLatin1(TfrxMD5::Hash(Local8Bit(now.toString())).toHex().left(14)).toUpper();
  Line(QStringLiteral("MIME-Version: 1.0"));
  Line(QStringLiteral("Content-Type: multipart/mixed; boundary=\"") + boundary + '"');
  Line(QString());
  Line(QStringLiteral("--") + boundary);
  Line(QStringLiteral("Content-Type: text/plain; charset=utf-8"));
  Line(QStringLiteral("Content-Transfer-Encoding: 8bit"));
  m += kCrLf;
  if (!MailText.isEmpty()) {
    for (const QString& text : TextLines(MailText))
      m += (text.startsWith('.') ? QByteArrayLiteral(".") : QByteArray()) + text.toUtf8() + kCrLf;
  }

  for (const QString& entry : MailFiles) {
    const qsizetype equals = entry.indexOf('=');
    const QString path = equals >= 0 ? entry.left(equals) : entry;
    QFile file(path);
    if (!file.exists()) continue;
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QString shown = QuotedParameter(equals >= 0 ? entry.mid(equals + 1) : QFileInfo(path).fileName());
    Line(QStringLiteral("--") + boundary);
    Line(QStringLiteral("Content-Type: ") + ContentTypeOf(path) + QStringLiteral("; name=\"") + EncodedWord(shown) +
         '"');
    Line(QStringLiteral("Content-Transfer-Encoding: base64"));
    // A name that is not plain ASCII is encoded as in the name parameter, so
    // that the header holds 7-bit text only.
    bool ascii = true;
    for (const QChar c : shown) ascii = ascii && c.unicode() < 128;
    Line(QStringLiteral("Content-Disposition: attachment; filename=\"") + (ascii ? shown : EncodedWord(shown)) + '"');
    m += kCrLf;
    constexpr qint64 kChunk = 57;
    while (true) {
      const QByteArray chunk = file.read(kChunk);
      if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
      m += Base64Encode(chunk) + kCrLf;
      if (chunk.size() < kChunk) break;
    }
  }
  m += kCrLf + "--" + Local8Bit(boundary) + "--" + kCrLf;
  m += "." + kCrLf;
  return m;
}

void TfrxSMTPClient::DoDisconnect() {
  if (!FConnected) return;
  FConnected = false;
  if (!FFailed && !FAnswer.contains("221"))
    Errors << (FAnswer.isEmpty() ? SocketErrorText(10054) : QString::fromLatin1(FAnswer));
  EndWaiting();
}

void TfrxSMTPClient::DoError(int Code, const QString& Detail) {
  if (!FAnswer.isEmpty()) Errors << QString::fromLatin1(FAnswer);
  Errors << SocketErrorText(Code) + (Detail.isEmpty() ? QString() : QStringLiteral(" ") + Detail);
  FConnected = false;
  EndWaiting();
}
