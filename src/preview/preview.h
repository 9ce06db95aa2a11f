#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "platform/colors.h"
#include "preview/preview_links.h"
#include "storage/report.h"

class QLabel;
class QMouseEvent;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxCustomPreviewPages;
class TfrxPreviewWorkspace;
class TfrxSearchResultsPanel;
struct TfrxSearchMatch;

// Cursor numbers of report objects and of the workspace.
inline constexpr int crDefault = 0;
inline constexpr int crHandPoint = -21;
// The hand of the workspace, used while nothing else is under the mouse.
inline constexpr int crHand = 150;

// The commands that need the hosting window's dialogs, printer or export
// filters. The control's keys and commands call them when set.
struct TfrxPreviewCommands {
  std::function<void()> Print;
  std::function<void()> SaveToFileDialog;
  std::function<void()> LoadFromFileDialog;
  std::function<void()> PageSetupDlg;
  std::function<void()> Edit;
};

// The preview control: a left pane (the outline tree or the thumbnail
// strip) beside the page workspace, and a centred message panel. It owns the
// current page number, the zoom and the text search.
class TfrxPreview final : public QWidget {
  Q_OBJECT

 public:
  explicit TfrxPreview(QWidget* Parent = nullptr);
  ~TfrxPreview() override;

  // The report whose prepared pages are shown; null forgets it.
  TfrxReport* Report() const { return FReport; }
  void SetReport(TfrxReport* Value);
  TfrxCustomPreviewPages* PreviewPages() const;

  // Takes everything from the report's preview options, lays the pages out,
  // builds the outline and goes to page 1.
  void Init();

  // -- pages ---------------------------------------------------------------
  int PageNo() const { return FPageNo; }
  // Clamps to [1, PageCount] (0 without pages) and scrolls to the page.
  void SetPageNo(int Value);
  int PageCount() const;
  void First();
  void Prior();
  void Next();
  void Last();
  // Scrolls so that position Top (pixels below the page's top margin) of
  // page PageN is at the top of the view; Top 0 shows the paper's edge.
  void SetPosition(int PageN, int Top);
  int GetTopPosition() const;

  // -- zoom and layout -----------------------------------------------------
  double Zoom() const { return FZoom; }
  // At least 0.25; switches to zmDefault.
  void SetZoom(double Value);
  TfrxZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TfrxZoomMode Value);
  // Lays out both workspaces again from the page sizes and the zoom mode.
  void UpdatePages();
  // Rebuilds the outline tree from the prepared report's outline.
  void UpdateOutline();
  // Ctrl (Zoom) changes the zoom by 0.1; otherwise scrolls by 20 pixels.
  void MouseWheelScroll(int Delta, bool Horz, bool Zoom);

  bool OutlineVisible() const { return FOutlineVisible; }
  void SetOutlineVisible(bool Value);
  bool ThumbnailVisible() const { return FThumbnailVisible; }
  void SetThumbnailVisible(bool Value);
  int OutlineWidth() const { return FOutlineWidth; }
  void SetOutlineWidth(int Value);
  TColor ActiveFrameColor() const;
  void SetActiveFrameColor(TColor Value);
  TColor BackColor() const;
  void SetBackColor(TColor Value);
  TColor FrameColor() const;
  void SetFrameColor(TColor Value);
  bool UseReportHints = true;

  // -- text search ---------------------------------------------------------
  // Asks for the text in the search dialog, then searches.
  void Find();
  // Searches again from where the last search stopped (F3).
  void FindNext();
  bool FindText(const QString& SearchString, bool FromTop, bool IsCaseSensitive);
  // Lists every match in the results pane beside the pages, searching a few
  // pages at a time; choosing one goes there and marks it, and F3 goes on
  // from it. Adding, deleting or loading pages forgets the results.
  void FindAll(const QString& SearchString, bool IsCaseSensitive);
  void ShowMatch(const TfrxSearchMatch& Match);
  TfrxSearchResultsPanel& SearchResults() const { return *FSearchResults; }
  bool FindTextFound() const;
  void FindTextClear();
  bool AllowF3() const { return FAllowF3; }

  // -- commands ------------------------------------------------------------
  // Inserts an empty page before the current one.
  void AddPage();
  // Removes the current page; the last page of a report stays.
  void DeletePage();
  void Clear();
  // While locked nothing is laid out or painted but the background.
  void Lock();
  void Unlock();
  bool Locked() const { return FLocked; }
  void ShowMessage(const QString& Text);
  void HideMessage();
  // Loads a prepared report into the container; false when the file does
  // not exist.
  bool LoadFromFile(const QString& FileName);
  // Writes the prepared report (atomically).
  void SaveToFile(const QString& FileName);
  TfrxPreviewCommands Commands;
  void Print();
  void SaveToFile();
  void LoadFromFile();
  void PageSetupDlg();
  void Edit();

  // Hit-tests point (X, Y) of the workspace against the objects of page
  // Index, whose paper corner is at (OffsetX, OffsetY): sets Cursor, the
  // status texts and the tool tip and, with Click, follows the object's
  // hyperlink.
  void ObjectOver(int Index, int X, int Y, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double Scale,
                  int OffsetX, int OffsetY, bool Click, int& Cursor, bool DBClick = false);
  TfrxLinkOpener& LinkOpener() { return FLinkOpener; }
  // Shows a message or an error text to the user (a message box).
  std::function<void(const QString& Text)> MessageBox;

  TfrxPreviewWorkspace& Workspace() const { return *FWorkspace; }
  TfrxPreviewWorkspace& Thumbnail() const { return *FThumbnail; }
  QTreeWidget& OutlineTree() const { return *FOutline; }

  // -- events --------------------------------------------------------------
  std::function<void(TfrxPreview& Sender, int PageNo)> OnPageChanged;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(QMouseEvent* Event)> OnMouseDown;
  // A text for the hosting window's status bar: a message, or (IsHint) the
  // long part of an object's hint.
  std::function<void(const QString& Text, bool IsHint)> OnProgressMessage;
  // The zoom changed (new layout): the zoom box shows Zoom() as a percentage.
  std::function<void()> OnZoomChanged;
  // Outline or thumbnail pane shown or hidden.
  std::function<void()> OnPanesChanged;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  friend class TfrxPreviewWorkspace;
  void PageNoFromScroll(int Value);
  // The page view's accessible name tells screen readers the current page.
  void ReportPageToAssistiveTechnology();
  void SetProgressMessage(const QString& Text, bool IsHint);
  void UpdatePanes();
  void PlacePanes();
  void AddOutlineLevel(QTreeWidgetItem* Parent);
  void OutlineClicked(QTreeWidgetItem* Item);
  void FollowLink(const QString& Target);
  bool HasButton(TfrxPreviewButton Button) const;
  // Goes on searching; tells the user when nothing more is found.
  bool RunSearch();

  TfrxReport* FReport = nullptr;
  TfrxPreviewWorkspace* FWorkspace = nullptr;
  TfrxPreviewWorkspace* FThumbnail = nullptr;
  QTreeWidget* FOutline = nullptr;
  TfrxSearchResultsPanel* FSearchResults = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* FMessagePanel = nullptr;
  QLabel* FMessageLabel = nullptr;
  QPushButton* FCancelButton = nullptr;
  TfrxLinkOpener FLinkOpener;
  int FPageNo = 1;
  double FZoom = 1;
  TfrxZoomMode FZoomMode = zmDefault;
  bool FAllowF3 = false;
  bool FLocked = false;
  bool FRunning = false;
  // UpdatePages is laying out: resizes it causes do not start it again.
  bool FUpdating = false;
  bool FOutlineVisible = false;
  bool FThumbnailVisible = false;
  int FOutlineWidth = 120;
};
