// "Enviar por E-mail" from the preview window, to a mail server of the
// test's own: the dialog checks its required fields, the report goes out as
// PDF, and the dialog offers the same account the next time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include "export/formats/mail/mail_export.h"
#include "export/formats/mail/mail_export_dialog.h"
#include "export/formats/mail/mail_server.h"
#include "export/formats/pdf/pdf_export.h"
#include "preview/preview.h"
#include "preview/preview_window.h"
#include "preview/progress.h"
#include "preview/qt_test_environment.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// No display is needed.
const bool kOffscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// Runs Answer on the mail dialog once it is shown.
void OnMailDialog(std::function<void(TfrxMailExportDialog&)> Answer) {
  QTimer::singleShot(0, [Answer] {
    auto* dialog = qobject_cast<TfrxMailExportDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    Answer(*dialog);
  });
}

TEST(MailFromThePreview, SendsThePdfAndRemembersTheAccount) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  TMailServer server({});
  ASSERT_GT(server.Port, 0);
  frxRegisterMailExportDialog();
  TfrxPDFExport pdf;
  TfrxMailExport mail;
  // Listed as the window lists its filters: the preview shows the e-mail
  // button, the dialog offers the PDF export as the attachment.
  ExportFilterRegistry().Register(&pdf);
  ExportFilterRegistry().Register(&mail);
  // Sending shows its progress window, as from the main window.
  frxInstallWidgetsExportUserInterface();

  TfrxReport report;
  report.PreviewPages().LoadFromFile(VISOR_EXAMPLES "/invoice.fp3", true);
  report.PreviewOptions.Maximized = false;
  TfrxPreviewForm form;
  form.Preview()->SetReport(&report);
  form.Init();
  ASSERT_TRUE(form.Button("EmailB")->isVisible());

  bool checked = false;
  OnMailDialog([&](TfrxMailExportDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Enviar por E-mail");
    // Nothing filled in: the dialog stays, the missing fields in bold.
    d.TimeoutE->clear();
    d.OkB->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.ReqLB->isVisible());
    for (QLabel* label : {d.AddressLB, d.FromAddrLB, d.HostLB, d.TimeoutLB}) EXPECT_TRUE(label->font().bold());
    EXPECT_FALSE(d.PortLB->font().bold());
    EXPECT_EQ(d.Pages->currentWidget(), d.AccountSheet);

    d.AddressE->setCurrentText("uno@example.com");
    d.SubjectE->setCurrentText("Factura");
    d.FromAddrE->setText("ana@example.com");
    d.HostE->setText("127.0.0.1");
    d.PortE->setText(QString::number(server.Port));
    d.TimeoutE->setText("10");
    d.ExportsCombo->setCurrentIndex(d.ExportsCombo->findText(pdf.GetDescription()));
    d.SettingCB->setChecked(false);
    d.RememberCB->setChecked(true);
    d.OkB->click();
    checked = true;
  });
  form.Button("EmailB")->trigger();
  ASSERT_TRUE(checked);
  QFile eml(server.Message(1));
  ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
  EXPECT_TRUE(eml.readAll().contains("Content-Type: application/pdf"));

  // The next time the account is there already; cancelling sends nothing.
  bool remembered = false;
  OnMailDialog([&](TfrxMailExportDialog& d) {
    EXPECT_EQ(d.HostE->text(), "127.0.0.1");
    EXPECT_EQ(d.PortE->text(), QString::number(server.Port));
    EXPECT_EQ(d.FromAddrE->text(), "ana@example.com");
    EXPECT_EQ(d.ExportsCombo->currentText(), pdf.GetDescription());
    EXPECT_GE(d.AddressE->findText("uno@example.com"), 0);
    remembered = true;
    d.CancelB->click();
  });
  form.Button("EmailB")->trigger();
  EXPECT_TRUE(remembered);
  EXPECT_FALSE(QFile::exists(server.Message(2)));
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(MailDialog, SignatureBuilderAndDigitsOnly) {
  TfrxMailDialogFields fields;
  TfrxMailExportDialog d(fields);
  d.FromNameE->setText("Ana");
  d.OrgE->setText("Quorvanta");
  d.SignBuildBtn->click();
  EXPECT_EQ(d.SignatureM->toPlainText(), "--\nUn saludo,\n  Ana\n  Quorvanta");
  for (QLineEdit* edit : {d.PortE, d.TimeoutE}) {
    QString text = "2a";
    int pos = 0;
    EXPECT_NE(edit->validator()->validate(text, pos), QValidator::Acceptable);
  }
  EXPECT_EQ(d.PasswordE->echoMode(), QLineEdit::Password);
  // Allowing the password in clear text belongs to one server.
  d.InsecureAuthCB->setChecked(true);
  emit d.HostE->textEdited("otro.example");
  EXPECT_FALSE(d.InsecureAuthCB->isChecked());
}

}  // namespace
