/*
 * Main window around a TfrxPreview: it builds a toolbar of named actions, a zoom box, a page edit
 * and a three-panel status bar, and wires the preview's callbacks and commands back to the window.
 * Buttons are found by object name through Button, so ApplyButtons, UpdateControls and the
 * right-click menu all work on the same list. Init must run after a report is set on the preview,
 * since it reads the report's preview options to show, hide and enable buttons. Toolbar commands
 * run through Guarded, which turns a thrown std::exception into an error box. ShowPreparedReport
 * shows the form application-modal and runs a local event loop until Closed is emitted.
 */
#include "preview/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "export/core/export_filter.h"
#include "export/core/export_menu.h"
#include "export/core/preview_pages_export.h"
#include "objects/report_page.h"
#include "preview/accessible_names.h"
#include "preview/page_editor.h"
#include "preview/page_settings.h"
#include "preview/preview.h"
#include "preview/preview_form_text.h"
#include "preview/tool_icons.h"
#include "print/print_job.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Title used when the report has no name.
const char* const kDefaultCaption = "Vista Previa";
// File dialog filter shared by loading and saving.
const char* const kPreparedFilter = "Preparando el informe (*.fp3)";

}  // namespace

// The preview is created in the initializer and becomes the central widget; the callbacks below
// forward its page, zoom, pane and message changes to the window's controls.
TfrxPreviewForm::TfrxPreviewForm(QWidget* Parent) : QMainWindow(Parent), FPreview(new TfrxPreview(this)) {
  setObjectName("frxPreviewForm");
  setWindowTitle(kDefaultCaption);
  setCentralWidget(FPreview);
  CreateToolBar();
  CreateStatusBar();
  resize(800, 600);

  FPreview->OnPageChanged = [this](TfrxPreview&, int PageNo) { PageChanged(PageNo); };
  FPreview->OnDblClick = [this] {
    // A double-click only leaves full screen; it never enters it.
    if (FFullScreen) SwitchToFullScreen();
  };
  FPreview->OnProgressMessage = [this](const QString& Text, bool IsHint) { SetMessageText(Text, IsHint); };
  FPreview->OnZoomChanged = [this] { ShowZoomLater(); };
  FPreview->OnPanesChanged = [this] {
    Button("OutlineB")->setChecked(FPreview->OutlineVisible());
    Button("ThumbB")->setChecked(FPreview->ThumbnailVisible());
  };
  FPreview->Commands.SaveToFileDialog = [this] { SaveToFileDialog(); };
  FPreview->Commands.LoadFromFileDialog = [this] { LoadFromFileDialog(); };
  FPreview->Commands.PageSetupDlg = [this] { PageSetupDlg(); };
  FPreview->Commands.Edit = [this] { Edit(); };
  FPreview->Commands.Print = [this] { Print(); };

  // These askers are function members that can be assigned from outside; each returns an empty
  // string when the dialog is cancelled.
  AskSaveFileName = [this] {
    QFileDialog dialog(this, QString(), QString(), kPreparedFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  // Returns true only when the editor was accepted.
  RunPageEditor = [](TfrxPageEditor& Editor) { return Editor.exec() == QDialog::Accepted; };
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    // The menu exists only after BuildRightMenu has run in Init; before that, a right-click does
    // nothing.
    if (FRightMenu) FRightMenu->popup(mapToGlobal(At));
  });
  AskOpenFileName = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), kPreparedFilter); };

  // Keys of the window come before those of the preview control.
  const auto shortcut = [this](QKeySequence Keys, std::function<void()> Action) {
    auto* key = new QShortcut(Keys, this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, Action);
  };
  // Escape goes through the Close button's action, so it closes the window the way the button
  // does.
  shortcut(Qt::Key_Escape, [this] { Button("CancelB")->trigger(); });
  shortcut(Qt::Key_F11, [this] { SwitchToFullScreen(); });
}

TfrxPreviewForm::~TfrxPreviewForm() = default;

// The caption falls back to the hint. Toggle buttons run their action on every toggled change,
// including setChecked from code, and outside Guarded; other buttons run theirs through Guarded
// when triggered. Every button is kept in FButtons so that Button can find it by name.
QAction* TfrxPreviewForm::AddButton(const QString& Name, const QString& Caption, const QString& Hint, TToolIcon Icon,
                                    std::function<void()> Action, bool Toggle) {
  auto* button = new QAction(ToolIcon(Icon), Caption.isEmpty() ? Hint : Caption, this);
  button->setObjectName(Name);
  button->setToolTip(Hint);
  button->setCheckable(Toggle);
  if (Toggle) {
    connect(button, &QAction::toggled, this, [Action] { Action(); });
  } else {
    connect(button, &QAction::triggered, this, [this, Action] { Guarded(Action); });
  }
  FToolBar->addAction(button);
  FButtons << button;
  return button;
}

void TfrxPreviewForm::CreateToolBar() {
  FToolBar = addToolBar("ToolBar");
  FToolBar->setObjectName("ToolBar");
  FToolBar->setMovable(false);
  FToolBar->setIconSize(QSize(22, 22));
  FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

  AddButton("PrintB", "Imprimir", "Imprimir", TToolIcon::Print, [this] { Print(); });
  AddButton("OpenB", "Abrir", "Abrir", TToolIcon::Open, [this] { FPreview->LoadFromFile(); });
  BuildRecentMenu();
  AddButton("SaveB", "Guardar", "Guardar", TToolIcon::Save, [this] { FPreview->SaveToFile(); });
  FExportPopup = new QMenu(this);
  FExportPopup->setObjectName("ExportPopup");
  // The Export button's own action does nothing; its tool button opens the menu on press instead.
  QAction* exportB = AddButton("ExportB", "Exportar", "Exportar", TToolIcon::Export, [] {});
  exportB->setMenu(FExportPopup);
  if (auto* tool = qobject_cast<QToolButton*>(FToolBar->widgetForAction(exportB)))
    tool->setPopupMode(QToolButton::InstantPopup);
  AddButton("PdfB", QString(), "Exportar a PDF", TToolIcon::Pdf, [this] { Export(FPDFExport); });
  AddButton("EmailB", QString(), "Enviar por E-mail", TToolIcon::Email, [this] { Export(FEmailExport); });
  AddButton("FindB", "Buscar", "Buscar", TToolIcon::Find, [this] { FPreview->Find(); });
  FToolBar->addSeparator()->setObjectName("Sep1");

  AddButton("ZoomPlusB", "Acercar", "Acercar", TToolIcon::ZoomIn,
            [this] { FPreview->SetZoom(FPreview->Zoom() + 0.25); });
  FZoomCB = new QComboBox(this);
  FZoomCB->setObjectName("ZoomCB");
  FZoomCB->setToolTip("Zoom");
  FZoomCB->setEditable(true);
  FZoomCB->setInsertPolicy(QComboBox::NoInsert);
  // Item order matters, because ZoomBoxChosen treats indices 6 and 7 as the two fit modes.
  FZoomCB->addItems({"25%", "50%", "75%", "100%", "150%", "200%", "Ajustar al ancho", "Ver página completa"});
  FZoomCB->setMinimumContentsLength(14);
  connect(FZoomCB, &QComboBox::activated, this,
          [this](int Index) { Guarded([this, Index] { ZoomBoxChosen(Index); }); });
  connect(FZoomCB->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guarded([this] { ApplyZoomText(); }); });
  // The zoom box and the page edit get object names so that ApplyButtons can hide them together
  // with their groups.
  FToolBar->addWidget(FZoomCB)->setObjectName("Sep3");
  AddButton("ZoomMinusB", "Alejar", "Alejar", TToolIcon::ZoomOut,
            [this] { FPreview->SetZoom(FPreview->Zoom() - 0.25); });
  AddButton("FullScreenBtn", QString(), "Pantalla completa", TToolIcon::FullScreen, [this] { SwitchToFullScreen(); });
  FToolBar->addSeparator()->setObjectName("Sep2");

  AddButton(
      "OutlineB", "Indice", "Indice del Informe", TToolIcon::Outline,
      [this] { FPreview->SetOutlineVisible(Button("OutlineB")->isChecked()); }, true);
  AddButton(
      "ThumbB", "Diapositivas", "Diapositivas", TToolIcon::Thumbnails,
      [this] { FPreview->SetThumbnailVisible(Button("ThumbB")->isChecked()); }, true);
  AddButton("PageSettingsB", "Márgenes", "Márgenes", TToolIcon::PageSettings, [this] { FPreview->PageSetupDlg(); });
  QAction* designer = AddButton("DesignerB", "Editar", "Editar Página", TToolIcon::Edit, [this] { FPreview->Edit(); });
  FHiddenMenu = new QMenu(this);
  FHiddenMenu->setObjectName("HiddenMenu");
  QAction* showTemplate = FHiddenMenu->addAction("Show template");
  showTemplate->setObjectName("Showtemplate1");
  connect(showTemplate, &QAction::triggered, this, [this] { Guarded([this] { ShowTemplate(); }); });
  // A right-click on the edit button opens the template menu, but only while the button is
  // enabled.
  if (QWidget* tool = FToolBar->widgetForAction(designer)) {
    tool->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tool, &QWidget::customContextMenuRequested, this, [this, tool](const QPoint& At) {
      if (tool->isEnabled()) FHiddenMenu->popup(tool->mapToGlobal(At));
    });
  }
  FToolBar->addSeparator()->setObjectName("Sep5");

  AddButton("FirstB", "Primera", "Primera página", TToolIcon::First, [this] { FPreview->First(); });
  AddButton("PriorB", "Anterior", "Página anterior", TToolIcon::Prior, [this] { FPreview->Prior(); });
  FPageE = new QLineEdit(this);
  FPageE->setObjectName("PageE");
  FPageE->setToolTip("Ir a la página");
  // Only digits can be typed, but an empty edit still passes, and GoToTypedPage then reports it as
  // not an integer.
  FPageE->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), FPageE));
  FPageE->setFixedWidth(56);
  FPageE->setAlignment(Qt::AlignCenter);
  connect(FPageE, &QLineEdit::returnPressed, this, [this] { Guarded([this] { GoToTypedPage(); }); });
  FToolBar->addWidget(FPageE)->setObjectName("Sep4");
  AddButton("NextB", "Siguiente", "Página siguiente", TToolIcon::Next, [this] { FPreview->Next(); });
  AddButton("LastB", "Ultima", "Ultima página", TToolIcon::Last, [this] { FPreview->Last(); });
  FToolBar->addSeparator()->setObjectName("Sep6");
  QAction* cancel = AddButton("CancelB", "Cerrar", "Cerrar", TToolIcon::Close, [this] { close(); });
  if (auto* tool = qobject_cast<QToolButton*>(FToolBar->widgetForAction(cancel)))
    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TfrxPreviewForm::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(true);
  // Panel 0 holds the page count, panel 1 the link text and panel 2 the hint, as PageChanged and
  // SetMessageText fill them.
  for (int i = 0; i < 3; ++i) {
    FStatus[i] = new QLabel(bar);
    FStatus[i]->setObjectName(QString("StatusPanel%1").arg(i));
    FStatus[i]->setMinimumWidth(0);
    FStatus[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(FStatus[i], i == 0 ? 0 : 1);
  }
  FStatus[0]->setFixedWidth(200);
  // On screens above 96 logical dots per inch, the bar's height is fixed at 24 pixels.
  if (QScreen* screen = this->screen(); screen && screen->logicalDotsPerInch() > 96) bar->setFixedHeight(24);
}

// This is a linear search that returns null for an unknown name; the callers here use only names
// made in CreateToolBar.
QAction* TfrxPreviewForm::Button(const QString& Name) const {
  for (QAction* button : FButtons)
    if (button->objectName() == Name) return button;
  return nullptr;
}

// Panel must be 0, 1 or 2.
QString TfrxPreviewForm::StatusText(int Panel) const { return FStatus[Panel]->text(); }

// The export menu is built before ApplyButtons, which hides the Export button when the menu is
// empty. ApplyButtons runs before BuildRightMenu, which copies only visible buttons.
void TfrxPreviewForm::Init() {
  TfrxReport* report = FPreview->Report();
  FPreview->Init();
  const TfrxPreviewOptions& options = report->PreviewOptions;
  if (options.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  FPreview->SetZoom(options.Zoom);
  FPreview->SetZoomMode(options.ZoomMode);
  RestoreView();
  setLayoutDirection(options.RTLPreview ? Qt::RightToLeft : Qt::LeftToRight);
  BuildExportMenu();
  ApplyButtons();
  FToolBar->setToolButtonStyle(options.ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  UpdateCaption();
  BuildRightMenu();
  UpdateControls();
  PageChanged(FPreview->PageNo());
  ShowZoomLater();
  NameControlsForAssistiveTechnology(this);
}

void TfrxPreviewForm::ApplyButtons() {
  const int buttons = FPreview->Report()->PreviewOptions.Buttons;
  // Buttons is a bit set holding bit 1 << value for each TfrxPreviewButton that is shown.
  const auto has = [buttons](TfrxPreviewButton Button) { return (buttons & (1 << Button)) != 0; };
  const struct {
    const char* Name;
    bool Shown;
  } shown[] = {
      {"PrintB", has(pbPrint)},
      {"OpenB", has(pbLoad)},
      {"SaveB", has(pbSave)},
      {"ExportB", has(pbExport) && !FExportPopup->isEmpty()},
      {"PdfB", has(pbExportQuick) && FPDFExport},
      {"EmailB", has(pbExportQuick) && FEmailExport && !has(pbNoEmail)},
      {"FindB", has(pbFind)},
      {"ZoomPlusB", has(pbZoom)},
      {"ZoomMinusB", has(pbZoom)},
      {"FullScreenBtn", has(pbZoom) && !has(pbNoFullScreen)},
      {"OutlineB", has(pbOutline)},
      {"ThumbB", has(pbOutline)},
      {"PageSettingsB", has(pbPageSetup)},
      {"DesignerB", has(pbEdit)},
      {"FirstB", has(pbNavigator)},
      {"PriorB", has(pbNavigator)},
      {"NextB", has(pbNavigator)},
      {"LastB", has(pbNavigator)},
      {"CancelB", !has(pbNoClose)},
  };
  // Sep3 and Sep4 are the zoom box and the page edit, which follow their groups.
  for (const auto& button : shown) Button(button.Name)->setVisible(button.Shown);
  for (QAction* action : FToolBar->actions()) {
    if (action->objectName() == "Sep3") action->setVisible(has(pbZoom));
    if (action->objectName() == "Sep4") action->setVisible(has(pbNavigator));
  }
  // A separator stays only between two visible groups.
  QAction* pending = nullptr;
  bool anyBefore = false;
  for (QAction* action : FToolBar->actions()) {
    if (action->isSeparator()) {
      action->setVisible(false);
      if (anyBefore) pending = action;
      continue;
    }
    if (!action->isVisible()) continue;
    if (pending) pending->setVisible(true);
    pending = nullptr;
    anyBefore = true;
  }
  // Setting these to follow the panes emits toggled when the state changes, which runs the toggle
  // actions again.
  Button("OutlineB")->setChecked(FPreview->OutlineVisible());
  Button("ThumbB")->setChecked(FPreview->ThumbnailVisible());
}

void TfrxPreviewForm::BuildExportMenu() {
  FExportPopup->clear();
  // The quick PDF and e-mail buttons use filters found by class name; when a filter is null,
  // ApplyButtons hides its button.
  FPDFExport = frxFindExportFilterOfClass("TfrxPDFExport");
  FEmailExport = frxFindExportFilterOfClass("TfrxMailExport");
  for (const TfrxExportMenuItem& entry : frxExportMenuItems()) {
    QAction* item = FExportPopup->addAction(entry.Caption);
    item->setData(entry.Tag);
    TfrxCustomExportFilter* filter = ExportFilterRegistry().Items(entry.Tag).Filter;
    // Each menu item captures the filter that was found for its tag when the menu was built.
    connect(item, &QAction::triggered, this, [this, filter] { Guarded([this, filter] { Export(filter); }); });
  }
}

void TfrxPreviewForm::Export(TfrxCustomExportFilter* Filter) {
  TfrxReport* report = FPreview->Report();
  auto* pages = dynamic_cast<TfrxPreviewPages*>(FPreview->PreviewPages());
  // Does nothing without a filter, a report or a TfrxPreviewPages.
  if (!Filter || !report || !pages) return;
  pages->CurPreviewPage = FPreview->PageNo();
  TfrxCustomExportFilter* filter = frxExportFilterFor(*report, Filter);
  // The preview is locked during the export and unlocked on both normal and thrown exits; an
  // exception then goes on to the caller, such as Guarded.
  FPreview->Lock();
  try {
    ::Export(*pages, filter);
  } catch (...) {
    FPreview->Unlock();
    throw;
  }
  FPreview->Unlock();
}

void TfrxPreviewForm::Print() {
  auto* pages = dynamic_cast<TfrxPreviewPages*>(FPreview->PreviewPages());
  // Nothing is printed for a preview with no pages.
  if (!FPreview->Report() || !pages || pages->Count() == 0) return;
  pages->CurPreviewPage = FPreview->PageNo();
  FPreview->Lock();
  try {
    ::Print(*pages);
  } catch (...) {
    FPreview->Unlock();
    throw;
  }
  FPreview->Unlock();
}

// The menu is rebuilt on each call. It copies the visible, non-toggle buttons that have a tooltip,
// from the start of the toolbar up to its second visible separator, so only the first two groups
// appear.
void TfrxPreviewForm::BuildRightMenu() {
  if (!FRightMenu) {
    FRightMenu = new QMenu(this);
    FRightMenu->setObjectName("RightMenu");
  }
  FRightMenu->clear();
  int separators = 0;
  for (QAction* action : FToolBar->actions()) {
    if (action->isSeparator()) {
      if (!action->isVisible()) continue;
      if (++separators == 2) break;
      FRightMenu->addSeparator();
      continue;
    }
    if (!FButtons.contains(action) || !action->isVisible() || action->isCheckable() || action->toolTip().isEmpty())
      continue;
    QAction* item = FRightMenu->addAction(action->icon(), action->toolTip());
    item->setEnabled(action->isEnabled());
    if (action->menu()) {
      // A button with a menu gets a submenu listing the same actions instead of a trigger
      // connection.
      QMenu* copy = item->menu() ? item->menu() : new QMenu(FRightMenu);
      copy->addActions(action->menu()->actions());
      item->setMenu(copy);
    } else {
      connect(item, &QAction::triggered, action, &QAction::trigger);
    }
    // Enabling a button enables its menu item too.
    connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
  }
}

void TfrxPreviewForm::UpdateCaption() {
  const QString name = FPreview->Report() ? FPreview->Report()->ReportOptions.Name : QString();
  setWindowTitle(name.isEmpty() ? QString(kDefaultCaption) : name);
}

void TfrxPreviewForm::UpdateControls() {
  // Without pages, these commands are disabled, including Open.
  const bool hasPages = FPreview->PageCount() > 0;
  for (const char* name : {"PrintB", "OpenB", "SaveB", "ExportB", "PdfB", "EmailB", "FindB", "PageSettingsB"}) {
    QAction* button = Button(name);
    button->setEnabled(hasPages);
  }
  // Editing is enabled only when the report allows it in its preview options.
  Button("DesignerB")->setEnabled(FPreview->Report() && FPreview->Report()->PreviewOptions.AllowEdit);
}

void TfrxPreviewForm::PageChanged(int PageNo) {
  FStatus[0]->setText(QString("Página %1 de %2").arg(PageNo).arg(FPreview->PageCount()));
  FPageE->setText(QString::number(PageNo));
}

// An empty hint clears the panel only when it shows something, so repeated empty hints leave the
// label alone.
void TfrxPreviewForm::SetMessageText(const QString& Text, bool IsHint) {
  if (!IsHint) {
    FStatus[1]->setText(Text);
  } else if (!Text.isEmpty() || !FStatus[2]->text().isEmpty()) {
    FStatus[2]->setText(Text);
  }
}

void TfrxPreviewForm::ZoomBoxChosen(int Index) {
  // Indices 6 and 7 are the two fit modes; any other choice is read as a percentage from the box
  // text.
  if (Index == 6) {
    FPreview->SetZoomMode(zmPageWidth);
  } else if (Index == 7) {
    FPreview->SetZoomMode(zmWholePage);
  } else {
    ApplyZoomText();
    return;
  }
  ShowZoomLater();
}

void TfrxPreviewForm::ApplyZoomText() {
  // Text that does not parse leaves the zoom as it was, and the box is still reset to show the
  // current zoom.
  if (const std::optional<double> zoom = ZoomFromText(FZoomCB->currentText())) FPreview->SetZoom(*zoom);
  ShowZoomLater();
}

// The box shows the zoom the control ended with, once the current change of
// the box has finished.
void TfrxPreviewForm::ShowZoomLater() {
  QTimer::singleShot(0, this, [this] { FZoomCB->setEditText(ZoomPercentText(FPreview->Zoom())); });
}

void TfrxPreviewForm::GoToTypedPage() {
  bool ok = false;
  const int page = FPageE->text().toInt(&ok);
  // Thrown to Guarded, which shows the message; a number outside the pages goes on to SetPageNo
  // unchecked here.
  if (!ok) throw std::invalid_argument("'" + FPageE->text().toStdString() + "' no es un valor entero válido");
  FPreview->SetPageNo(page);
}

// On leaving full screen, the window state saved on entering is restored, and the toolbar and
// status bar are shown again.
void TfrxPreviewForm::SwitchToFullScreen() {
  if (!FFullScreen) {
    FOldState = windowState();
    FToolBar->hide();
    statusBar()->hide();
    showFullScreen();
  } else {
    setWindowState(FOldState);
    FToolBar->show();
    statusBar()->show();
  }
  FFullScreen = !FFullScreen;
}

// Only std::exception is caught; anything else thrown passes on.
void TfrxPreviewForm::Guarded(const std::function<void()>& Command) {
  try {
    Command();
  } catch (const std::exception& error) {
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
  }
}

void TfrxPreviewForm::SaveToFileDialog() {
  const QString chosen = AskSaveFileName();
  // A cancelled dialog leaves everything unchanged; otherwise the name is given the fp3 extension
  // through WithFp3Extension.
  if (chosen.isEmpty()) return;
  FPreview->update();
  FPreview->ShowMessage("Guardando archivo...");
  FPreview->SaveToFile(WithFp3Extension(chosen));
}

void TfrxPreviewForm::LoadFromFileDialog() {
  const QString chosen = AskOpenFileName();
  if (!chosen.isEmpty()) LoadFile(chosen);
}

// The view is remembered before loading and restored afterwards; then the caption, the buttons and
// the page panel follow the new report.
void TfrxPreviewForm::LoadFile(const QString& FileName) {
  RememberView();
  FPreview->update();
  FPreview->ShowMessage("Cargando archivo...");
  FPreview->LoadFromFile(FileName);
  SetReportFileName(*FPreview->Report(), FileName);
  RestoreView();
  UpdateCaption();
  UpdateControls();
  PageChanged(FPreview->PageNo());
}

void TfrxPreviewForm::PageSetupDlg() {
  TfrxCustomPreviewPages* pages = FPreview->PreviewPages();
  // PageNo counts from 1 and the pages from 0.
  const int index = FPreview->PageNo() - 1;
  if (!pages || index < 0 || index >= pages->Count()) return;
  auto* page = dynamic_cast<TfrxReportPage*>(pages->GetPage(index));
  if (!page) return;
  TfrxPageSettingsForm dialog(*page, DesignerUnits(), this);
  // Nothing is applied when the dialog is cancelled or when ApplyToAllPages is chosen.
  if (dialog.exec() != QDialog::Accepted || dialog.ApplyToAllPages()) return;
  dialog.Apply();
  FPreview->Lock();
  // Apply changes the page object itself; the change is then stored back while the preview is
  // locked.
  pages->ModifyPage(index, page);
  FPreview->Unlock();
}

void TfrxPreviewForm::Edit() {
  TfrxCustomPreviewPages* pages = FPreview->PreviewPages();
  const int index = FPreview->PageNo() - 1;
  if (!pages || index < 0 || index >= pages->Count()) return;
  // A failed edit leaves the page as it was.
  try {
    // The editor works on a copy, so the preview's page is replaced only when the editor was
    // accepted and reports a change.
    std::unique_ptr<TfrxComponent> copy = CopyPageForEditing(*pages->GetPage(index));
    TfrxPageEditor editor({copy.get()}, false, this);
    if (!RunPageEditor(editor) || !editor.Modified()) return;
    FPreview->Lock();
    pages->ModifyPage(index, copy.get());
    FPreview->Unlock();
  } catch (const std::exception&) {
    // Exceptions from copying, editing or storing are swallowed, and a lock taken before the throw
    // is released.
    if (FPreview->Locked()) FPreview->Unlock();
  }
}

void TfrxPreviewForm::ShowTemplate() {
  auto* pages = dynamic_cast<TfrxPreviewPages*>(FPreview->PreviewPages());
  if (!pages) return;
  std::vector<TfrxComponent*> sources;
  // All source pages of the prepared report are handed to the editor, and its result is ignored.
  for (int i = 0; i < pages->SourcePageCount(); ++i) sources.push_back(pages->SourcePages(i));
  TfrxPageEditor viewer(sources, true, this);
  RunPageEditor(viewer);
}

void TfrxPreviewForm::closeEvent(QCloseEvent* Event) {
  // The base handler runs first; if the close was refused, the view is not remembered and Closed
  // is not sent.
  QMainWindow::closeEvent(Event);
  if (!Event->isAccepted()) return;
  RememberView();
  emit Closed();
}

void TfrxPreviewForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // A modal preview minimised takes the whole program with it.
  if (Event->type() == QEvent::WindowStateChange && isMinimized() && isModal() && parentWidget())
    parentWidget()->window()->showMinimized();
}

void TfrxPreviewForm::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // Panel 0 keeps 200 pixels; the other two share the rest equally.
  const int rest = qMax(0, statusBar()->width() - 200 - 24);
  // An odd remainder goes to panel 2; for example, 401 pixels give 200 and 201.
  FStatus[1]->setFixedWidth(rest / 2);
  FStatus[2]->setFixedWidth(rest - rest / 2);
}

// The form is owned here and destroyed when this function returns, which happens only after the
// loop ends.
void ShowPreparedReport(TfrxReport& Report, QWidget* Parent) {
  auto form = std::make_unique<TfrxPreviewForm>(Parent);
  form->Preview()->SetReport(&Report);
  form->Init();
  // Modality is set before the window is shown, so it takes effect.
  form->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(form.get(), &TfrxPreviewForm::Closed, &loop, &QEventLoop::quit);
  if (Report.PreviewOptions.Maximized) {
    // Without a window manager to maximise it, the window still covers the
    // screen.
    if (const QScreen* screen = form->screen()) form->setGeometry(screen->availableGeometry());
    form->showMaximized();
  } else {
    form->show();
  }
  // Returns only once Closed is emitted from closeEvent, after an accepted close.
  loop.exec();
}
