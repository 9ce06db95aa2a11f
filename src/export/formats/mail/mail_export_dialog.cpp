/*
 * Builds the two-page mail dialog from a TfrxMailDialogFields record and writes the edited values
 * back into that same record only when OK passes the required-field check. The constructor copies
 * each field into a widget, accept checks six required texts, and Apply copies every widget back.
 * On Cancel or an incomplete form the caller's record is left as it was.
 * frxRegisterMailExportDialog installs the dialog through frxSetMailExportDialog and maps its
 * result to 1 for OK and 2 otherwise.
 */
#include "export/formats/mail/mail_export_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "storage/resources.h"

namespace {

QString Res(int Key) { return frxResources().Get(Key); }

// Returns the caption label so that accept can mark it in bold; the buddy link lets a mnemonic in
// the caption move focus to the field.
QLabel* AddRow(QFormLayout* Form, const QString& Caption, QWidget* Field) {
  auto* label = new QLabel(Caption);
  label->setBuddy(Field);
  Form->addRow(label, Field);
  return label;
}

// Port and time-out take digits only.
void DigitsOnly(QLineEdit* Edit) {
  // The validator is parented to the edit and goes with it. The pattern also accepts an empty
  // text, so an empty port or time-out is caught by accept, not here.
  Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit));
}

// Editable, so the user may type a value that is not in the recent list; setCurrentText after
// addItems keeps Text shown even when it matches none of Items.
QComboBox* EditableList(const QStringList& Items, const QString& Text) {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->addItems(Items);
  box->setCurrentText(Text);
  return box;
}

// The lines of a text box; none for an empty box.
QStringList LinesOf(const QPlainTextEdit* Edit) {
  const QString text = Edit->toPlainText();
  // Splitting an empty text would give one empty line, hence the special case; a trailing newline
  // still yields an empty last line, e.g. "a\n" gives "a" and "".
  return text.isEmpty() ? QStringList() : text.split('\n');
}

void SetBold(QLabel* Label, bool Bold) {
  QFont font = Label->font();
  font.setBold(Bold);
  Label->setFont(font);
}

}  // namespace

TfrxMailExportDialog::TfrxMailExportDialog(TfrxMailDialogFields& Fields, QWidget* Parent)
    : QDialog(Parent), FFields(Fields) {
  setWindowTitle(Res(8900));
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget;
  layout->addWidget(Pages);

  // --- the message page ---
  ExportSheet = new QWidget;
  ExportSheet->setObjectName(QStringLiteral("ExportSheet"));
  auto* exportLayout = new QVBoxLayout(ExportSheet);
  MessageGroup = new QGroupBox(Res(8912));
  auto* messageForm = new QFormLayout(MessageGroup);
  AddressE = EditableList(Fields.RecentAddresses, Fields.Address);
  AddressE->setToolTip(QStringLiteral("Address or addresses delimited by comma"));
  AddressLB = AddRow(messageForm, Res(8904), AddressE);
  SubjectE = EditableList(Fields.RecentSubjects, Fields.Subject);
  SubjectLB = AddRow(messageForm, Res(8922), SubjectE);
  MessageM = new QPlainTextEdit(Fields.Lines.join('\n'));
  MessageM->setLineWrapMode(QPlainTextEdit::NoWrap);
  MessageLB = AddRow(messageForm, Res(8913), MessageM);
  ReadingCB = new QCheckBox(Res(8989));
  // The box starts unchecked whatever Fields.ConfirmReading holds; Apply still writes its state
  // back.
  ReadingCB->setChecked(false);
  messageForm->addRow(ReadingCB);
  exportLayout->addWidget(MessageGroup);

  AttachGroup = new QGroupBox(Res(8905));
  auto* attachForm = new QFormLayout(AttachGroup);
  ExportsCombo = new QComboBox;
  // A null entry stands for the prepared report and gets a resource caption, so each combo index
  // matches the same index in Fields.Formats.
  for (TfrxCustomExportFilter* filter : Fields.Formats)
    ExportsCombo->addItem(filter ? filter->GetDescription() : frxResources().Get(QStringLiteral("FolioforgeFile")));
  ExportsCombo->setCurrentIndex(Fields.FormatIndex);
  FormatLB = AddRow(attachForm, Res(8906), ExportsCombo);
  SettingCB = new QCheckBox(Res(8919));
  SettingCB->setChecked(Fields.AdvancedSettings);
  attachForm->addRow(SettingCB);
  // Hidden, not removed, so Apply still writes back the format index and advanced-settings flag,
  // unchanged, for a slave mail export.
  AttachGroup->setVisible(Fields.ShowAttachment);
  exportLayout->addWidget(AttachGroup);
  Pages->addTab(ExportSheet, Res(8901));

  // --- the account page ---
  AccountSheet = new QWidget;
  AccountSheet->setObjectName(QStringLiteral("AccountSheet"));
  auto* accountLayout = new QVBoxLayout(AccountSheet);
  MailGroup = new QGroupBox(Res(8911));
  auto* mailForm = new QFormLayout(MailGroup);
  FromNameE = new QLineEdit(Fields.FromName);
  FromNameLB = AddRow(mailForm, Res(8908), FromNameE);
  FromAddrE = new QLineEdit(Fields.FromAddress);
  FromAddrLB = AddRow(mailForm, Res(8907), FromAddrE);
  OrgE = new QLineEdit(Fields.Organization);
  OrgLB = AddRow(mailForm, Res(8914), OrgE);
  SignatureM = new QPlainTextEdit(Fields.Signature.join('\n'));
  SignatureM->setFixedHeight(70);
  SignatureLB = AddRow(mailForm, Res(8920), SignatureM);
  SignBuildBtn = new QPushButton(Res(8921));
  connect(SignBuildBtn, &QPushButton::clicked, this, &TfrxMailExportDialog::SignBuildBtnClick);
  mailForm->addRow(QString(), SignBuildBtn);
  accountLayout->addWidget(MailGroup);

  AccountGroup = new QGroupBox(Res(8903));
  auto* accountForm = new QFormLayout(AccountGroup);
  HostE = new QLineEdit(Fields.Host);
  HostLB = AddRow(accountForm, Res(8909), HostE);
  PortE = new QLineEdit(Fields.Port);
  DigitsOnly(PortE);
  PortLB = AddRow(accountForm, Res(8916), PortE);
  LoginE = new QLineEdit(Fields.Login);
  LoginLB = AddRow(accountForm, Res(8910), LoginE);
  PasswordE = new QLineEdit(Fields.Password);
  PasswordE->setEchoMode(QLineEdit::Password);
  PasswordLB = AddRow(accountForm, Res(8915), PasswordE);
  TimeoutE = new QLineEdit(Fields.Timeout);
  DigitsOnly(TimeoutE);
  TimeoutLB = AddRow(accountForm, QStringLiteral("Time out"), TimeoutE);
  InsecureAuthCB = new QCheckBox(QStringLiteral("Permitir enviar la contraseña sin cifrar a este servidor"));
  InsecureAuthCB->setChecked(Fields.AllowInsecureAuth);
  accountForm->addRow(InsecureAuthCB);
  InsecureAuthLB =
      new QLabel(QStringLiteral("Atención: si el servidor no ofrece una conexión cifrada, cualquiera que vea la red "
                                "podrá leer el usuario y la contraseña."));
  InsecureAuthLB->setWordWrap(true);
  // A wrapped label asks for one line when the fixed size is taken.
  InsecureAuthLB->setMinimumHeight(InsecureAuthLB->fontMetrics().lineSpacing() * 3);
  accountForm->addRow(InsecureAuthLB);
  // The allowance belongs to one server: another host must be allowed anew.
  connect(HostE, &QLineEdit::textEdited, InsecureAuthCB, [this] { InsecureAuthCB->setChecked(false); });
  accountLayout->addWidget(AccountGroup);
  RememberCB = new QCheckBox(Res(8917));
  // Like the read confirmation, Remember starts unchecked; the box is visible only when a settings
  // store is in use.
  RememberCB->setChecked(false);
  RememberCB->setVisible(Fields.ShowRemember);
  accountLayout->addWidget(RememberCB);
  Pages->addTab(AccountSheet, Res(8902));
  // The message page is shown first; accept may bring the account page forward.
  Pages->setCurrentWidget(ExportSheet);

  ReqLB = new QLabel(Res(8918));
  ReqLB->setStyleSheet(QStringLiteral("color: red"));
  ReqLB->setVisible(false);
  layout->addWidget(ReqLB);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkB = new QPushButton(Res(1));
  OkB->setDefault(true);
  CancelB = new QPushButton(Res(2));
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(OkB);
  buttons->addWidget(CancelB);
  layout->addLayout(buttons);

  // The size is fixed once every widget exists, which is why the warning label reserves three
  // lines; the dialog is then centred on the primary screen's available area, or left in place
  // when no screen is reported.
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TfrxMailExportDialog::SignBuildBtnClick() {
  // Uses the current, possibly unsaved, texts of the sender fields and replaces whatever the
  // signature box held.
  SignatureM->setPlainText(BuildMailSignature(FromNameE->text(), FromAddrE->text(), OrgE->text()).join('\n'));
}

void TfrxMailExportDialog::accept() {
  // Clearing bold on every label first means a field filled since the last attempt loses its mark.
  for (QLabel* label : findChildren<QLabel*>()) SetBold(label, false);
  struct TRequired {
    QLabel* Label;
    QString Text;
    QWidget* Page;
  };
  // Login, password, sender name, organisation and message text may stay empty; an empty login
  // means no authentication.
  const TRequired required[] = {
      {AddressLB, AddressE->currentText(), ExportSheet},
      {SubjectLB, SubjectE->currentText(), ExportSheet},
      {FromAddrLB, FromAddrE->text(), AccountSheet},
      {HostLB, HostE->text(), AccountSheet},
      {PortLB, PortE->text(), AccountSheet},
      {TimeoutLB, TimeoutE->text(), AccountSheet},
  };
  bool complete = true;
  for (const TRequired& field : required) {
    if (!field.Text.isEmpty()) continue;
    complete = false;
    SetBold(field.Label, true);
    // Each missing field brings its page forward, so the last one wins: with an empty subject and
    // an empty host, the account page ends up shown.
    Pages->setCurrentWidget(field.Page);
  }
  ReqLB->setVisible(!complete);
  if (!complete) return;
  Apply();
  QDialog::accept();
}

void TfrxMailExportDialog::Apply() {
  // Copies every widget, including those in the hidden attachment group and the hidden Remember
  // box; Port and Timeout stay as digit-only text for the caller to convert.
  TfrxMailDialogFields& f = FFields;
  f.Address = AddressE->currentText();
  f.Subject = SubjectE->currentText();
  f.Lines = LinesOf(MessageM);
  f.ConfirmReading = ReadingCB->isChecked();
  f.FormatIndex = ExportsCombo->currentIndex();
  f.AdvancedSettings = SettingCB->isChecked();
  f.FromName = FromNameE->text();
  f.FromAddress = FromAddrE->text();
  f.Organization = OrgE->text();
  f.Signature = LinesOf(SignatureM);
  f.Host = HostE->text();
  f.Port = PortE->text();
  f.Login = LoginE->text();
  f.Password = PasswordE->text();
  f.Timeout = TimeoutE->text();
  f.AllowInsecureAuth = InsecureAuthCB->isChecked();
  f.Remember = RememberCB->isChecked();
}

void frxRegisterMailExportDialog() {
  frxSetMailExportDialog([](TfrxMailExport&, TfrxMailDialogFields& Fields) {
    TfrxMailExportDialog dialog(Fields, QApplication::activeWindow());
    // Any close other than OK, including the window's close button or Escape, is reported as 2.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
  });
}
