#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class TfrxPreview;
class TfrxReport;
class TfrxPageEditor;
class TfrxCustomExportFilter;
enum class TToolIcon : int;

// The preview window: a tool bar, the preview control and a status bar of
// three panels.
class TfrxPreviewForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrxPreviewForm(QWidget* Parent = nullptr);
  ~TfrxPreviewForm() override;

  TfrxPreview* Preview() const { return FPreview; }
  // Takes the report's preview options: buttons, zoom, caption, panes,
  // enabled states; maximised when the options say so.
  void Init();
  // Status bar texts: panel 1, or with IsHint panel 2 (only when the text or
  // the panel is not empty).
  void SetMessageText(const QString& Text, bool IsHint);
  // Full screen on or off.
  void SwitchToFullScreen();
  bool FullScreen() const { return FFullScreen; }
  // Enables the commands by the pages the report has.
  void UpdateControls();

  // Commands of the tool bar, also reached from the preview control's keys.
  void SaveToFileDialog();
  void LoadFromFileDialog();
  // Loads FileName into the preview, remembering the view of the file shown
  // so far and showing FileName as it was last closed.
  void LoadFile(const QString& FileName);
  void PageSetupDlg();
  void Edit();
  void ShowTemplate();
  // Exports the pages with Filter (a text export becomes the dot-matrix one
  // for a dot-matrix report).
  void Export(TfrxCustomExportFilter* Filter);
  // Prints the report (the print dialog first, as its options say).
  void Print();

  // What asks the user for file names; tests replace these.
  std::function<QString()> AskSaveFileName;
  std::function<QString()> AskOpenFileName;
  // Runs the page editor; true when the user confirmed it.
  std::function<bool(TfrxPageEditor& Editor)> RunPageEditor;

  // Widgets by their names (tests and the context menu use them).
  QAction* Button(const QString& Name) const;
  QComboBox* ZoomCB() const { return FZoomCB; }
  QLineEdit* PageE() const { return FPageE; }
  QString StatusText(int Panel) const;
  QMenu* RightMenu() const { return FRightMenu; }
  QMenu* ExportPopup() const { return FExportPopup; }

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QAction* AddButton(const QString& Name, const QString& Caption, const QString& Hint, TToolIcon Icon,
                     std::function<void()> Action, bool Toggle = false);
  void CreateToolBar();
  void CreateStatusBar();
  void ApplyButtons();
  void BuildExportMenu();
  void BuildRightMenu();
  void UpdateCaption();
  void PageChanged(int PageNo);
  void ZoomBoxChosen(int Index);
  void ApplyZoomText();
  void ShowZoomLater();
  void GoToTypedPage();
  // The view each file was closed at, kept in the report's settings store.
  void RememberView();
  void RestoreView();
  // The recent files under the open button, each one opening its file.
  void BuildRecentMenu();
  // Runs a command; a failure is shown in an error box and the window stays.
  void Guarded(const std::function<void()>& Command);

  TfrxPreview* FPreview;
  QToolBar* FToolBar = nullptr;
  QComboBox* FZoomCB = nullptr;
  QLineEdit* FPageE = nullptr;
  QLabel* FStatus[3] = {};
  QMenu* FExportPopup = nullptr;
  QMenu* FRightMenu = nullptr;
  QMenu* FHiddenMenu = nullptr;
  QList<QAction*> FButtons;
  TfrxCustomExportFilter* FPDFExport = nullptr;
  TfrxCustomExportFilter* FEmailExport = nullptr;
  bool FFullScreen = false;
  Qt::WindowStates FOldState;
};

// Shows the report's prepared pages in a new preview window, modally and
// maximised as the report's preview options say, and returns when it closes.
void ShowPreparedReport(TfrxReport& Report, QWidget* Parent = nullptr);
