#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TfrxProgressDisplay;
class TfrxSMTPClientThread;

// What the dialogue needs of its connection. The socket holder gives the
// real one; tests and the fuzz target give one that records what is sent.
class TfrxSMTPTransport {
 public:
  virtual ~TfrxSMTPTransport() = default;
  // Queues bytes for the server.
  virtual void Send(const QByteArray& Bytes) = 0;
  // Bytes queued and not yet handed to the network.
  virtual qint64 BytesToWrite() const = 0;
  // Starts TLS on the open connection (after the server's "220" to STARTTLS);
  // the holder calls DoEncrypted when the handshake is done.
  virtual void StartEncryption() = 0;
  virtual bool Encrypted() const = 0;
};

// Sends one e-mail message with attachments to a mail server: one Open runs
// the whole SMTP dialogue on the calling (GUI) thread, letting the event
// loop run, and leaves its outcome in Errors (empty when the server took
// the message).
//
// The dialogue does not wait for the reply to each command: it moves on at
// each "250" line and relies on the server answering in order. Before the
// first command that matters (AUTH or MAIL FROM) it reads the whole EHLO
// reply: when the server offers STARTTLS the connection is encrypted and
// EHLO repeated, so that neither the login nor the message travels in clear
// text. Port 465 is TLS from the first byte. A password is sent over an
// unencrypted connection only with AllowInsecureAuth.
class TfrxSMTPClient {
 public:
  TfrxSMTPClient();
  ~TfrxSMTPClient();
  TfrxSMTPClient(const TfrxSMTPClient&) = delete;
  TfrxSMTPClient& operator=(const TfrxSMTPClient&) = delete;

  // --- settings ---
  QString Host = QStringLiteral("127.0.0.1");
  int Port = 25;
  // Seconds without progress after which the dialogue gives up.
  int TimeOut = 60;
  // AUTH LOGIN user; empty: no authentication.
  QString User;
  QString Password;
  QString MailFrom;
  // Recipients separated by commas or blanks (see SplitRecipients).
  QString MailTo;
  QString MailCc;
  QString MailBcc;
  QString MailSubject;
  QString MailText;
  // Attachments: a path, or a path, "=" and the name the recipient sees.
  QStringList MailFiles;
  bool ShowProgress = false;
  QString Organization;
  // Asks the recipient's program for a read confirmation.
  bool ConfirmReading = false;
  // Text file that receives the dialogue (passwords masked); empty: none.
  QString LogFile;
  // The user accepts that the password crosses an unencrypted connection
  // to this server.
  bool AllowInsecureAuth = false;

  // --- outcome ---
  QStringList Errors;
  bool Breaked() const { return FBreaked; }
  bool Active() const { return FActive; }
  // The dialogue as logged: ">" commands sent, "<" lines received.
  const QStringList& Log() const { return FLog; }

  // Setting true runs Connect, false Disconnect.
  void SetActive(bool Value);
  // One whole dialogue with the server; returns when it has ended.
  void Open() { SetActive(true); }
  // Ends a running dialogue.
  void Close();
  void Connect();
  void Disconnect();

  // --- events of the connection ---
  // The TCP connection is up (for port 465: the TLS session is up).
  void DoConnect();
  // Bytes arrived from the server.
  void DoRead(const QByteArray& Bytes);
  // The TLS handshake after STARTTLS is done.
  void DoEncrypted();
  // The server closed the connection.
  void DoDisconnect();
  // A socket error: Code is the error number SocketErrorText knows, Detail
  // the system's own description when it adds something (TLS failures).
  void DoError(int Code, const QString& Detail = {});
  // All queued bytes were handed to the network.
  void DoSent();

  // A dialogue over Transport instead of a socket, driven by calling the
  // events above between BeginDialogue and EndDialogue (what Connect does
  // before and after waiting): for tests and fuzzing of the state machine.
  void AttachTransport(TfrxSMTPTransport* Transport) { FTransport = Transport; }
  void BeginDialogue();
  void EndDialogue();

 private:
  void WaitLoop();
  void EndWaiting();
  QString EhloDomain() const;
  // False when the rest of the read is not to be handled.
  bool HandleLine(const QByteArray& Line);
  void Negotiate(const QByteArray& Line);
  void Ready();
  void React();
  void SendCommand(const QString& Command);
  void SendMessage();
  QByteArray ComposeMessage() const;
  void Fail(const QString& Text);
  void SaveLog();

  std::unique_ptr<TfrxSMTPClientThread> FThread;
  TfrxSMTPTransport* FTransport = nullptr;
  std::unique_ptr<TfrxProgressDisplay> FProgress;
  class QEventLoop* FLoop = nullptr;

  bool FActive = false;
  bool FBreaked = false;
  bool FConnected = false;
  // The dialogue was ended here, its reason already in Errors.
  bool FFailed = false;
  QByteArray FAnswer;
  QByteArray FPartial;  // a line whose end has not arrived yet
  int FCode = 0;
  QString FAuth;
  bool FAccepted = false;
  bool FSending = false;
  bool F210Flag = false;
  bool F215Flag = false;
  bool F200Flag = false;
  QStringList FRcptList;
  QStringList FLog;

  // Before AUTH and MAIL FROM: reading the greeting, the EHLO reply, waiting
  // for the answer to STARTTLS or for the TLS handshake; then ready.
  enum class TPhase { Greeting, Ehlo, StartTls, Handshake, Ready };
  TPhase FPhase = TPhase::Greeting;
  bool FOffersStartTls = false;
};
