#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "export/core/export_filter.h"
#include "platform/string_list.h"

struct TfrxExportFormat;

// Sends a report by e-mail: Start exports it through another filter (its
// ExportFilter, as a slave writing temporary files) or saves the prepared
// report itself, attaches the result and hands the message to the SMTP
// client. Start always returns false, so the export walk sends no pages to
// this filter.
class TfrxMailExport : public TfrxCustomExportFilter {
 public:
  // The application's own sender; an empty result means the mail was sent.
  using TfrxOnSendMailEvent = std::function<QString(
      const QString& Server, int Port, const QString& UserField, const QString& PasswordField, const QString& FromField,
      const QString& ToField, const QString& SubjectField, const QString& CompanyField, const QString& TextField,
      const QStringList& FileNames, int Timeout, bool ConfurmReading)>;

  TfrxMailExport();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Recipients separated by commas.
  QString Address;
  QString Subject;
  // Text of the message.
  TStringList Lines;
  // The attached filter shows its own settings dialog.
  bool ShowExportDialog = true;
  QString FromMail;
  // Used by the signature builder and the stored settings only.
  QString FromName;
  // The Organization header.
  QString FromCompany;
  // Appended to the text.
  TStringList Signature;
  QString SmtpHost;
  int SmtpPort = 25;
  // AUTH LOGIN user; empty: no authentication.
  QString Login;
  QString Password;
  // The dialog reads and writes the report's settings store.
  bool UseIniFile = true;
  // Receives the SMTP dialogue; empty: no log.
  QString LogFile;
  // Seconds a send may go without progress.
  int TimeOut = 60;
  // Asks for a read confirmation (the name as stored files spell it).
  bool ConfurmReading = false;
  // The password may cross an unencrypted connection to SmtpHost.
  bool AllowInsecureAuth = false;
  TfrxOnSendMailEvent OnSendMail;

  // The filter whose output is attached; null attaches the prepared report.
  TfrxCustomExportFilter* ExportFilter = nullptr;

  QString GetDescription() const override;
  QString ShortName() const override { return QStringLiteral("mail"); }
  int ShowModal() override;
  bool Start() override;
  void ExportObject(TfrxComponent&) override {}

  // Sends one message; the error text, empty on success.
  QString Mail(const QString& Server, int Port, const QString& UserField, const QString& PasswordField,
               const QString& FromField, const QString& ToField, const QString& SubjectField,
               const QString& CompanyField, const QString& TextField, const QStringList& FileNames, int Timeout,
               bool ConfurmReading);

  // The dialog's format list: every registered filter but the dot-matrix
  // and mail ones, in registry order, then null for the prepared report.
  static std::vector<TfrxCustomExportFilter*> ExportChoices();

 private:
  QString AttachmentName() const;
  QStringList ExportAttachment(const QString& Name);
  QString MessageText() const;
  void Send(const QStringList& Attachments, int Timeout, bool ConfirmReading);

  // The attached filter's SlaveExport, put back after a send.
  bool FOldSlaveStatus = false;
};

// What the settings dialog shows and edits; ShowModal fills it from the
// settings store or the filter's properties and takes it back on OK.
struct TfrxMailDialogFields {
  QString Address, Subject;
  QStringList Lines;
  QStringList RecentAddresses, RecentSubjects;
  bool ConfirmReading = false;
  // The format list (ExportChoices) and the selected entry.
  std::vector<TfrxCustomExportFilter*> Formats;
  int FormatIndex = 0;
  bool AdvancedSettings = true;
  // The attachment group is hidden for a slave mail export.
  bool ShowAttachment = true;
  QString FromName, FromAddress, Organization;
  QStringList Signature;
  QString Host, Port = QStringLiteral("25"), Login, Password, Timeout = QStringLiteral("60");
  bool AllowInsecureAuth = false;
  // "Recordar propiedades": shown only with a settings store.
  bool ShowRemember = false;
  bool Remember = false;
};

// The dialog the GUI installs; it returns the modal result (1 = OK). With
// none installed ShowModal goes on without asking.
using TfrxMailDialogFunction = std::function<int(TfrxMailExport&, TfrxMailDialogFields&)>;
void frxSetMailExportDialog(TfrxMailDialogFunction Dialog);

// The signature the "Construir" button makes.
QStringList BuildMailSignature(const QString& FromName, const QString& FromAddress, const QString& Organization);

// The format as the window and the command line offer it (mail_registration.cpp).
TfrxExportFormat frxMailExportFormat();
