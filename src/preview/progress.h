#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

#include "export/core/export_ui.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The small window that shows how far a long job (export, printing, sending
// mail) has come: a message, an optional bar and an optional "Cancelar"
// button. While it exists, the window that was active when it was made is
// disabled, so the user can only wait or cancel; that window is enabled
// again when the progress window is hidden or destroyed.
class TfrxProgress final : public QDialog, public TfrxProgressDisplay {
 public:
  // DisabledWindow: the window to disable while the progress shows
  // (usually QApplication::activeWindow()), or none.
  explicit TfrxProgress(QWidget* DisabledWindow);
  ~TfrxProgress() override;

  // Shows the window with Message, a bar from 0 to MaxValue when ShowBar, and
  // the Cancel button when ShowCancel.
  void Execute(int MaxValue, const QString& Message, bool ShowCancel, bool ShowBar);
  // Advances the bar by one step.
  void Tick() override;
  int Position() const override;
  void SetPosition(int Value);
  QString Message() const;
  void SetMessage(const QString& Text) override;
  // Cancel was pressed (or the window closed by the user) since Execute.
  bool Terminated() const override { return FTerminated; }
  // Escape and the window's close box cancel, as the button does.
  void reject() override;

 protected:
  void hideEvent(QHideEvent* Event) override;

 private:
  void EnableDisabledWindow();

  QLabel* FMessage;
  QProgressBar* FBar;
  QPushButton* FCancel;
  QPointer<QWidget> FDisabledWindow;
  bool FTerminated = false;
};

// The export layer's user interface on Qt Widgets: the progress window,
// event processing and error message boxes.
class TfrxWidgetsExportUserInterface final : public TfrxExportUserInterface {
 public:
  std::unique_ptr<TfrxProgressDisplay> StartProgress() override;
  std::unique_ptr<TfrxProgressDisplay> StartBarProgress(int MaxValue, const QString& Message) override;
  void ProcessMessages() override;
  void ShowError(const QString& Text) override;
};

// Installs TfrxWidgetsExportUserInterface; called once where the GUI starts.
void frxInstallWidgetsExportUserInterface();
