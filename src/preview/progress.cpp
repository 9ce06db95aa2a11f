/*
 * Implements the progress window and the Qt Widgets side of the export layer's user interface. The
 * constructor disables the window passed to it. EnableDisabledWindow enables that window again,
 * once, on hide or on destruction, whichever comes first; the QPointer field makes it skip a
 * window already destroyed. Execute resets the cancel flag and shows the window. Tick, SetPosition
 * and SetMessage update it while the job polls Terminated. The interface class makes one such
 * window per job over the active window and hands ownership to the caller.
 */
#include "preview/progress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrxProgress::TfrxProgress(QWidget* DisabledWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FMessage(new QLabel(this)),
      FBar(new QProgressBar(this)),
      FCancel(new QPushButton(QStringLiteral("Cancelar"), this)) {
  // A top-level window of its own: as a child of the window it disables it
  // would be disabled too, and Cancel could not be pressed.
  setWindowModality(Qt::NonModal);
  setMinimumWidth(320);
  FMessage->setAlignment(Qt::AlignCenter);
  FBar->setTextVisible(false);
  FBar->hide();
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(FCancel);
  Buttons->addStretch();
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FMessage);
  Layout->addWidget(FBar);
  Layout->addLayout(Buttons);
  connect(FCancel, &QPushButton::clicked, this, [this] { FTerminated = true; });

  FDisabledWindow = DisabledWindow;
  if (FDisabledWindow) FDisabledWindow->setEnabled(false);
}

TfrxProgress::~TfrxProgress() { EnableDisabledWindow(); }

void TfrxProgress::Execute(int MaxValue, const QString& Message, bool ShowCancel, bool ShowBar) {
  FTerminated = false;
  FBar->setRange(0, MaxValue);
  FBar->setValue(0);
  FBar->setVisible(ShowBar);
  FCancel->setVisible(ShowCancel);
  SetMessage(Message);
  show();
  raise();
}

void TfrxProgress::Tick() { SetPosition(Position() + 1); }

int TfrxProgress::Position() const { return FBar->value(); }

// Clamped to the maximum, so with a bar of 10 steps an eleventh Tick stays at 10; after Execute
// with MaxValue 0 every position stays 0.
void TfrxProgress::SetPosition(int Value) { FBar->setValue(std::min(Value, FBar->maximum())); }

QString TfrxProgress::Message() const { return FMessage->text(); }

void TfrxProgress::SetMessage(const QString& Text) {
  FMessage->setText(Text);
  // Repainted at once, because a long job may not return to the event loop between two messages.
  FMessage->repaint();
}

void TfrxProgress::hideEvent(QHideEvent* Event) {
  EnableDisabledWindow();
  QDialog::hideEvent(Event);
}

// Only sets the flag, and only while Cancel is shown, without closing the window, so the job
// itself decides when the window goes away.
void TfrxProgress::reject() {
  if (FCancel->isVisible()) FTerminated = true;
}

void TfrxProgress::EnableDisabledWindow() {
  if (FDisabledWindow) FDisabledWindow->setEnabled(true);
  // Cleared so that the destructor, running after hideEvent, does not enable the window a second
  // time after something else has disabled it.
  FDisabledWindow = nullptr;
}

std::unique_ptr<TfrxProgressDisplay> TfrxWidgetsExportUserInterface::StartProgress() {
  auto Progress = std::make_unique<TfrxProgress>(QApplication::activeWindow());
  // No bar and a visible Cancel: the job reports only messages and may be cancelled.
  Progress->Execute(0, QString(), true, false);
  return Progress;
}

std::unique_ptr<TfrxProgressDisplay> TfrxWidgetsExportUserInterface::StartBarProgress(int MaxValue,
                                                                                      const QString& Message) {
  auto Progress = std::make_unique<TfrxProgress>(QApplication::activeWindow());
  // A bar without Cancel: this job counts steps and cannot be stopped from the window.
  Progress->Execute(MaxValue, Message, false, true);
  return Progress;
}

void TfrxWidgetsExportUserInterface::ProcessMessages() { QCoreApplication::processEvents(); }

void TfrxWidgetsExportUserInterface::ShowError(const QString& Text) {
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Error"), Text);
}

void frxInstallWidgetsExportUserInterface() {
  frxSetExportUserInterface(std::make_unique<TfrxWidgetsExportUserInterface>());
}
