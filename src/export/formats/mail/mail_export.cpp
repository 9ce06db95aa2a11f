/*
 * Sends a report by e-mail, either as the output of another export filter or as the prepared pages
 * themselves. ShowModal fills the dialog fields from the settings file or the export's properties,
 * runs the registered dialog and copies the answers back. Start runs the chosen filter as a slave
 * into files, or saves the pages to a temporary file, sends them and deletes them. Mail lets an
 * OnSendMail handler take the message, otherwise using the SMTP client.
 */
#include "export/formats/mail/mail_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "export/core/export_ui.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/mail/smtp/smtp_client.h"
#include "export/formats/mail/smtp/smtp_text.h"
#include "platform/property_builder.h"
#include "platform/scope_exit.h"
#include "platform/secret_store.h"
#include "platform/settings_store.h"
#include "storage/code_page.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "storage/resources.h"

namespace {

const QString kProperties = QStringLiteral("EmailExport.Properties");
// Recent addresses and subjects are kept as the names of entries with empty values; ShowModal
// reads back the names.
const QString kRecentAddresses = QStringLiteral("EmailExport.RecentAddresses");
const QString kRecentSubjects = QStringLiteral("EmailExport.RecentSubjects");
// The one server to which the password may go unencrypted, when the user
// allowed it; the allowance does not follow the settings to another host.
const QString kInsecureAuthHost = QStringLiteral("InsecureAuthHost");

// Empty until frxSetMailExportDialog sets it; while empty, ShowModal returns 1 with the values it
// gathered.
TfrxMailDialogFunction& MailDialog() {
  static TfrxMailDialogFunction dialog;
  return dialog;
}

// Login names are stored as Base64 of the text in the code page; From8BitBase64 reverses it.
QString Base64Of8Bit(const QString& Text) {
  return QString::fromLatin1(Base64Encode(QByteArray::fromStdString(EncodeCodePage(Text))));
}

QString From8BitBase64(const QString& Text) {
  const QByteArray bytes = Base64Decode(Text.toLatin1());
  return DecodeCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// A stored password: a remembered one (the desktop's keyring or the
// protected form), or the Base64 form earlier settings hold.
QString StoredPassword(const QString& Value, const TSecretOwner& Owner) {
  // The value itself tells which form it is, so one settings key serves both.
  return IsRememberedSecret(Value) ? RecallSecret(Value, Owner) : From8BitBase64(Value);
}

// The signature is stored as one value joined with CRLF; this turns it back into lines.
QStringList SplitLines(const QString& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines.Lines;
}

}  // namespace

TfrxMailExport::TfrxMailExport() = default;

const TClassInfo& TfrxMailExport::StaticClassInfo() {
  using P = TProperty<TfrxMailExport>;
  using M = TfrxMailExport;
  // Lines and Signature are published through accessors returning the export's own string lists,
  // so changing them through the property edits this object.
  static const TClassInfo info{
      "TfrxMailExport",
      &TfrxCustomExportFilter::StaticClassInfo(),
      nullptr,
      {
          P::Field("Address", &M::Address),
          P::Field("Subject", &M::Subject),
          P::Accessors("Lines", [](const M& m) { return const_cast<TStringList*>(&m.Lines); }),
          P::Field("ShowExportDialog", &M::ShowExportDialog).Default(1),
          P::Field("FromMail", &M::FromMail),
          P::Field("FromName", &M::FromName),
          P::Field("FromCompany", &M::FromCompany),
          P::Accessors("Signature", [](const M& m) { return const_cast<TStringList*>(&m.Signature); }),
          P::Field("SmtpHost", &M::SmtpHost),
          P::Field("SmtpPort", &M::SmtpPort).Default(25),
          P::Field("Login", &M::Login),
          P::Field("Password", &M::Password),
          P::Field("UseIniFile", &M::UseIniFile).Default(1),
          P::Field("LogFile", &M::LogFile),
          P::Field("TimeOut", &M::TimeOut).Default(60),
          P::Field("ConfurmReading", &M::ConfurmReading).Default(0),
          P::Field("AllowInsecureAuth", &M::AllowInsecureAuth).Default(0),
      }};
  return info;
}

QString TfrxMailExport::GetDescription() const { return frxResources().Get(QStringLiteral("EmailExport")); }

// Every registered filter except the dot-matrix and mail exports, followed by a null entry that
// stands for sending the prepared pages as an .fp3 attachment.
std::vector<TfrxCustomExportFilter*> TfrxMailExport::ExportChoices() {
  std::vector<TfrxCustomExportFilter*> choices;
  const TfrxExportFilterCollection& registry = ExportFilterRegistry();
  for (int i = 0; i < registry.Count(); ++i) {
    TfrxCustomExportFilter* filter = registry.Items(i).Filter;
    const QString name = filter->ClassName();
    if (name != QStringLiteral("TfrxDotMatrixExport") && name != QStringLiteral("TfrxMailExport"))
      choices.push_back(filter);
  }
  choices.push_back(nullptr);
  return choices;
}

int TfrxMailExport::ShowModal() {
  TfrxMailDialogFields f;
  f.ShowAttachment = !SlaveExport;
  f.Formats = ExportChoices();
  f.AdvancedSettings = ShowExportDialog;
  f.ShowRemember = UseIniFile;
  std::unique_ptr<TfrxSettingsStore> store;
  const QString iniFile = Report ? Report->IniFile : TfrxReport().IniFile;
  if (UseIniFile) store = std::make_unique<TfrxSettingsStore>(iniFile);

  // Stored settings take over only when their section exists; recipient, subject and text below
  // always come from the properties.
  if (store && store->SectionExists(kProperties)) {
    const auto Read = [&](const QString& Name, const QString& Default = {}) {
      return store->ReadString(kProperties, Name, Default);
    };
    f.FromName = Read(QStringLiteral("FromName"));
    f.FromAddress = Read(QStringLiteral("FromAddress"));
    f.Organization = Read(QStringLiteral("Organization"));
    f.Signature = SplitLines(Read(QStringLiteral("Signature")));
    f.Host = Read(QStringLiteral("SmtpHost"));
    f.Port = Read(QStringLiteral("SmtpPort"), QStringLiteral("25"));
    f.Login = From8BitBase64(Read(QStringLiteral("Login")));
    // The secret is looked up by settings file, host and login, the same key used when it is
    // remembered below.
    f.Password = StoredPassword(Read(QStringLiteral("Password")), {iniFile, f.Host, f.Login});
    // The allowance holds only for the host it was stored with: a stored host A with a current
    // host B gives false, and an empty host never allows it.
    f.AllowInsecureAuth = !f.Host.isEmpty() && Read(kInsecureAuthHost) == f.Host;
    // An index that the list no longer has selects its first entry.
    const int index = Read(QStringLiteral("LastUsedExport"), QStringLiteral("0")).toInt();
    // With five choices, a stored 7 or -1 gives 0.
    f.FormatIndex = index >= 0 && index < int(f.Formats.size()) ? index : 0;
    f.RecentAddresses = store->ValueNames(kRecentAddresses);
    f.RecentSubjects = store->ValueNames(kRecentSubjects);
    f.Timeout = Read(QStringLiteral("Timeout"), QStringLiteral("60"));
  } else {
    f.FromName = FromName;
    f.FromAddress = FromMail;
    f.Organization = FromCompany;
    f.Signature = Signature.Lines;
    f.Host = SmtpHost;
    f.Port = QString::number(SmtpPort);
    f.Login = Login;
    f.Password = Password;
    f.AllowInsecureAuth = AllowInsecureAuth;
    f.Timeout = QString::number(TimeOut);
    const auto chosen = std::find(f.Formats.begin(), f.Formats.end(), ExportFilter);
    // A filter not in the list, or no filter, selects the first entry rather than the trailing
    // null one.
    f.FormatIndex = ExportFilter && chosen != f.Formats.end() ? int(chosen - f.Formats.begin()) : 0;
  }
  f.Address = Address;
  f.Subject = Subject;
  f.Lines = Lines.Lines;

  if (MailDialog()) {
    const int result = MailDialog()(*this, f);
    // Any answer other than 1 leaves every property untouched and is passed back as it is.
    if (result != 1) return result;
  }

  Address = f.Address;
  FromName = f.FromName;
  FromMail = f.FromAddress;
  FromCompany = f.Organization;
  Signature.Lines = f.Signature;
  SmtpHost = f.Host;
  SmtpPort = f.Port.toInt();
  Login = f.Login;
  Password = f.Password;
  AllowInsecureAuth = f.AllowInsecureAuth;
  Subject = f.Subject;
  Lines.Lines = f.Lines;
  TimeOut = f.Timeout.toInt();
  ConfurmReading = f.ConfirmReading;

  // Remembering writes sender, server and login; the password goes through RememberSecret rather
  // than being written as typed.
  if (store && f.Remember) {
    const auto Write = [&](const QString& Name, const QString& Value) { store->WriteString(kProperties, Name, Value); };
    Write(QStringLiteral("FromName"), f.FromName);
    Write(QStringLiteral("FromAddress"), f.FromAddress);
    Write(QStringLiteral("Organization"), f.Organization);
    Write(QStringLiteral("Signature"), f.Signature.join(QStringLiteral("\r\n")));
    Write(QStringLiteral("SmtpHost"), f.Host);
    Write(QStringLiteral("SmtpPort"), f.Port);
    Write(QStringLiteral("Login"), Base64Of8Bit(f.Login));
    Write(QStringLiteral("Password"), RememberSecret({iniFile, f.Host, f.Login}, f.Password));
    // An empty value here clears an allowance stored for any earlier host.
    Write(kInsecureAuthHost, f.AllowInsecureAuth ? f.Host : QString());
    Write(QStringLiteral("Timeout"), f.Timeout);
  }
  // The chosen format and the recent recipient and subject are written whenever settings are used,
  // even without Remember.
  if (store) {
    store->WriteString(kProperties, QStringLiteral("LastUsedExport"), QString::number(f.FormatIndex));
    if (!f.Address.isEmpty()) store->WriteString(kRecentAddresses, f.Address, QString());
    if (!f.Subject.isEmpty()) store->WriteString(kRecentSubjects, f.Subject, QString());
  }
  ShowExportDialog = f.AdvancedSettings;
  // Choosing the trailing null entry sets ExportFilter to null, so Start sends the prepared pages
  // instead.
  if (f.FormatIndex >= 0 && f.FormatIndex < int(f.Formats.size())) ExportFilter = f.Formats[size_t(f.FormatIndex)];
  return 1;
}

// The filter's own file name wins; otherwise the report's name or file name, plus the filter's
// extension; with neither report nor filter the name is empty.
QString TfrxMailExport::AttachmentName() const {
  if (ExportFilter && !ExportFilter->FileName.isEmpty()) return NamePart(ExportFilter->FileName);
  QString name;
  if (Report && !Report->ReportOptions.Name.isEmpty()) {
    name = Report->ReportOptions.Name;
  } else if (Report) {
    // factura.fp3 gives factura.
    name = NamePart(ReportFileName(*Report));
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) name.remove(name.indexOf(name.mid(dot)), name.size() - dot);
  }
  if (ExportFilter) name += ExportFilter->DefaultExt;
  return name;
}

QString TfrxMailExport::MessageText() const {
  QString text;
  for (const QString& line : Lines.Lines) text += line + QStringLiteral("\r\n");
  for (const QString& line : Signature.Lines) text += line + QStringLiteral("\r\n");
  return text;
}

bool TfrxMailExport::Start() {
  if (!Report) return false;
  const QString name = AttachmentName();
  if (ExportFilter) {
    TfrxCustomExportFilter& filter = *ExportFilter;
    // The filter's settings are saved and put back when this block ends, so borrowing it as a
    // slave leaves it as the user had it.
    const QString oldFileName = filter.FileName;
    const bool oldShowDialog = filter.ShowDialog;
    const bool oldShowProgress = filter.ShowProgress;
    FOldSlaveStatus = filter.SlaveExport;
    const TScopeExit restore([&] {
      filter.FileName = oldFileName;
      filter.SlaveExport = FOldSlaveStatus;
      filter.ShowDialog = oldShowDialog;
      filter.ShowProgress = oldShowProgress;
    });
    filter.SlaveExport = true;
    filter.ShowDialog = ShowDialog && ShowExportDialog;
    filter.ShowProgress = ShowProgress;
    filter.Files.clear();
    if (!Export(*Report, &filter)) return false;
    // Entries read path=name: a filter that listed no files gives its FileName under the
    // attachment name, e.g. out.tmp=factura.pdf.
    const QStringList files = filter.Files.isEmpty() ? QStringList{filter.FileName + '=' + name} : filter.Files;
    // Declared after restore, so the files are deleted before the filter's settings return; only
    // the part before = is a path.
    const TScopeExit remove([&] {
      for (const QString& entry : files) QFile::remove(entry.contains('=') ? entry.section('=', 0, 0) : entry);
    });
    Send(files, TimeOut, ConfurmReading);
  } else {
    // The file is opened and closed only to get a unique name; QTemporaryFile deletes it when this
    // block ends, after sending.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/frXXXXXX"));
    if (!temporary.open())
      throw EStreamError(QStringLiteral("Cannot create a temporary file. %1").arg(temporary.errorString()));
    temporary.close();
    Report->PreviewPages().SaveToFile(temporary.fileName());
    // This path uses a fixed 60-second timeout and no read confirmation rather than TimeOut and
    // ConfurmReading.
    Send({temporary.fileName() + '=' + name + QStringLiteral(".fp3")}, 60, false);
  }
  return false;
}

void TfrxMailExport::Send(const QStringList& Attachments, int Timeout, bool ConfirmReading) {
  const QString errors = Mail(SmtpHost, SmtpPort, Login, Password, FromMail, Address, Subject, FromCompany,
                              MessageText(), Attachments, Timeout, ConfirmReading);
  // Failures are shown through ReportMessage, not thrown.
  if (!errors.isEmpty()) ReportMessage(errors);
}

QString TfrxMailExport::Mail(const QString& Server, int Port, const QString& UserField, const QString& PasswordField,
                             const QString& FromField, const QString& ToField, const QString& SubjectField,
                             const QString& CompanyField, const QString& TextField, const QStringList& FileNames,
                             int Timeout, bool ConfurmReadingField) {
  // A handler that returns no text counts as having sent the mail; any text it returns is dropped
  // and the SMTP client sends instead.
  if (OnSendMail && OnSendMail(Server, Port, UserField, PasswordField, FromField, ToField, SubjectField, CompanyField,
                               TextField, FileNames, Timeout, ConfurmReadingField)
                        .isEmpty())
    return {};
  TfrxSMTPClient client;
  client.Host = Server;
  client.Port = Port;
  client.User = UserField;
  client.Password = PasswordField;
  client.MailFrom = FromField;
  client.MailTo = ToField;
  client.MailSubject = SubjectField;
  client.Organization = CompanyField;
  // The two characters backslash and n in the text become CRLF, so Hi\nBye gives two lines.
  client.MailText = QString(TextField).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
  client.MailFiles = FileNames;
  client.ShowProgress = ShowProgress;
  client.TimeOut = Timeout;
  client.ConfirmReading = ConfurmReading;
  client.LogFile = LogFile;
  client.AllowInsecureAuth = AllowInsecureAuth;
  client.Open();
  QString errors;
  // Errors come back as CRLF-ended lines; an empty string means the client recorded none.
  for (const QString& line : std::as_const(client.Errors)) errors += line + QStringLiteral("\r\n");
  return errors;
}

void frxSetMailExportDialog(TfrxMailDialogFunction Dialog) { MailDialog() = std::move(Dialog); }

QStringList BuildMailSignature(const QString& FromName, const QString& FromAddress, const QString& Organization) {
  // The signature starts with -- and a resource text ending in a comma; an empty name, address or
  // organisation adds no line.
  QStringList lines{QStringLiteral("--"), frxResources().Get(QStringLiteral("8923")) + ','};
  if (!FromName.isEmpty()) lines << QStringLiteral("  ") + FromName;
  if (!FromAddress.isEmpty()) lines << QStringLiteral("  mailto: ") + FromAddress;
  if (!Organization.isEmpty()) lines << QStringLiteral("  ") + Organization;
  return lines;
}
