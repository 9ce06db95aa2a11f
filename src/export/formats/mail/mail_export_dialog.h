#pragma once

#include <QDialog>

#include "export/formats/mail/mail_export.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Enviar por E-mail": recipients, subject, text and attachment format on
// one page, sender and server on the other. Shows the fields it is given and
// writes them back when "Aceptar" finds every required field filled.
class TfrxMailExportDialog : public QDialog {
  Q_OBJECT

 public:
  TfrxMailExportDialog(TfrxMailDialogFields& Fields, QWidget* Parent = nullptr);

  // Keeps the dialog open, with the empty required fields' labels in bold,
  // the page of the last of them in front and the red notice shown, until
  // every required field is filled; then writes the fields back.
  void accept() override;

  QPushButton *OkB, *CancelB;
  QLabel* ReqLB;
  QTabWidget* Pages;
  QWidget *ExportSheet, *AccountSheet;
  QGroupBox *MessageGroup, *AttachGroup, *MailGroup, *AccountGroup;
  QLabel *AddressLB, *SubjectLB, *MessageLB, *FormatLB;
  QComboBox *AddressE, *SubjectE, *ExportsCombo;
  QPlainTextEdit* MessageM;
  QCheckBox *ReadingCB, *SettingCB;
  QLabel *FromNameLB, *FromAddrLB, *OrgLB, *SignatureLB;
  QLineEdit *FromNameE, *FromAddrE, *OrgE;
  QPlainTextEdit* SignatureM;
  QPushButton* SignBuildBtn;
  QCheckBox* RememberCB;
  QLabel *HostLB, *PortLB, *LoginLB, *PasswordLB, *TimeoutLB;
  QLineEdit *HostE, *PortE, *LoginE, *PasswordE, *TimeoutE;
  QCheckBox* InsecureAuthCB;
  QLabel* InsecureAuthLB;

 private:
  void SignBuildBtnClick();
  void Apply();

  TfrxMailDialogFields& FFields;
};

// Shows the dialog for every mail export started from the window.
void frxRegisterMailExportDialog();
