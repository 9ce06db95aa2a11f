// The preview window's memory of files: each file reopens at the zoom mode,
// zoom and page it was closed at, and the open button lists the files shown
// most recently.

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "export/core/export_filter.h"
#include "platform/settings_store.h"
#include "preview/preview.h"
#include "preview/preview_window.h"
#include "preview/recent_files.h"
#include "storage/report.h"

// An unnamed report or an empty preview stores nothing, so the file's earlier view stays in the
// list.
void TfrxPreviewForm::RememberView() {
  TfrxReport* report = FPreview->Report();
  if (!report || ReportFileName(*report).isEmpty() || FPreview->PageCount() == 0) return;
  TfrxSettingsStore store(report->IniFile);
  // Remember moves the file to the front and writes the whole list back to the store.
  TfrxRecentFiles(store).Remember(ReportFileName(*report),
                                  {FPreview->ZoomMode(), FPreview->Zoom(), FPreview->PageNo()});
}

void TfrxPreviewForm::RestoreView() {
  TfrxReport* report = FPreview->Report();
  if (!report || ReportFileName(*report).isEmpty()) return;
  TfrxSettingsStore store(report->IniFile);
  const std::optional<TfrxRememberedView> view = TfrxRecentFiles(store).View(ReportFileName(*report));
  // A file not in the list keeps the view the preview already has.
  if (!view) return;
  FPreview->SetZoom(view->Zoom);
  FPreview->SetZoomMode(view->ZoomMode);
  FPreview->SetPageNo(view->PageNo);
}

void TfrxPreviewForm::BuildRecentMenu() {
  QAction* open = Button(QStringLiteral("OpenB"));
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("RecentMenu"));
  open->setMenu(menu);
  if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(open)))
    button->setPopupMode(QToolButton::MenuButtonPopup);
  // The list is read anew each time the menu opens, so files remembered after the menu was built
  // still appear.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    TfrxReport* report = FPreview->Report();
    if (!report) return;
    TfrxSettingsStore store(report->IniFile);
    for (const QString& file : TfrxRecentFiles(store).Files())
      menu->addAction(file, this, [this, file] { Guarded([&] { LoadFile(file); }); });
    // An empty list gets one disabled entry so the opened menu does not come up blank.
    if (menu->isEmpty()) menu->addAction(QStringLiteral("(ningún archivo reciente)"))->setEnabled(false);
  });
}
