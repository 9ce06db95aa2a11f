#pragma once

#include <QString>
#include <functional>
#include <memory>

struct TClassInfo;
class TfrxCustomExportFilter;

// What the export layer needs from a user interface. The command line runs
// with none installed: no dialogs, no progress, errors reach the caller. The
// GUI installs its implementation at start-up.

// A progress window shown while pages are exported.
class TfrxProgressDisplay {
 public:
  virtual ~TfrxProgressDisplay() = default;
  virtual void SetMessage(const QString& Text) = 0;
  // The user asked to cancel since the window was shown.
  virtual bool Terminated() const = 0;
  // Advances the bar of a window that has one by a step.
  virtual void Tick() {}
  virtual int Position() const { return 0; }
};

class TfrxExportUserInterface {
 public:
  virtual ~TfrxExportUserInterface() = default;
  // A shown progress window with no bar, an empty message and a Cancel
  // button; destroying it hides it.
  virtual std::unique_ptr<TfrxProgressDisplay> StartProgress() = 0;
  // A shown progress window with Message, a bar from 0 to MaxValue and no
  // Cancel button, for work that cannot be cancelled half-way.
  virtual std::unique_ptr<TfrxProgressDisplay> StartBarProgress(int MaxValue, const QString& Message) {
    (void)MaxValue;
    auto Progress = StartProgress();
    Progress->SetMessage(Message);
    return Progress;
  }
  // Lets the window system handle pending events once.
  virtual void ProcessMessages() = 0;
  // An error message box with the caption "Error".
  virtual void ShowError(const QString& Text) = 0;
};

// The installed interface, or null. Installing replaces the previous one.
TfrxExportUserInterface* frxExportUserInterface();
void frxSetExportUserInterface(std::unique_ptr<TfrxExportUserInterface> Value);

// The settings dialog of a filter class: returns the modal result (1 = OK).
using TfrxExportDialog = std::function<int(TfrxCustomExportFilter&)>;
// Registers the dialog the GUI shows for filters of Class (and its
// subclasses unless they have their own).
void frxRegisterExportDialog(const TClassInfo& Class, TfrxExportDialog Dialog);
// The dialog for the filter's class or the nearest base with one; null when
// there is none.
const TfrxExportDialog* frxFindExportDialog(const TfrxCustomExportFilter& Filter);

// The preview a walk was started from: locked against repainting while its
// pages are exported.
class TfrxExportPreview {
 public:
  virtual ~TfrxExportPreview() = default;
  virtual void Lock() = 0;
  virtual void Refresh() = 0;
  virtual void HideMessage() = 0;
};
