/*
 * Tests the mail export with the real sending replaced by a callback that records its arguments
 * and reads each attachment while it still exists. The MailExport fixture loads the prepared
 * example invoice, gives each test its own configuration directory and fills in the message
 * fields. Each test then calls Start and checks what the callback received and what was left on
 * disk. MailDialog also replaces the export dialog with a callback that records the fields it was
 * filled with and may change them, which exercises the remembered settings. A last test checks the
 * signature builder on its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include "export/core/export_filter.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/mail/mail_export.h"
#include "objects/class_registration.h"
#include "platform/font_setup.h"
#include "platform/registry.h"
#include "platform/secret_protection.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Exporting measures text, which needs the font database of a GUI
// application; it ends with the tests, so that Qt's per-thread font caches
// are freed with it rather than left to the order of exit.
class FontDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    // Fonts are set up and the offscreen platform chosen before the application object exists, so
    // no display is needed.
    frxSetUpFonts();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because a Qt application keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "mail_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QGuiApplication>(argc, argv);
    frxRegisterClasses();
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QGuiApplication> FApp;
};
// Registered during static initialization, so it exists before any test runs. googletest owns the
// pointer and calls SetUp before the first test and TearDown after the last.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FontDatabase);

// What the application's sender was handed.
struct TSent {
  QString Server, To, Subject, Text;
  QStringList FileNames;
  // This stays 0 when the callback was never called.
  int Timeout = 0;
  // Each attachment's bytes as they were while sending.
  QList<QByteArray> Contents;
};

class MailExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Config.isValid());
    // Any settings the export reads or writes go under this temporary directory, so each test
    // starts with nothing stored.
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    Report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true);
    // The report needs a file name: without a filter, the attachment is named after
    // ReportOptions.Name with ".fp3" appended.
    SetReportFileName(Report, VISOR_EXAMPLES "/invoice.fp3");
    // simReThrow makes errors throw; the server error test switches to simSilent to collect them
    // in Report.Errors instead.
    Report.EngineOptions.NewSilentMode = simReThrow;
    Mail.Report = &Report;
    Mail.ShowDialog = false;
    Mail.ShowProgress = false;
    Mail.Address = "uno@example.com";
    Mail.SmtpHost = "mail.example";
    Mail.Lines.Lines = {"Adjunto la factura."};
    Mail.Signature.Lines = {"--", "Ana"};
    // The unnamed parameters are ignored; only the server, recipient, subject, text, file list and
    // timeout are kept.
    Mail.OnSendMail = [this](const QString& Server, int, const QString&, const QString&, const QString&,
                             const QString& To, const QString& Subject, const QString&, const QString& Text,
                             const QStringList& FileNames, int Timeout, bool) {
      Sent = {Server, To, Subject, Text, FileNames, Timeout, {}};
      for (const QString& entry : FileNames) {
        // Each entry has the form "path=shown name", and section('=', 0, 0) takes the path. The
        // file is read here because the tests expect it to be deleted once Start returns.
        QFile file(entry.section('=', 0, 0));
        // An unreadable file still adds an empty entry, so Contents stays aligned index by index
        // with FileNames.
        Sent.Contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
      }
      return QString();
    };
  }
  ~MailExport() override { qunsetenv("XDG_CONFIG_HOME"); }

  QTemporaryDir Config;
  TfrxReport Report;
  TfrxMailExport Mail;
  TSent Sent;
};

// The CSV filter's own FileName, SlaveExport, ShowDialog and ShowProgress must read the same after
// the mail export has used it.
TEST_F(MailExport, AttachesTheFiltersOutputAndPutsTheFilterBack) {
  TfrxCSVExport csv;
  csv.FileName = "/somewhere/earlier.csv";
  csv.ShowDialog = true;
  csv.ShowProgress = true;
  Mail.ExportFilter = &csv;
  EXPECT_FALSE(Mail.Start());

  ASSERT_EQ(Sent.FileNames.size(), 1);
  const QString path = Sent.FileNames[0].section('=', 0, 0);
  // Named after the file the filter held, though the file is a new one.
  EXPECT_EQ(Sent.FileNames[0].section('=', 1), "earlier.csv");
  EXPECT_TRUE(Sent.Contents[0].contains("FACTURA"));
  // The temporary file made for the attachment no longer exists once Start returns.
  EXPECT_FALSE(QFile::exists(path));
  // The body lines are followed by the signature lines, each ended by CR LF.
  EXPECT_EQ(Sent.Text, "Adjunto la factura.\r\n--\r\nAna\r\n");
  // The sender receives 60 here with TimeOut left unset, and also in the next test, where TimeOut
  // is 5.
  EXPECT_EQ(Sent.Timeout, 60);
  EXPECT_EQ(csv.FileName, "/somewhere/earlier.csv");
  EXPECT_FALSE(csv.SlaveExport);
  EXPECT_TRUE(csv.ShowDialog);
  EXPECT_TRUE(csv.ShowProgress);
}

TEST_F(MailExport, WithoutAFilterThePreparedReportIsAttached) {
  Mail.TimeOut = 5;
  Mail.ExportFilter = nullptr;
  EXPECT_FALSE(Mail.Start());
  ASSERT_EQ(Sent.FileNames.size(), 1);
  // Without a filter, the prepared pages travel as an XML .fp3 named after the report.
  EXPECT_EQ(Sent.FileNames[0].section('=', 1), Report.ReportOptions.Name + ".fp3");
  EXPECT_EQ(Sent.Timeout, 60);
  EXPECT_TRUE(Sent.Contents[0].startsWith("<?xml"));
  EXPECT_FALSE(QFile::exists(Sent.FileNames[0].section('=', 0, 0)));
}

TEST_F(MailExport, ServerErrorsReachTheUserAsTheReportAsks) {
  // A port nothing listens on.
  QTcpServer probe;
  // Binding port 0 makes the system pick a free port; closing the probe leaves that port with no
  // listener.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int port = probe.serverPort();
  probe.close();
  // With no callback, the export uses its own SMTP client against the closed port.
  Mail.OnSendMail = nullptr;
  Mail.SmtpHost = "127.0.0.1";
  Mail.SmtpPort = port;
  Mail.TimeOut = 10;
  TfrxCSVExport csv;
  Mail.ExportFilter = &csv;

  // In silent mode the error is collected, ended by CR LF, and Start returns false without
  // throwing.
  Report.EngineOptions.NewSilentMode = simSilent;
  EXPECT_FALSE(Mail.Start());
  ASSERT_EQ(Report.Errors.size(), 1);
  EXPECT_EQ(Report.Errors[0], "Connection refused.(10061)\r\n");

  Report.EngineOptions.NewSilentMode = simReThrow;
  EXPECT_THROW(Mail.Start(), Exception);
  // The attachment is gone after a failed send too.
  EXPECT_FALSE(QFile::exists(QDir::tempPath() + "/invoice.csv"));
}

// The dialog as a test answers it.
class MailDialog : public MailExport {
 protected:
  void SetUp() override {
    MailExport::SetUp();
    // Shown is copied before Answer runs, so it holds what the export filled the dialog with, not
    // what the test typed.
    frxSetMailExportDialog([this](TfrxMailExport&, TfrxMailDialogFields& Fields) {
      Shown = Fields;
      if (Answer) Answer(Fields);
      // The export treats 1 as accepted and 2 as cancelled, as the tests below expect.
      return Result;
    });
  }
  // The hook is removed so that fixtures running later get the normal dialog.
  void TearDown() override { frxSetMailExportDialog(nullptr); }
  QString Hive() const {
    QFile file(Registry().FileName());
    // A missing store file reads as an empty string, which the tests take to mean that nothing was
    // saved.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  TfrxMailDialogFields Shown;
  std::function<void(TfrxMailDialogFields&)> Answer;
  int Result = 1;
};

TEST_F(MailDialog, RemembersTheAccountWithoutThePasswordInClearText) {
  Answer = [](TfrxMailDialogFields& f) {
    f.FromAddress = "ana@example.com";
    f.Host = "smtp.example";
    f.Login = "ana";
    f.Password = "secreto";
    f.AllowInsecureAuth = true;
    f.Subject = "Factura nº 7";
    // With the last entry of Formats chosen, ExportFilter ends up null, so the prepared report
    // itself is attached.
    f.FormatIndex = int(f.Formats.size()) - 1;
    f.Remember = true;
  };
  ASSERT_EQ(Mail.ShowModal(), 1);
  EXPECT_EQ(Mail.Password, "secreto");
  EXPECT_EQ(Mail.ExportFilter, nullptr);
  const QString hive = Hive();
  EXPECT_TRUE(hive.contains("smtp.example"));
  EXPECT_FALSE(hive.contains("secreto"));
  // Neither the password nor its Base64 form may appear in the stored file.
  EXPECT_FALSE(hive.contains("c2VjcmV0bw"));

  // The next time the store fills the dialog.
  TfrxMailExport again;
  again.Report = &Report;
  Answer = nullptr;
  ASSERT_EQ(again.ShowModal(), 1);
  EXPECT_EQ(Shown.Host, "smtp.example");
  EXPECT_EQ(Shown.Login, "ana");
  EXPECT_EQ(Shown.Password, "secreto");
  EXPECT_TRUE(Shown.AllowInsecureAuth);
  EXPECT_EQ(Shown.FormatIndex, int(Shown.Formats.size()) - 1);
  // The recipient set in the fixture's SetUp was remembered as a recent address.
  EXPECT_TRUE(Shown.RecentAddresses.contains("uno@example.com"));
  EXPECT_TRUE(Shown.RecentSubjects.contains("Factura nº 7"));
}

TEST_F(MailDialog, AnEarlierBase64PasswordStillOpens) {
  // The password is stored here as plain Base64, and the last used export is an index past the end
  // of the list.
  Registry().WriteString("\\Software\\Folioforge\\EmailExport.Properties", "Password", "c2VjcmV0bw==");
  Registry().WriteString("\\Software\\Folioforge\\EmailExport.Properties", "LastUsedExport", "999");
  ASSERT_EQ(Mail.ShowModal(), 1);
  EXPECT_EQ(Shown.Password, "secreto");
  // The out-of-range export index falls back to the first format.
  EXPECT_EQ(Shown.FormatIndex, 0);
}

// With UseIniFile off, the Remember box is hidden, the password comes from the property, and
// ticking Remember saves nothing.
TEST_F(MailDialog, WithoutTheStoreOnlyThePropertiesCount) {
  Mail.UseIniFile = false;
  Mail.Password = "p";
  Answer = [](TfrxMailDialogFields& f) { f.Remember = true; };
  ASSERT_EQ(Mail.ShowModal(), 1);
  EXPECT_FALSE(Shown.ShowRemember);
  EXPECT_EQ(Shown.Password, "p");
  EXPECT_TRUE(Hive().isEmpty());
}

TEST_F(MailDialog, CancellingChangesNothing) {
  Result = 2;
  // The address typed into a cancelled dialog must not reach the exporter.
  Answer = [](TfrxMailDialogFields& f) { f.Address = "otro@example.com"; };
  EXPECT_EQ(Mail.ShowModal(), 2);
  EXPECT_EQ(Mail.Address, "uno@example.com");
  EXPECT_TRUE(Hive().isEmpty());
}

TEST(MailSignature, BuiltFromTheSender) {
  EXPECT_EQ(BuildMailSignature("Ana", "ana@example.com", "Quorvanta"),
            (QStringList{"--", "Un saludo,", "  Ana", "  mailto: ana@example.com", "  Quorvanta"}));
  // Empty parts are left out, leaving only the separator and the greeting.
  EXPECT_EQ(BuildMailSignature("", "", ""), (QStringList{"--", "Un saludo,"}));
}

}  // namespace
