/*
 * Drives the report preview window through its Qt widgets as a user would, then checks captions,
 * status text, the preview's page and zoom, and the pages stored in the report. Window tests build
 * an OpenPreview on an example report, then trigger buttons, edit boxes and emit signals by hand.
 * Modal dialogs are answered from zero-delay timers queued before the blocking call, because that
 * call returns only once the dialog closes. The printing tests install a recording printer
 * globally and reset the printer list afterwards. Other tests cover the recent-files store,
 * copying a page for editing, page settings, typed number parsing, and the built program under a
 * virtual X server.
 */
#include "preview/preview_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "export/core/export_filter.h"
#include "export/core/preview_pages_export.h"
#include "export/formats/dotmatrix/dmp_export_dialog.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "objects/bands.h"
#include "objects/memo_view.h"
#include "objects/report_page.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "preview/page_editor.h"
#include "preview/page_settings.h"
#include "preview/preview.h"
#include "preview/qt_test_environment.h"
#include "preview/recent_files.h"
#include "preview/workspace.h"
#include "print/print_dialog.h"
#include "print/print_test_support.h"
#include "storage/preview_pages.h"
#include "storage/report.h"
#include "unnamed_controls.h"

namespace {

// Registered from a namespace-scope initializer so gtest sets the Qt environment up before any
// test runs; gtest takes ownership of the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// The tests below expect this file to hold three pages and to caption the window with its report
// name.
const QString kInvoice = QStringLiteral(VISOR_EXAMPLES "/invoice.fp3");

// A preview window on a report loaded from FileName (none: no pages), with
// the report's settings in Settings (a file of the test's own by default).
struct OpenPreview {
  // IniFile is set before SetReport and Init, and pages are loaded before Init, so the window
  // reads its stored view from the chosen file and opens on the loaded pages.
  explicit OpenPreview(const QString& FileName = {}, const QString& Settings = {}) {
    // An empty Settings falls back to this instance's temporary folder, so previews don't see each
    // other's stored views unless a test passes one path to several, as
    // FileReopensAtTheViewItWasClosedAt does.
    Report.IniFile = Settings.isEmpty() ? Folder.filePath("settings.ini") : Settings;
    if (!FileName.isEmpty()) {
      Report.PreviewPages().LoadFromFile(FileName, true);
      // Gives the report the file's name, which the reopen test relies on when it finds the
      // listing's absolute path in the recent menu.
      SetReportFileName(Report, FileName);
    }
    Report.PreviewOptions.Maximized = false;
    Form.Preview()->SetReport(&Report);
    Form.Init();
    // Lets events queued by Init run before a test reads the status bar, page box or zoom box.
    QApplication::processEvents();
  }
  // Declared first so it is destroyed last: the window and report go before the folder holding
  // their settings file is removed.
  QTemporaryDir Folder;
  TfrxReport Report;
  // Declared after Report so it is destroyed first, while the report it was given still exists.
  TfrxPreviewForm Form;
};

// Gathers memo views in AllObjects order, which includes memos inside bands; callers rely on that
// order through front() and back().
std::vector<TfrxCustomMemoView*> Memos(const TfrxComponent& Page) {
  std::vector<TfrxCustomMemoView*> memos;
  for (TfrxComponent* object : Page.AllObjects())
    if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object)) memos.push_back(memo);
  return memos;
}

TEST(PreviewWindow, OpensOnTheFirstPageCaptionedWithTheReportName) {
  OpenPreview preview(kInvoice);
  EXPECT_EQ(preview.Form.windowTitle(), "Factura 2026-0147");
  EXPECT_EQ(preview.Form.PageE()->text(), "1");
  EXPECT_EQ(preview.Form.StatusText(0), "Página 1 de 3");
  EXPECT_EQ(preview.Form.ZoomCB()->currentText(), "100%");
  // Status text is one-based: after LastB on a three-page report it reads page 3 of 3.
  preview.Form.Button("LastB")->trigger();
  EXPECT_EQ(preview.Form.StatusText(0), "Página 3 de 3");
  preview.Form.PageE()->setText("2");
  // setText does not emit returnPressed, so the signal is emitted by hand to stand for Enter.
  emit preview.Form.PageE()->returnPressed();
  EXPECT_EQ(preview.Form.Preview()->PageNo(), 2);
}

TEST(PreviewWindow, CommandsNeedPages) {
  OpenPreview empty;
  OpenPreview loaded(kInvoice);
  // With no pages loaded the caption falls back to the default title instead of a report name.
  EXPECT_EQ(empty.Form.windowTitle(), "Vista Previa");
  for (const char* name : {"PrintB", "OpenB", "SaveB", "FindB", "PageSettingsB"}) {
    EXPECT_FALSE(empty.Form.Button(name)->isEnabled()) << name;
    EXPECT_TRUE(loaded.Form.Button(name)->isEnabled()) << name;
  }
  // The designer button is checked on the loaded window only.
  EXPECT_TRUE(loaded.Form.Button("DesignerB")->isEnabled());
}

TEST(PreviewWindow, PrintButtonPrintsThroughTheDialogAndKeepsThePages) {
  std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
  printers.push_back(std::make_unique<TRecordingPrinter>("Oficina"));
  // One recording printer becomes both the only and the default printer, so Printer() below
  // returns it.
  frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), "Oficina"));
  frxRegisterPrintDialogs();
  // The cast holds because the only printer installed is a TRecordingPrinter.
  auto& printer = static_cast<TRecordingPrinter&>(*frxPrinters().Printer());
  OpenPreview preview(kInvoice);
  // Moving to page 2 makes "current page" differ from the first page, and lets the later checks
  // show printing leaves the position alone.
  preview.Form.Button("NextB")->trigger();

  // The user picks the current page and two copies, then "Aceptar".
  QString seenTitle;
  // trigger() blocks in the dialog's modal loop, and this zero-delay timer fires inside that loop;
  // ASSERT_NE here only returns from the lambda.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrxPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seenTitle = dialog->windowTitle();
    dialog->CurPageRB->setChecked(true);
    dialog->CopiesE->setValue(2);
    dialog->accept();
  });
  preview.Form.Button("PrintB")->trigger();
  EXPECT_EQ(seenTitle, "Imprimir");
  // Current page times two copies gives two BeginPage entries.
  EXPECT_EQ(printer.Log.filter("BeginPage").size(), 2);
  EXPECT_EQ(printer.Log.filter("BeginDoc").first(), "BeginDoc Factura 2026-0147");
  // The report's own Copies stays 1, so the dialog's choice applies to this print only.
  EXPECT_EQ(preview.Report.PrintOptions.Copies, 1);
  EXPECT_EQ(preview.Form.Preview()->PageNo(), 2);
  EXPECT_EQ(preview.Form.StatusText(0), "Página 2 de 3");

  // Ctrl+P reaches the same command; cancelling prints nothing.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  // Closing the dialog cancels it, so the BeginPage count stays at 2.
  preview.Form.Preview()->Print();
  EXPECT_EQ(printer.Log.filter("BeginPage").size(), 2);
  // Both globals are cleared so later tests neither print to this recorder nor get these dialogs.
  frxSetPrinters(nullptr);
  frxSetPrintDialog(nullptr);
}

// A dot-matrix report prints through the dot-matrix filter's own dialog,
// as characters in a raw document; nothing is drawn.
TEST(PreviewWindow, PrintButtonSendsADotMatrixReportAsCharacters) {
  std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
  printers.push_back(std::make_unique<TRecordingPrinter>("Matricial"));
  frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), "Matricial"));
  frxRegisterDotMatrixExportDialog();
  auto& printer = static_cast<TRecordingPrinter&>(*frxPrinters().Printer());
  TfrxDotMatrixExport dotMatrix;
  dotMatrix.UseIniSettings = false;
  ExportFilterRegistry().Register(&dotMatrix);
  OpenPreview preview(QStringLiteral(VISOR_EXAMPLES "/dot-matrix.fp3"));
  ASSERT_TRUE(preview.Report.DotMatrixReport);

  QString seenTitle;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrxDotMatrixExportDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seenTitle = dialog->windowTitle();
    // Index 1 here matches EscModel = 1 below, so the file written there should equal the bytes
    // sent to the printer.
    dialog->EscCB->setCurrentIndex(1);
    dialog->accept();
  });
  preview.Form.Button("PrintB")->trigger();
  EXPECT_EQ(seenTitle, "Imprimir");
  // Only the raw document's begin and end are logged, with no BeginPage, so nothing was drawn.
  EXPECT_EQ(printer.Log, QStringList({QString::fromUtf8("BeginRAWDoc Albarán (matricial)"), "EndRAWDoc"}));
  // What the same filter writes of the report as a file.
  QBuffer expected;
  expected.open(QIODevice::WriteOnly);
  TfrxDotMatrixExport toFile;
  toFile.EscModel = 1;
  toFile.Stream = &expected;
  // No dialog is shown for the export to the buffer, since no timer is queued to answer it.
  toFile.ShowDialog = false;
  ASSERT_TRUE(Export(preview.Report.PreviewPages(), &toFile));
  ASSERT_EQ(printer.Raw.size(), 1);
  // Byte arrays are compared whole; only the printed size is reported on failure.
  EXPECT_TRUE(printer.Raw[0] == expected.data()) << printer.Raw[0].size() << " bytes printed";
  frxSetPrinters(nullptr);
}

TEST(PreviewWindow, ZoomBoxTakesTypedPercentagesAndModes) {
  const struct {
    const char* Typed;
    int Chosen;  // list item, or -1 for typed text and Enter
    double Zoom;
    TfrxZoomMode Mode;
  } cases[] = {
      {"20%", -1, 0.25, zmDefault},  {"20", -1, 0.25, zmDefault}, {"150 %", -1, 1.5, zmDefault},
      {"12,5", -1, 0.25, zmDefault}, {"", 4, 1.5, zmDefault},     {"", 6, 0, zmPageWidth},
      {"", 7, 0, zmWholePage},
  };
  for (const auto& c : cases) {
    OpenPreview preview(kInvoice);
    QComboBox* box = preview.Form.ZoomCB();
    if (c.Chosen < 0) {
      box->setEditText(c.Typed);
      emit box->lineEdit()->returnPressed();
    } else {
      box->setCurrentIndex(c.Chosen);
      // setCurrentIndex does not emit activated, which stands for a user's choice, so it is
      // emitted by hand.
      emit box->activated(c.Chosen);
    }
    QApplication::processEvents();
    TfrxPreview& control = *preview.Form.Preview();
    EXPECT_EQ(control.ZoomMode(), c.Mode) << c.Typed << c.Chosen;
    // In page-width and whole-page modes the zoom depends on the window's size, so only
    // default-mode zooms are compared.
    if (c.Mode == zmDefault) {
      EXPECT_DOUBLE_EQ(control.Zoom(), c.Zoom) << c.Typed << c.Chosen;
    }
    // The box always ends showing the rounded zoom, e.g. 0.25 gives "25%".
    EXPECT_EQ(box->currentText(), QString::number(qRound(control.Zoom() * 100)) + "%") << c.Typed << c.Chosen;
  }
}

TEST(PreviewWindow, ContextMenuRepeatsTheButtonsUpToTheSecondSeparator) {
  OpenPreview preview(kInvoice);
  QStringList items;
  // Separators are written as "-" so the expected list shows where they fall.
  for (QAction* item : preview.Form.RightMenu()->actions()) items << (item->isSeparator() ? "-" : item->text());
  EXPECT_EQ(items,
            (QStringList{"Imprimir", "Abrir", "Guardar", "Buscar", "-", "Acercar", "Alejar", "Pantalla completa"}));
  // An item follows its button's enabled state.
  QAction* save = preview.Form.Button("SaveB");
  save->setEnabled(false);
  // Index 2 is the "Guardar" item, which follows SaveB.
  EXPECT_FALSE(preview.Form.RightMenu()->actions()[2]->isEnabled());
}

// A filter that notes the pages it is given.
class PageNotingExport : public TfrxCustomExportFilter {
 public:
  QString GetDescription() const override { return "Prueba"; }
  void ExportObject(TfrxComponent&) override {}
  void StartPage(TfrxComponent&, int Index) override { Pages << Index; }
  QList<int> Pages;
};

TEST(PreviewWindow, ExportMenuOffersTheRegisteredFilters) {
  PageNotingExport filter;
  // No progress window is opened during the export.
  filter.ShowProgress = false;
  ExportFilterRegistry().Register(&filter);
  OpenPreview preview(kInvoice);
  EXPECT_TRUE(preview.Form.Button("ExportB")->isVisible());
  ASSERT_EQ(preview.Form.ExportPopup()->actions().size(), 1);
  QAction* item = preview.Form.ExportPopup()->actions().front();
  // The menu item shows the filter's description followed by "...".
  EXPECT_EQ(item->text(), "Prueba...");
  // The context menu's export item carries the same formats.
  QAction* exportItem = preview.Form.RightMenu()->actions()[3];
  EXPECT_EQ(exportItem->text(), "Exportar");
  ASSERT_NE(exportItem->menu(), nullptr);
  EXPECT_EQ(exportItem->menu()->actions().value(0), item);
  item->trigger();
  // Triggering exports the three pages in order, zero-based.
  EXPECT_EQ(filter.Pages, (QList<int>{0, 1, 2}));
}

TEST(PreviewWindow, FullScreenHidesAndRestoresTheBars) {
  OpenPreview preview(kInvoice);
  // Shown first, since isVisible is false for children of a hidden window.
  preview.Form.show();
  preview.Form.SwitchToFullScreen();
  EXPECT_TRUE(preview.Form.FullScreen());
  EXPECT_FALSE(preview.Form.statusBar()->isVisible());
  // A second call toggles back, restoring the status bar and toolbar.
  preview.Form.SwitchToFullScreen();
  EXPECT_FALSE(preview.Form.FullScreen());
  EXPECT_TRUE(preview.Form.statusBar()->isVisible());
  EXPECT_TRUE(preview.Form.findChild<QToolBar*>("ToolBar")->isVisible());
}

TEST(PreviewWindow, SavedReportWithoutADeletedPageLoadsAgain) {
  QTemporaryDir dir;
  OpenPreview preview(kInvoice);
  preview.Form.Preview()->SetPageNo(2);
  // PageNo is one-based, so this removes the page GetPage(1) returns, and the old third page
  // becomes GetPage(1).
  preview.Form.Preview()->DeletePage();
  // A name typed without extension gets ".fp3".
  preview.Form.AskSaveFileName = [&] { return dir.filePath("copia"); };
  preview.Form.Button("SaveB")->trigger();
  ASSERT_TRUE(QFile::exists(dir.filePath("copia.fp3")));

  TfrxReport again;
  ASSERT_TRUE(again.PreviewPages().LoadFromFile(dir.filePath("copia.fp3"), true));
  ASSERT_EQ(again.PreviewPages().Count(), 2);
  // The third page moved up to the second place.
  TfrxReport original;
  original.PreviewPages().LoadFromFile(kInvoice, true);
  const auto lastText = [](TfrxPreviewPages& Pages, int Index) { return Memos(*Pages.GetPage(Index)).back()->Text(); };
  // Last memo text of the saved second page equals that of the original third page, showing which
  // page was removed.
  EXPECT_EQ(lastText(again.PreviewPages(), 1), lastText(original.PreviewPages(), 2));
}

TEST(PreviewWindow, OpenedFileReplacesPagesAndCaption) {
  OpenPreview preview(kInvoice);
  preview.Form.AskOpenFileName = [] { return QStringLiteral(VISOR_EXAMPLES "/listing.fp3"); };
  preview.Form.Button("OpenB")->trigger();
  // The listing's 20 pages replace the invoice's three, and the caption becomes the listing's
  // report name.
  EXPECT_EQ(preview.Form.StatusText(0), "Página 1 de 20");
  EXPECT_EQ(preview.Form.windowTitle(), preview.Report.ReportOptions.Name);
  EXPECT_NE(preview.Form.windowTitle(), "Factura 2026-0147");
}

TEST(PreviewWindow, FileReopensAtTheViewItWasClosedAt) {
  const QString listing = QStringLiteral(VISOR_EXAMPLES "/listing.fp3");
  QTemporaryDir folder;
  const QString settings = folder.filePath("settings.ini");
  {
    OpenPreview preview(listing, settings);
    preview.Form.Preview()->SetZoom(1.5);
    preview.Form.Preview()->SetPageNo(7);
    // Closing stores the view for this file in the shared settings, which the second preview reads
    // back.
    preview.Form.close();
  }
  {
    OpenPreview preview(listing, settings);
    EXPECT_EQ(preview.Form.Preview()->PageNo(), 7);
    EXPECT_DOUBLE_EQ(preview.Form.Preview()->Zoom(), 1.5);
    EXPECT_EQ(preview.Form.StatusText(0), "Página 7 de 20");
    EXPECT_EQ(preview.Form.ZoomCB()->currentText(), "150%");
    // A shown, sized window gives page-width mode a real width to fit.
    preview.Form.resize(900, 700);
    preview.Form.show();
    QApplication::processEvents();
    preview.Form.Preview()->SetZoomMode(zmPageWidth);
    preview.Form.Preview()->SetPageNo(3);
    // Opening another file remembers the view of this one.
    preview.Form.LoadFile(kInvoice);
    EXPECT_EQ(preview.Form.Preview()->PageNo(), 1);
  }
  // The open button lists the files newest first; choosing one opens it
  // where it was left.
  OpenPreview preview(kInvoice, settings);
  preview.Form.resize(900, 700);
  preview.Form.show();
  QApplication::processEvents();
  QMenu* recent = preview.Form.Button("OpenB")->menu();
  ASSERT_NE(recent, nullptr);
  // Emitted by hand so the menu fills itself as it would when opened; it ends with one entry, the
  // listing's absolute path.
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text(), QFileInfo(listing).absoluteFilePath());
  recent->actions()[0]->trigger();
  // Choosing the entry restores the view stored in the second block, page-width mode at page 3 of
  // 20.
  EXPECT_EQ(preview.Form.Preview()->ZoomMode(), zmPageWidth);
  EXPECT_EQ(preview.Form.StatusText(0), "Página 3 de 20");
}

TEST(PreviewWindow, EveryControlHasANameForScreenReaders) {
  OpenPreview preview(QStringLiteral(VISOR_EXAMPLES "/listing.fp3"));
  // UnnamedControls lists controls lacking an accessible name; an empty join means none were
  // found.
  EXPECT_EQ(UnnamedControls(&preview.Form).join(", ").toStdString(), "");
  QWidget* view = &preview.Form.Preview()->Workspace();
  const auto name = [&] { return QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name).toStdString(); };
  // The page view's accessible name tracks the status text and changes with the page.
  EXPECT_EQ(name(), "Página 1 de 20");
  preview.Form.Button("NextB")->trigger();
  EXPECT_EQ(name(), "Página 2 de 20");
  // Buttons showing only an icon are described by their hints.
  QWidget* pdf = preview.Form.findChild<QToolBar*>("ToolBar")->widgetForAction(preview.Form.Button("PdfB"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pdf);
  EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Exportar a PDF");
  EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), "Exportar a PDF");
}

TEST(RecentFiles, KeepsTheNewestFilesFirstAndSkipsWhatDoesNotRead) {
  QTemporaryDir folder;
  TfrxSettingsStore store(folder.filePath("settings.ini"));
  // Each line reads mode;zoom;page;path, with the path taking all text after the third semicolon.
  // Kept: "/r/a.fp3", and "2;0.8;4;…" giving page-width mode, zoom 0.8, page 4 for a path with a
  // semicolon. Dropped: the line with too few fields, mode 9, zoom "x" and page 0.
  store.WriteString("RecentFiles", "Files",
                    "0;1.5;7;/r/a.fp3\nbroken line\n9;1;1;/r/bad-mode.fp3\n0;x;1;/r/bad-zoom.fp3\n"
                    "0;1;0;/r/bad-page.fp3\n2;0.8;4;/r/with;semicolon.fp3");
  TfrxRecentFiles recent(store);
  EXPECT_EQ(recent.Files(), (QStringList{"/r/a.fp3", "/r/with;semicolon.fp3"}));
  ASSERT_TRUE(recent.View("/r/with;semicolon.fp3"));
  EXPECT_EQ(recent.View("/r/with;semicolon.fp3")->ZoomMode, zmPageWidth);
  EXPECT_EQ(recent.View("/r/with;semicolon.fp3")->PageNo, 4);
  EXPECT_FALSE(recent.View("/r/bad-page.fp3"));

  // Adds MaxFiles + 5 files, numbered 0 to MaxFiles + 4, the last one newest.
  for (int i = 0; i < TfrxRecentFiles::MaxFiles + 5; ++i)
    recent.Remember(QString("/r/%1.fp3").arg(i), {zmDefault, 1, i + 1});
  // A name with a line break is not among the newest entries after rereading: the second entry is
  // MaxFiles + 4.
  recent.Remember("/r/a\nb.fp3", {});
  // Remembering a listed file moves it to the front with its new view, zoom 2 at page 9.
  recent.Remember("/r/3.fp3", {zmDefault, 2, 9});
  const TfrxRecentFiles reread(store);
  EXPECT_EQ(reread.Files().size(), TfrxRecentFiles::MaxFiles);
  EXPECT_EQ(reread.Files().front(), "/r/3.fp3");
  EXPECT_EQ(reread.Files()[1], QString("/r/%1.fp3").arg(TfrxRecentFiles::MaxFiles + 4));
  // "/r/a.fp3" has been pushed past the MaxFiles limit.
  EXPECT_FALSE(reread.View("/r/a.fp3"));
  EXPECT_DOUBLE_EQ(reread.View("/r/3.fp3")->Zoom, 2);
  EXPECT_EQ(reread.View("/r/3.fp3")->PageNo, 9);
}

TEST(PreviewWindow, PageEditorStoresTheChangedPage) {
  for (const bool confirmed : {true, false}) {
    OpenPreview preview(kInvoice);
    TfrxPreviewPages& pages = preview.Report.PreviewPages();
    const QString before = Memos(*pages.GetPage(0)).front()->Text();
    // The hook replaces the modal editor; the list's first top-level item carries the page pointer
    // as void* in its UserRole data.
    preview.Form.RunPageEditor = [&](TfrxPageEditor& Editor) {
      TfrxComponent* page =
          static_cast<TfrxComponent*>(Editor.ObjectList()->topLevelItem(0)->data(0, Qt::UserRole).value<void*>());
      Editor.Select(Memos(*page).front());
      Editor.TextEdit()->setPlainText("Texto cambiado");
      // Field 1 sets the top, which reads back as 500 after confirming.
      Editor.Field(1)->setValue(500);
      return confirmed;
    };
    preview.Form.Button("DesignerB")->trigger();

    TfrxComponent* stored = pages.GetPage(0);
    TfrxCustomMemoView* memo = Memos(*stored).front();
    if (!confirmed) {
      // A cancelled edit leaves the stored page's text as it was.
      EXPECT_EQ(memo->Text(), before);
      continue;
    }
    // The stored text gains a trailing "\r\n" after editing.
    EXPECT_EQ(memo->Text(), "Texto cambiado\r\n");
    EXPECT_EQ(memo->Parent(), stored);  // moved out of its band
    EXPECT_DOUBLE_EQ(memo->Top(), 500);
    // After editing, no band is left among the stored page's direct objects.
    for (int i = 0; i < stored->ObjectCount(); ++i) EXPECT_EQ(dynamic_cast<TfrxBand*>(stored->Objects(i)), nullptr);
  }
}

TEST(PageEditorCopy, ObjectsKeepTheirPlaceOnThePage) {
  TfrxReport report;
  report.PreviewPages().LoadFromFile(kInvoice, true);
  TfrxComponent& page = *report.PreviewPages().GetPage(0);
  // Memos are compared pairwise in order: names, absolute positions and font names must match the
  // original page.
  std::unique_ptr<TfrxComponent> copy = CopyPageForEditing(page);
  const std::vector<TfrxCustomMemoView*> before = Memos(page);
  const std::vector<TfrxCustomMemoView*> after = Memos(*copy);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i]->Name(), before[i]->Name());
    EXPECT_DOUBLE_EQ(after[i]->AbsLeft(), before[i]->AbsLeft()) << i;
    EXPECT_DOUBLE_EQ(after[i]->AbsTop(), before[i]->AbsTop()) << i;
    EXPECT_EQ(after[i]->Font().Name, before[i]->Font().Name) << i;
  }
}

TEST(PreviewWindow, ShownModallyAndMaximisedUntilClosed) {
  TfrxReport report;
  report.PreviewPages().LoadFromFile(kInvoice, true);
  QString caption;
  bool maximised = false;
  // The check runs inside the preview's own event loop and closes it.
  QTimer poll;
  // Polls every 20 ms until the preview's modal window is active, reads its caption and state,
  // then closes it so ShowPreparedReport returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* form = qobject_cast<TfrxPreviewForm*>(QApplication::activeModalWidget());
    if (!form) return;
    caption = form->windowTitle();
    maximised = form->isMaximized();
    form->close();
  });
  poll.start(20);
  ShowPreparedReport(report);
  poll.stop();
  EXPECT_EQ(caption, "Factura 2026-0147");
  EXPECT_TRUE(maximised);
  // After closing, no modal window remains.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PageSettings, ShowsTheUnitAndTurnsThePaper) {
  const struct {
    int Units;
    double Width;  // of an A4 page in the unit
  } cases[] = {{0, 21.0}, {1, 210 / 25.4}, {2, 21.0}};
  for (const auto& c : cases) {
    TfrxReportPage page;
    page.SetDefaults();  // A4 portrait, margins of 10 mm
    TfrxPageSettingsForm dialog(page, c.Units);
    EXPECT_NEAR(ReadTypedNumber(dialog.Field(0)->text()), c.Width, 1e-9) << c.Units;
    // Margins are scaled back to millimetres: unit 1 shows 10/25.4, times 25.4 gives 10; other
    // units show 1, times 10 gives 10.
    EXPECT_NEAR(ReadTypedNumber(dialog.Field(2)->text()) * (c.Units == 1 ? 25.4 : 10), 10, 1e-9) << c.Units;
    dialog.Landscape()->click();
    // Turning to landscape moves the old width into the height field.
    EXPECT_NEAR(ReadTypedNumber(dialog.Field(1)->text()), c.Width, 1e-9) << c.Units;
    // Apply writes the landscape paper to the page in millimetres, 297 by 210.
    dialog.Apply();
    EXPECT_EQ(page.Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_NEAR(page.PaperWidth(), 297, 1e-6) << c.Units;
    EXPECT_NEAR(page.PaperHeight(), 210, 1e-6) << c.Units;
    EXPECT_EQ(page.PaperSize(), 9) << c.Units;
  }
}

TEST(PageSettings, UnitComesFromTheSettingsStore) {
  QTemporaryDir config;
  // Points the config home at an empty folder, so the unit read starts at 0 and the write lands
  // there; it is unset afterwards.
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  EXPECT_EQ(DesignerUnits(), 0);
  Registry().WriteInteger("\\Software\\Folioforge\\Form.TfrxDesignerForm", "Units", 1);
  EXPECT_EQ(DesignerUnits(), 1);
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(PageSettings, TypedNumbersTakeEitherSeparator) {
  EXPECT_DOUBLE_EQ(ReadTypedNumber(" 2,5 "), 2.5);
  // Spaces are dropped and a comma reads as a decimal point: "1 0.25" gives 10.25.
  EXPECT_DOUBLE_EQ(ReadTypedNumber("1 0.25"), 10.25);
  // Text that isn't a number, and empty text, throw.
  EXPECT_THROW(ReadTypedNumber("dos"), Exception);
  EXPECT_THROW(ReadTypedNumber(""), Exception);
}

// The real program under a virtual X server: started with a report, it
// shows the preview, which draws something on the screen.
TEST(ProgramUnderX, ShowsTheReportStartedWith) {
  for (const char* tool : {"xvfb-run", "import", "xwininfo"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  QTemporaryDir dir;
  const QString shot = dir.filePath("pantalla.png");
  const QString windows = dir.filePath("ventanas.txt");
  // The screen is taken once the report's window is up (a sanitized build
  // starts several times slower), then the window list names the windows.
  const QString script = QString(
                             "\"%1\" \"%2\" & program=$!; "
                             "for i in $(seq 90); do xwininfo -root -tree | grep -q 'Factura 2026-0147' && break; "
                             "sleep 0.5; done; sleep 1; import -window root \"%3\"; "
                             "xwininfo -root -tree > \"%4\"; "
                             "kill $program; wait $program 2>/dev/null; exit 0")
                             .arg(VISOR_PROGRAM, kInvoice, shot, windows);
  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed so the program uses the X display from xvfb-run, not the platform set for this test
  // process.
  environment.remove("QT_QPA_PLATFORM");
  run.setProcessEnvironment(environment);
  // -a picks a free display number; the screen is 1280 by 800 at 24 bits.
  run.start("xvfb-run", {"-a", "-s", "-screen 0 1280x800x24", "sh", "-c", script});
  // 90 s leaves room beyond the script's 45 s poll plus startup.
  ASSERT_TRUE(run.waitForFinished(90000)) << run.readAllStandardError().toStdString();
  const std::string errors = run.readAllStandardError().toStdString();
  QImage image(shot);
  ASSERT_FALSE(image.isNull()) << errors;
  // A blank screen has one colour; a drawn preview has many.
  QSet<QRgb> colours;
  // Samples every fourth pixel in both directions; more than 50 distinct colours counts as a drawn
  // preview.
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 50) << errors;
  QFile list(windows);
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  const QString names = QString::fromUtf8(list.readAll());
  // The window tree must name both the report's window and the program's main window.
  EXPECT_TRUE(names.contains("\"Factura 2026-0147\"")) << names.toStdString();
  EXPECT_TRUE(names.contains("\"Quorvanta VF: Visor de Informes Folioforge (1.2.2.0)\"")) << names.toStdString();
}

}  // namespace
