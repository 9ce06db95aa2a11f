#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/file_name_edit.h"

class QButtonGroup;
class QPlainTextEdit;
class TKeysOnForm;
class TPFocusHelper;
class QTabWidget;
class TfrxCustomExportFilter;
class TfrxReport;
class TImageButton;
class TLinkLabel;

// Caption of the main window and the application title shown by the task bar.
inline constexpr const char* kMainWindowCaption = "Quorvanta VF: Visor de Informes Folioforge (" VISOR_VERSION ")";
inline constexpr const char* kApplicationTitle = "Quorvanta VF: Visor de Informes Folioforge";

// The maker's addresses and the tax agency's information page.
inline constexpr const char* kMakerWebAddress = "https://www.quorvanta.example";
inline constexpr const char* kMakerEmailAddress = "soporte@quorvanta.example";
inline constexpr const char* kTaxAgencyAddress = "https://sede.agenciatributaria.gob.es";

// The type list of the open dialog, first entry chosen at start.
QList<TFileFilter> OpenDialogFilters();

// The program's one main window: three tabs, the report it shows and every
// way of opening a file, which all end in OpenReportFile.
class TFVisor_Fp3 : public QWidget {
  Q_OBJECT
 public:
  explicit TFVisor_Fp3(QWidget* parent = nullptr);
  ~TFVisor_Fp3() override;

  // A signed report (extension ".fp3f64", letter case counting) goes to the
  // verification tab; any other name is loaded (a missing file loads
  // nothing and raises nothing) and the preview shows the pages. Failures of
  // loading and showing propagate to the caller.
  void OpenReportFile(const QString& FileName);

  // Opens the file of the start-up command line, if any; Arguments exclude
  // the program itself.
  void OpenCommandLine(const QStringList& Arguments);

  // Opens dropped files in order; the first failure ends the loop and is
  // shown in an error box.
  void OpenDroppedFiles(const QStringList& FileNames);

  TfrxReport& frxReport1() const { return *FfrxReport1; }
  QTabWidget* pcUso() const { return FpcUso; }
  TFileNameEdit* fInfFirmado() const { return FfInfFirmado; }
  TFileNameEdit* fInfDestino() const { return FfInfDestino; }
  TImageButton* btVerificar() const { return FbtVerificar; }
  TImageButton* btAbrirFP3() const { return FbtAbrirFP3; }
  QButtonGroup* rgDestino() const { return FrgDestino; }
  QPlainTextEdit* mResultVer() const { return FmResultVer; }
  TKeysOnForm* KeysOnForm1() const { return FKeysOnForm1; }
  TPFocusHelper* PFocusHelper1() const { return FPFocusHelper1; }

  // The user's temporary folder, ending with a separator.
  static QString GetUserTempDir();
  // What the verification tab shows before the first verification.
  static QStringList VerificationExplanation();

 protected:
  // The preview of the loaded pages; returns when it is closed.
  virtual void ShowPreparedReport();
  // An information box with Text.
  virtual void ShowMessage(const QString& Text);
  // The error box of a failed action.
  virtual void ShowError(const QString& Text);
  // Asks the desktop to open Url; false when it could not.
  virtual bool OpenUrl(const QString& Url);
  // A confirmation box with Yes and No; true for Yes.
  virtual bool Confirm(const QString& Text);
  // The folder of the program, where the verification library belongs.
  virtual QString ProgramFolder() const;

  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  QWidget* CreateMainTab();
  QWidget* CreateSignedTab();
  QWidget* CreateSettingsTab();
  void SetUpReport();
  void SetUpExports();

  void btAbrirFP3Click();
  void imLogoQuorvantaClick();
  void lEmailClick();
  void Label1Click();
  void fInfFirmadoChange();
  void btVerificarClick();
  void btVisInfVerClick();
  // Runs Change; shows Done, or Failure with the Registry hint and the reason.
  void ChangeAssociations(const std::function<void()>& Change, const QString& Failure, const QString& Done);
  void btAsigExtClick();
  void btDelExtClick();
  void btRegDllClick();
  void btDesrDllClick();
  // The user's own folder for the library where the program's is not
  // writable.
  static QString UserDataFolder();
  // The copy of the library in use: the one next to the program, else the
  // user's; where neither exists, the place next to the program.
  QString AeatLibraryFile() const;
  // True when a copy of the library exists afterwards (one already there is
  // kept; else the program's resource is written next to the program, or
  // into the user's data folder); else the failure is shown.
  bool InstallAeatLibrary();
  // Calls the library's DllRegisterServer (or DllUnregisterServer); true
  // when it loaded, had the entry point and returned 0.
  static bool CallLibraryRegistration(const QString& FileName, bool Register);
  // Runs Action, showing a failure in the error box: the window stays usable.
  template <class Action>
  void Guarded(Action&& Run);

  std::unique_ptr<TfrxReport> FfrxReport1;
  // Export filters offered by the preview: each one is listed while it lives.
  std::vector<std::unique_ptr<TfrxCustomExportFilter>> FExportFilters;
  QTabWidget* FpcUso;
  TImageButton* FbtAbrirFP3 = nullptr;
  TFileNameEdit* FfInfFirmado = nullptr;
  TFileNameEdit* FfInfDestino = nullptr;
  QButtonGroup* FrgDestino = nullptr;
  TImageButton* FbtVerificar = nullptr;
  QPlainTextEdit* FmResultVer = nullptr;
  TKeysOnForm* FKeysOnForm1 = nullptr;
  TPFocusHelper* FPFocusHelper1 = nullptr;
  bool FShown = false;
};
