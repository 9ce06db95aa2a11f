/*
 * Hosts a report's prepared pages in one control: a splitter holds the outline tree, the thumbnail
 * strip, the main page workspace and a search results pane, and a floating panel shows messages.
 * The control keeps the current page, the zoom and the search state. UpdatePages lays out both
 * workspaces again from the page sizes whenever the zoom, the panes or the size change. Lock and
 * Unlock hold layout back while the page container is cleared, loaded or saved. Print, dialogs and
 * editing are passed to callbacks the host sets in Commands.
 */
#include "preview/preview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "preview/preview_search.h"
#include "preview/preview_search_dialog.h"
#include "preview/search_results_panel.h"
#include "preview/workspace.h"
#include "storage/preview_pages.h"

namespace {

// Outline nodes keep the page (1-based) and the position within it.
constexpr int kPageRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;

}  // namespace

TfrxPreview::TfrxPreview(QWidget* Parent) : QWidget(Parent) {
  // The splitter's children are, in order, outline (0), thumbnails (1), workspace (2) and results
  // (3); PlacePanes and the stretch factor below index them in this order.
  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->setHandleWidth(4);
  FSplitter->setChildrenCollapsible(false);
  FOutline = new QTreeWidget(FSplitter);
  FOutline->setHeaderHidden(true);
  FOutline->setFrameShape(QFrame::NoFrame);
  FOutline->setContextMenuPolicy(Qt::CustomContextMenu);
  FThumbnail = new TfrxPreviewWorkspace(*this, true, FSplitter);
  FWorkspace = new TfrxPreviewWorkspace(*this, false, FSplitter);
  FSearchResults = new TfrxSearchResultsPanel(FSplitter);
  FSearchResults->hide();
  // A match chosen in the results pane is shown through ShowMatch, and any change to the result
  // list repaints the main workspace.
  FSearchResults->OnChosen = [this](const TfrxSearchMatch& Match) { ShowMatch(Match); };
  FSearchResults->OnResultsChanged = [this] { FWorkspace->viewport()->update(); };
  FOutline->setAccessibleName(QStringLiteral("Índice del informe"));
  FThumbnail->setAccessibleName(QStringLiteral("Miniaturas de las páginas"));
  // The left pane is as narrow as OutlineWidth asks, whatever its scroll
  // bars would suggest.
  FOutline->setMinimumWidth(16);
  FThumbnail->setMinimumWidth(16);
  // Index 2 is the main workspace, so the width a resize gains or loses goes to the pages rather
  // than to the side panes.
  FSplitter->setStretchFactor(2, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSplitter);
  // The dragged handle's position becomes the left pane width, and the pages are laid out again to
  // fit the workspace's new width.
  connect(FSplitter, &QSplitter::splitterMoved, this, [this](int Position) {
    FOutlineWidth = Position;
    UpdatePages();
  });
  connect(FOutline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item) { OutlineClicked(Item); });
  connect(FOutline, &QWidget::customContextMenuRequested, this, [this](const QPoint& Point) {
    QMenu menu(FOutline);
    menu.addAction(QStringLiteral("Contraer todo"), [this] { FOutline->collapseAll(); });
    menu.addAction(QStringLiteral("Expandir todo"), [this] {
      FOutline->expandAll();
      if (FOutline->topLevelItemCount() > 0) FOutline->scrollToItem(FOutline->topLevelItem(0));
    });
    // Focus goes back to the workspace after the menu closes, whether or not an action was chosen.
    menu.exec(FOutline->viewport()->mapToGlobal(Point));
    FWorkspace->setFocus();
  });

  // The panel is a child of the preview, not of the splitter, so it floats over the panes;
  // ShowMessage places it with the same 260 by 75 size.
  FMessagePanel = new QFrame(this);
  static_cast<QFrame*>(FMessagePanel)->setFrameShape(QFrame::Panel);
  static_cast<QFrame*>(FMessagePanel)->setFrameShadow(QFrame::Raised);
  FMessagePanel->setAutoFillBackground(true);
  FMessagePanel->resize(260, 75);
  auto* panelLayout = new QVBoxLayout(FMessagePanel);
  FMessageLabel = new QLabel(FMessagePanel);
  FMessageLabel->setAlignment(Qt::AlignCenter);
  panelLayout->addWidget(FMessageLabel);
  FCancelButton = new QPushButton(QStringLiteral("Cancelar"), FMessagePanel);
  FCancelButton->hide();
  panelLayout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
  FMessagePanel->hide();

  // The default shows an information box titled with the window title; a host can replace this
  // public callback.
  MessageBox = [this](const QString& Text) { QMessageBox::information(this, windowTitle(), Text); };
  // Both visibility flags start false, so both left panes start hidden until Init or a setter
  // changes them.
  UpdatePanes();
  setFocusProxy(FWorkspace);
}

TfrxPreview::~TfrxPreview() = default;

// Setting the same report again does nothing. A new report only hands its page container to both
// workspaces; Init lays it out. A null report also empties both page lists and the outline and
// leaves page 0 current.
void TfrxPreview::SetReport(TfrxReport* Value) {
  if (FReport == Value) return;
  FReport = Value;
  FWorkspace->SetPreviewPages(PreviewPages());
  FThumbnail->SetPreviewPages(PreviewPages());
  if (!FReport) {
    FWorkspace->PageList().Clear();
    FThumbnail->PageList().Clear();
    UpdateOutline();
    FPageNo = 0;
    for (TfrxPreviewWorkspace* workspace : {FWorkspace, FThumbnail}) {
      workspace->SetPageNo(0);
      workspace->UpdateScrollRanges();
      workspace->viewport()->update();
    }
  }
}

// Null without a report, which is why the commands below check it before use.
TfrxCustomPreviewPages* TfrxPreview::PreviewPages() const { return FReport ? &FReport->PreviewPages() : nullptr; }

int TfrxPreview::PageCount() const { return FReport ? FReport->PreviewPages().Count() : 0; }

bool TfrxPreview::HasButton(TfrxPreviewButton Button) const {
  // Buttons is a bit mask indexed by the enum value: a button of value 3 tests bit 1 << 3 = 8.
  return FReport && (FReport->PreviewOptions.Buttons & (1 << Button)) != 0;
}

void TfrxPreview::Init() {
  FWorkspace->SetPreviewPages(PreviewPages());
  FThumbnail->SetPreviewPages(PreviewPages());
  // The search state is shared through frxSearchState, so a new report drops the last search, its
  // results and F3 until a new search runs.
  frxSearchState().Clear();
  FSearchResults->Clear();
  FWorkspace->StartSearch(0);
  FAllowF3 = false;
  if (FReport) {
    const TfrxPreviewOptions& options = FReport->PreviewOptions;
    FWorkspace->SetRTLLanguage(options.RTLPreview);
    FThumbnail->SetRTLLanguage(options.RTLPreview);
    FOutlineWidth = options.OutlineWidth;
    // Thumbnails are applied last: asked for both, the thumbnails show.
    FThumbnailVisible = options.ThumbnailVisible;
    FOutlineVisible = options.OutlineVisible && !FThumbnailVisible;
    FZoomMode = options.ZoomMode;
    FZoom = options.Zoom;
    UpdatePanes();
  }
  // 1 with pages and 0 without; UpdatePages reads the size of page FPageNo - 1, so this must name
  // a real page before it runs.
  FPageNo = std::min(1, PageCount());
  UpdatePages();
  UpdateOutline();
  SetPageNo(1);
}

// --- pages ---

void TfrxPreview::SetPageNo(int Value) {
  // With 5 pages, 9 becomes 5 and 0 becomes 1. Without pages the range is [1, 1] (std::max keeps
  // it valid for clamp) and the next line turns the 1 into 0.
  Value = std::clamp(Value, 1, std::max(1, PageCount()));
  if (PageCount() == 0) Value = 0;
  FPageNo = Value;
  FWorkspace->SetPageNo(Value);
  FThumbnail->SetPageNo(Value);
  ReportPageToAssistiveTechnology();
  if (OnPageChanged) OnPageChanged(*this, Value);
}

void TfrxPreview::ReportPageToAssistiveTechnology() {
  const QString page = PageCount() == 0 ? QStringLiteral("Sin páginas")
                                        : QStringLiteral("Página %1 de %2").arg(FPageNo).arg(PageCount());
  // Setting the same name again is skipped, so scrolling within one page does not keep
  // re-announcing it.
  if (FWorkspace->accessibleName() == page) return;
  FWorkspace->setAccessibleName(page);
  FWorkspace->setAccessibleDescription(QStringLiteral("Vista de las páginas del informe"));
}

// The page under the top of the view became current: the main workspace
// stays where the user scrolled it.
void TfrxPreview::PageNoFromScroll(int Value) {
  // Scrolling inside the current page changes nothing, so OnPageChanged fires once per page
  // reached.
  if (Value < 1 || Value == FPageNo) return;
  SetPageNo(Value);
}

void TfrxPreview::First() { SetPageNo(1); }
// Prior and Next lean on SetPageNo's clamp: Prior on page 1 stays on page 1, Next on the last page
// stays there.
void TfrxPreview::Prior() { SetPageNo(FPageNo - 1); }
void TfrxPreview::Next() { SetPageNo(FPageNo + 1); }
void TfrxPreview::Last() { SetPageNo(PageCount()); }

void TfrxPreview::SetPosition(int PageN, int Top) { FWorkspace->SetPosition(PageN, Top); }
int TfrxPreview::GetTopPosition() const { return FWorkspace->GetTopPosition(); }

// --- zoom and layout ---

void TfrxPreview::SetZoom(double Value) {
  FZoom = std::max(0.25, Value);
  // Leaving the fitting modes stops UpdatePages from replacing the value just set with a fitted
  // one.
  FZoomMode = zmDefault;
  UpdatePages();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode Value) {
  FZoomMode = Value;
  UpdatePages();
}

void TfrxPreview::MouseWheelScroll(int Delta, bool Horz, bool Zoom) {
  if (Delta == 0) return;
  if (Zoom) {
    // This step has its own floor of 0.3: from 0.35 a step down gives 0.25, raised to 0.3.
    SetZoom(std::max(0.3, FZoom + (Delta > 0 ? 0.1 : -0.1)));
    return;
  }
  // A positive delta moves the view 20 pixels toward the top or left, a negative one toward the
  // bottom or right.
  const int step = Delta < 0 ? 20 : -20;
  if (Horz)
    FWorkspace->SetHorzPosition(FWorkspace->HorzPosition() + step);
  else
    FWorkspace->SetVertPosition(FWorkspace->VertPosition() + step);
}

void TfrxPreview::UpdatePages() {
  // FUpdating stops re-entry while layout is under way; without pages there is nothing to measure.
  if (FLocked || FUpdating || PageCount() == 0) return;
  FUpdating = true;
  // Page positions move with the layout, so F3 is refused and the drawn match forgotten until the
  // next search.
  FAllowF3 = false;
  FWorkspace->ForgetSearchDrawing();
  TfrxCustomPreviewPages& pages = *PreviewPages();
  const QSize current = pages.GetPageSize(FPageNo - 1);
  // A zero-height page would make the fitting ratios divide by zero, so layout stops here and the
  // guard is released.
  if (current.height() == 0) {
    FUpdating = false;
    return;
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Fitting uses the current page's size. With the workspace 842 wide, a 16-pixel scroll bar and a
  // page 800 wide: (842 - 16 - 26) / 800 = 1.0.
  const double fitWidth = double(FWorkspace->width() - scrollBar - 26) / current.width();
  const double fitHeight = double(FWorkspace->height() - 26) / current.height();
  double fitted = 0;
  // Whole page fits the side that is larger relative to the preview: a 800 x 1200 page in a 1000 x
  // 700 preview gives 1200/700 = 1.71 against 800/1000 = 0.8, so the height fits.
  if (FZoomMode == zmWholePage)
    fitted = double(current.height()) / height() >= double(current.width()) / width() ? fitHeight : fitWidth;
  else if (FZoomMode == zmPageWidth)
    fitted = fitWidth;
  // A window too small to show anything keeps the zoom it had.
  if (fitted > 0) FZoom = fitted;
  // Read before the workspaces are given their new zoom, so the check below can tell whether the
  // zoom changed.
  const double oldZoom = FWorkspace->Zoom();
  const int pageNo = FPageNo;

  // Sizes are read once and scaled for each workspace: FZoom for the main one, a fixed 0.1 for
  // thumbnails, so an 800 x 1200 page becomes 80 x 120 there.
  std::vector<QSize> sizes(size_t(pages.Count()));
  for (int i = 0; i < pages.Count(); ++i) sizes[size_t(i)] = pages.GetPageSize(i);
  for (TfrxPreviewWorkspace* workspace : {FWorkspace, FThumbnail}) {
    const double zoom = workspace == FWorkspace ? FZoom : 0.1;
    workspace->SetZoom(zoom);
    TfrxPageList& list = workspace->PageList();
    list.Clear();
    for (const QSize& size : sizes) list.AddPage(qRound(size.width() * zoom), qRound(size.height() * zoom));
    // Bounds come from the workspace's layout width, and the scroll ranges are taken only after
    // that, from the new bounds.
    list.CalcBounds(workspace->LayoutWidth());
    workspace->UpdateScrollRanges();
    workspace->viewport()->update();
  }
  // A new zoom keeps the page the user was reading in view.
  if (FZoomMode == zmWholePage || FZoom != oldZoom) SetPosition(pageNo, 0);
  FUpdating = false;
  // Called after the guard is released, so a handler that lays out again is not ignored.
  if (OnZoomChanged) OnZoomChanged();
}

// --- panes ---

void TfrxPreview::SetOutlineVisible(bool Value) {
  // The two left panes exclude each other; hiding one does not show the other.
  FOutlineVisible = Value;
  if (Value) FThumbnailVisible = false;
  UpdatePanes();
  UpdatePages();
}

void TfrxPreview::SetThumbnailVisible(bool Value) {
  FThumbnailVisible = Value;
  if (Value) FOutlineVisible = false;
  UpdatePanes();
  UpdatePages();
}

// The same width serves whichever left pane is shown.
void TfrxPreview::SetOutlineWidth(int Value) {
  FOutlineWidth = Value;
  UpdatePanes();
  UpdatePages();
}

void TfrxPreview::UpdatePanes() {
  FOutline->setVisible(FOutlineVisible);
  FThumbnail->setVisible(FThumbnailVisible);
  PlacePanes();
  if (OnPanesChanged) OnPanesChanged();
}

// The left pane keeps its width; the workspace takes the rest.
void TfrxPreview::PlacePanes() {
  // With the preview 900 wide, a 120-pixel outline and the results pane shown: results = min(260,
  // 300) = 260, handles 4 + 4, and the workspace gets 900 - 120 - 260 - 8 = 512.
  const int left = FOutlineVisible || FThumbnailVisible ? FOutlineWidth : 0;
  // isVisibleTo asks whether the pane would show with this preview, so the size is right even
  // before the preview itself appears.
  const int results = FSearchResults->isVisibleTo(this) ? std::min(260, width() / 3) : 0;
  const int handles = (left > 0 ? FSplitter->handleWidth() : 0) + (results > 0 ? FSplitter->handleWidth() : 0);
  const int rest = std::max(0, width() - left - results - handles);
  FSplitter->setSizes({FOutlineVisible ? left : 0, FThumbnailVisible ? left : 0, rest, results});
}

TColor TfrxPreview::ActiveFrameColor() const { return FWorkspace->ActiveFrameColor; }
void TfrxPreview::SetActiveFrameColor(TColor Value) {
  FWorkspace->ActiveFrameColor = Value;
  FWorkspace->viewport()->update();
}
TColor TfrxPreview::BackColor() const { return FWorkspace->BackColor; }
void TfrxPreview::SetBackColor(TColor Value) {
  FWorkspace->BackColor = Value;
  FWorkspace->viewport()->update();
}
TColor TfrxPreview::FrameColor() const { return FWorkspace->FrameColor; }
void TfrxPreview::SetFrameColor(TColor Value) {
  FWorkspace->FrameColor = Value;
  FWorkspace->viewport()->update();
}

// --- outline ---

void TfrxPreview::UpdateOutline() {
  FOutline->clear();
  if (!PreviewPages()) return;
  TfrxCustomOutline& outline = PreviewPages()->Outline();
  // The outline is walked through its level cursor: LevelRoot starts at the top, and
  // AddOutlineLevel reads whatever level the cursor is on.
  outline.LevelRoot();
  AddOutlineLevel(nullptr);
  if (FReport && FReport->PreviewOptions.OutlineExpand) FOutline->expandAll();
  if (FOutline->topLevelItemCount() > 0) FOutline->scrollToItem(FOutline->topLevelItem(0));
}

// For each item of the current level a node is made, the cursor steps into that item's children
// for the recursive call and LevelUp brings it back so the loop goes on at the same level. The
// outline's page 0 is stored as page 1.
void TfrxPreview::AddOutlineLevel(QTreeWidgetItem* Parent) {
  TfrxCustomOutline& outline = PreviewPages()->Outline();
  for (int i = 0; i < outline.Count(); ++i) {
    QString text;
    int page = 0;
    int top = 0;
    outline.GetItem(i, text, page, top);
    auto* node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(FOutline);
    node->setText(0, text);
    node->setData(0, kPageRole, page + 1);
    node->setData(0, kTopRole, top);
    outline.LevelDown(i);
    AddOutlineLevel(node);
    outline.LevelUp();
  }
}

void TfrxPreview::OutlineClicked(QTreeWidgetItem* Item) {
  // Scrolls to the stored page and offset, then gives the keys back to the page view.
  SetPosition(Item->data(0, kPageRole).toInt(), Item->data(0, kTopRole).toInt());
  FWorkspace->setFocus();
}

// --- text search ---

void TfrxPreview::Find() {
  TfrxSearchDialog dialog(this);
  if (dialog.exec() == QDialog::Accepted) {
    if (dialog.SearchAll())
      FindAll(dialog.SearchText(), dialog.CaseSensitive());
    else
      FindText(dialog.SearchText(), dialog.FromTop(), dialog.CaseSensitive());
  }
  // F3 is allowed after the dialog closes, whether it was accepted or cancelled.
  FAllowF3 = true;
}

bool TfrxPreview::FindText(const QString& SearchString, bool FromTop, bool IsCaseSensitive) {
  TfrxSearchState& state = frxSearchState();
  state.Text = SearchString;
  state.CaseSensitive = IsCaseSensitive;
  // LastRecord -1 makes the search start over on its starting page: index 0 from the top,
  // otherwise the current page's index, floored at 0 for when no page is current.
  state.LastRecord = -1;
  FWorkspace->StartSearch(FromTop ? 0 : std::max(0, FPageNo - 1));
  const bool found = RunSearch();
  FAllowF3 = true;
  return found;
}

void TfrxPreview::FindAll(const QString& SearchString, bool IsCaseSensitive) {
  if (!PreviewPages()) return;
  // F3 searches the same text from the current page.
  TfrxSearchState& state = frxSearchState();
  state.Text = SearchString;
  state.CaseSensitive = IsCaseSensitive;
  state.Found = false;
  state.LastRecord = -1;
  FWorkspace->StartSearch(std::max(0, FPageNo - 1));
  FAllowF3 = true;
  // The pane is shown before PlacePanes so it gets its width, then the listing starts on the page
  // container.
  FSearchResults->show();
  PlacePanes();
  FSearchResults->Start(*PreviewPages(), SearchString, IsCaseSensitive);
}

// Leaves the shared state as if an F3 search had stopped on this match, so the next F3 continues
// after its record.
void TfrxPreview::ShowMatch(const TfrxSearchMatch& Match) {
  TfrxSearchState& state = frxSearchState();
  state.Found = true;
  state.FoundRect = Match.Bounds;
  state.LastRecord = Match.Record;
  FWorkspace->ShowFound(Match.Page);
  FAllowF3 = true;
}

void TfrxPreview::FindNext() {
  // Does nothing until a search has run since the last Init or layout, both of which clear
  // FAllowF3.
  if (FAllowF3) RunSearch();
}

bool TfrxPreview::RunSearch() {
  if (FWorkspace->FindText()) return true;
  MessageBox(QStringLiteral("Texto no encontrado"));
  return false;
}

bool TfrxPreview::FindTextFound() const { return frxSearchState().Found; }

void TfrxPreview::FindTextClear() {
  frxSearchState().Clear();
  // The search restarts at the first page and the repaint removes the drawn match.
  FWorkspace->StartSearch(0);
  FWorkspace->viewport()->update();
}

// --- commands ---

void TfrxPreview::AddPage() {
  if (FRunning || !PreviewPages()) return;
  // Inserting at index FPageNo - 1 keeps the page number: on page 3 the empty page becomes page 3
  // and the old one page 4. The results are dropped because page indices shift.
  PreviewPages()->AddEmptyPage(FPageNo - 1);
  FSearchResults->Clear();
  UpdatePages();
  SetPageNo(FPageNo);
}

void TfrxPreview::DeletePage() {
  if (FRunning || !PreviewPages()) return;
  PreviewPages()->DeletePage(FPageNo - 1);
  FSearchResults->Clear();
  // Deleting the last page shows the one before it; otherwise the page that
  // took the deleted one's place.
  FPageNo = std::min(FPageNo, PageCount());
  UpdatePages();
  SetPageNo(FPageNo);
}

void TfrxPreview::Clear() {
  if (FRunning || !PreviewPages()) return;
  // Locked while the container empties so no layout runs on it; Unlock's layout then returns at
  // once for the empty report.
  Lock();
  PreviewPages()->Clear();
  Unlock();
  FSearchResults->Clear();
  FWorkspace->PageList().Clear();
  FThumbnail->PageList().Clear();
  UpdateOutline();
  // Without pages SetPageNo turns this into page 0, and the scroll ranges are zeroed below.
  SetPageNo(1);
  for (TfrxPreviewWorkspace* workspace : {FWorkspace, FThumbnail}) {
    workspace->SetHorzRange(0);
    workspace->SetVertRange(0);
    workspace->viewport()->update();
  }
}

void TfrxPreview::Lock() {
  FLocked = true;
  FWorkspace->SetLocked(true);
  FThumbnail->SetLocked(true);
}

void TfrxPreview::Unlock() {
  // Hiding the message also hides the cancel button; the layout runs only after the flags are
  // cleared, since UpdatePages returns while locked.
  HideMessage();
  FLocked = false;
  FWorkspace->SetLocked(false);
  FThumbnail->SetLocked(false);
  UpdatePages();
  FWorkspace->viewport()->update();
  FThumbnail->viewport()->update();
}

void TfrxPreview::ShowMessage(const QString& Text) {
  // Centred across and a third of the way down: in an 860 x 600 preview the panel goes to (300,
  // 175).
  FMessagePanel->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
  FMessageLabel->setText(Text);
  FMessagePanel->show();
  FMessagePanel->raise();
  FMessagePanel->repaint();
}

void TfrxPreview::HideMessage() {
  FMessagePanel->hide();
  FCancelButton->hide();
}

bool TfrxPreview::LoadFromFile(const QString& FileName) {
  if (!PreviewPages()) return false;
  Lock();
  bool loaded = false;
  try {
    loaded = PreviewPages()->LoadFromFile(FileName);
    FSearchResults->Clear();
    // Set before Unlock, whose layout reads the size of page FPageNo - 1 from the new content.
    FPageNo = std::min(1, PageCount());
  } catch (...) {
    // An exception unlocks before it is rethrown, so a failed load does not leave the preview
    // locked.
    Unlock();
    throw;
  }
  Unlock();
  UpdateOutline();
  SetPageNo(1);
  return loaded;
}

void TfrxPreview::SaveToFile(const QString& FileName) {
  if (!PreviewPages()) return;
  Lock();
  try {
    PreviewPages()->SaveToFile(FileName);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

namespace {

// An unset command is skipped.
void Call(const std::function<void()>& Command) {
  if (Command) Command();
}

}  // namespace

// These forward to the host's callbacks; nothing happens while the matching callback is unset.
void TfrxPreview::Print() { Call(Commands.Print); }
void TfrxPreview::SaveToFile() { Call(Commands.SaveToFileDialog); }
void TfrxPreview::LoadFromFile() { Call(Commands.LoadFromFileDialog); }
void TfrxPreview::PageSetupDlg() { Call(Commands.PageSetupDlg); }
void TfrxPreview::Edit() { Call(Commands.Edit); }

// --- keys and size ---

void TfrxPreview::keyPressEvent(QKeyEvent* Event) {
  const bool ctrl = Event->modifiers().testFlag(Qt::ControlModifier);
  TfrxPreviewWorkspace& w = *FWorkspace;
  switch (Event->key()) {
    case Qt::Key_Up:
      w.SetVertPosition(w.VertPosition() - w.SmallChange());
      break;
    case Qt::Key_Down:
      w.SetVertPosition(w.VertPosition() + w.SmallChange());
      break;
    case Qt::Key_Left:
      w.SetHorzPosition(w.HorzPosition() - w.SmallChange());
      break;
    case Qt::Key_Right:
      w.SetHorzPosition(w.HorzPosition() + w.SmallChange());
      break;
    case Qt::Key_PageUp:
      if (ctrl)
        Prior();
      else
        w.SetVertPosition(w.VertPosition() - w.LargeChange());
      break;
    case Qt::Key_PageDown:
      if (ctrl)
        Next();
      else
        w.SetVertPosition(w.VertPosition() + w.LargeChange());
      break;
    case Qt::Key_Home:
      First();
      break;
    case Qt::Key_End:
      Last();
      break;
    case Qt::Key_F3:
      // F3 also needs FindNext's own condition: a search since the last layout.
      if (HasButton(pbFind)) FindNext();
      break;
    case Qt::Key_P:
      if (ctrl && HasButton(pbPrint)) Print();
      break;
    case Qt::Key_S:
      if (ctrl && HasButton(pbSave)) SaveToFile();
      break;
    case Qt::Key_F:
      if (ctrl && HasButton(pbFind)) Find();
      break;
    case Qt::Key_O:
      if (ctrl && HasButton(pbLoad)) LoadFromFile();
      break;
    default:
      QWidget::keyPressEvent(Event);
      return;
  }
  Event->accept();
}

void TfrxPreview::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Panes are given their sizes first, so the fitting zoom modes measure the workspace's new width
  // and height.
  PlacePanes();
  UpdatePages();
}
