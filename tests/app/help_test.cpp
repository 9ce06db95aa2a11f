/*
 * Checks the F1 help in every window the guide shows, and the guide's own contents. Each TScene
 * builds one window from a fresh TParts and may pick the control F1 is pressed on. The same Scenes
 * table drives both the F1 test and the picture test, so a window added there is checked both
 * ways. Other tests cover F1 inside a modal exec loop, the preview's own key handling, handing a
 * cached copy of the guide to an outside browser, accent-blind search, and that every listed page
 * and picture is in the resources. The Help fixture points the XDG settings and cache at a
 * temporary folder and deletes any help window left open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/help_guide.h"
#include "app/help_keys.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "export/formats/csv/csv_export.h"
#include "export/formats/csv/csv_export_dialog.h"
#include "export/formats/dotmatrix/dmp_export_dialog.h"
#include "export/formats/dotmatrix/dot_matrix_export.h"
#include "export/formats/html/html_export.h"
#include "export/formats/html/html_export_dialog.h"
#include "export/formats/image/image_export.h"
#include "export/formats/image/image_export_dialog.h"
#include "export/formats/mail/mail_export.h"
#include "export/formats/mail/mail_export_dialog.h"
#include "export/formats/odf/odf_export.h"
#include "export/formats/odf/odf_export_dialog.h"
#include "export/formats/pdf/pdf_export.h"
#include "export/formats/pdf/pdf_export_dialog.h"
#include "export/formats/rtf/rtf_export.h"
#include "export/formats/rtf/rtf_export_dialog.h"
#include "export/formats/text/text_export.h"
#include "export/formats/text/text_export_dialog.h"
#include "export/formats/xlsx/xls_export.h"
#include "export/formats/xlsx/xls_export_dialog.h"
#include "export/formats/xml/xml_export.h"
#include "export/formats/xml/xml_export_dialog.h"
#include "objects/report_page.h"
#include "preview/page_editor.h"
#include "preview/page_settings.h"
#include "preview/preview.h"
#include "preview/preview_search_dialog.h"
#include "preview/preview_window.h"
#include "preview/qt_test_environment.h"
#include "print/print_dialog.h"
#include "print/print_test_support.h"
#include "storage/preview_pages.h"
#include "storage/print_options.h"
#include "storage/report.h"

namespace {

// Registers the Qt environment for every test in this binary; the pointer is kept only so the call
// runs during static initialisation.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// What the windows of the scenes work on: one of each filter, the invoice,
// a page, and a printer of the tests' own.
struct TParts {
  TParts() {
    // The settings file lives in this instance's temporary folder, so whatever a dialog saves goes
    // away with it.
    Report.IniFile = Folder.filePath("settings.ini");
    Report.PreviewOptions.Maximized = false;
    // The invoice's pages are what the preview and the page editor scenes show; the editor takes
    // page 0, so the file must hold at least one page.
    Report.PreviewPages().LoadFromFile(QStringLiteral(VISOR_EXAMPLES "/invoice.fp3"), true);
    std::vector<std::unique_ptr<TfrxCustomPrinter>> printers;
    printers.push_back(std::make_unique<TRecordingPrinter>("Oficina"));
    // Printers are process-wide: one recording printer, also the default, is installed for each
    // TParts, and the destructor removes it again. Two TParts alive at once would share it, and
    // the first one destroyed would clear it for both.
    frxSetPrinters(std::make_unique<TfrxPrinters>(std::move(printers), "Oficina"));
    Page.SetDefaults();
  }
  ~TParts() { frxSetPrinters(nullptr); }

  QTemporaryDir Folder;
  TfrxReport Report;
  TfrxReportPage Page;
  TfrxPrintOptions PrintOptions;
  // Members are built in declaration order, so PrintOptions must stay declared above PrintData,
  // which is built from it.
  TfrxPrintDialogData PrintData{PrintOptions, TfrxDuplexMode::dmNone, 2, QString()};
  TfrxMailDialogFields Mail;
  TfrxPDFExport Pdf;
  TfrxXMLExport Xml;
  TfrxXLSExport Xls;
  TfrxCSVExport Csv;
  TfrxHTMLExport Html;
  TfrxSimpleTextExport Text;
  TfrxRTFExport Rtf;
  TfrxODSExport Ods;
  TfrxJPEGExport Jpeg;
  TfrxDotMatrixExport DotMatrix;
};

// A window of the program as the guide shows it, and the topic F1 opens in
// it. Pressed: where F1 is pressed (the window's focus control otherwise).
struct TScene {
  // Name of the guide picture (without ".png") and the label SCOPED_TRACE prints.
  const char* Picture;
  // Guide page, with an optional "#section"; an example is "vista-previa.html#buscar".
  const char* Topic;
  std::function<std::unique_ptr<QWidget>(TParts&)> Make;
  // Also called by the picture test for its side effect, so the window is drawn in the state this
  // puts it in.
  std::function<QWidget*(QWidget&)> Pressed = nullptr;
};

// A control on a tab of the main window.
QWidget* MainTab(QWidget& Window, int Index) {
  // The tab is made current before its page is searched; findChild returns that page's first
  // descendant widget, or null if it has none, and the F1 test then falls back to the window.
  auto* tabs = Window.findChild<QTabWidget*>("pcUso");
  tabs->setCurrentIndex(Index);
  return tabs->currentWidget()->findChild<QWidget*>();
}

// Needs nothing from the parts.
std::unique_ptr<QWidget> MainWindow(TParts&) { return std::make_unique<TFVisor_Fp3>(); }

const std::vector<TScene>& Scenes() {
  // Built once on first use; the order here is the order scenes are pressed and drawn.
  static const std::vector<TScene> scenes = {
      {"ventana-principal", "ventana-principal.html", MainWindow},
      {"informe-firmado", "ventana-principal.html", MainWindow, [](QWidget& w) { return MainTab(w, 1); }},
      {"configurar", "ventana-principal.html", MainWindow, [](QWidget& w) { return MainTab(w, 2); }},
      {"vista-previa", "vista-previa.html",
       [](TParts& p) {
         auto form = std::make_unique<TfrxPreviewForm>();
         form->Preview()->SetReport(&p.Report);
         form->Init();
         // A fixed size keeps the grabbed picture comparable with the one in the guide.
         form->resize(1000, 700);
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"buscar", "vista-previa.html#buscar", [](TParts&) { return std::make_unique<TfrxSearchDialog>(); }},
      {"editar", "vista-previa.html#editar",
       [](TParts& p) {
         return std::make_unique<TfrxPageEditor>(std::vector<TfrxComponent*>{p.Report.PreviewPages().GetPage(0)},
                                                 false);
       }},
      {"configurar-pagina", "vista-previa.html#configurar-pagina",
       [](TParts& p) { return std::make_unique<TfrxPageSettingsForm>(p.Page, 0); }},
      {"imprimir", "imprimir.html", [](TParts& p) { return std::make_unique<TfrxPrintDialog>(p.PrintData); }},
      {"imprimir-matricial", "imprimir.html#matricial",
       [](TParts& p) { return std::make_unique<TfrxDotMatrixExportDialog>(p.DotMatrix); }},
      {"exportar-pdf", "exportar-pdf.html", [](TParts& p) { return std::make_unique<TfrxPDFExportDialog>(p.Pdf); }},
      {"exportar-excel-xml", "exportar-excel.html#xml",
       [](TParts& p) { return std::make_unique<TfrxXMLExportDialog>(p.Xml); }},
      {"exportar-libro-excel", "exportar-excel.html#libro",
       [](TParts& p) { return std::make_unique<TfrxXLSExportDialog>(p.Xls); }},
      {"exportar-csv", "exportar-csv.html", [](TParts& p) { return std::make_unique<TfrxCSVExportDialog>(p.Csv); }},
      {"exportar-html", "exportar-html.html", [](TParts& p) { return std::make_unique<TfrxHTMLExportDialog>(p.Html); }},
      {"exportar-texto", "exportar-texto.html",
       [](TParts& p) { return std::make_unique<TfrxSimpleTextExportDialog>(p.Text); }},
      {"exportar-rtf", "exportar-rtf.html", [](TParts& p) { return std::make_unique<TfrxRTFExportDialog>(p.Rtf); }},
      {"exportar-opendocument", "exportar-opendocument.html",
       [](TParts& p) { return std::make_unique<TfrxODFExportDialog>(p.Ods); }},
      {"exportar-imagen", "exportar-imagen.html",
       [](TParts& p) { return std::make_unique<TfrxImageExportDialog>(p.Jpeg); }},
      {"correo", "correo.html", [](TParts& p) { return std::make_unique<TfrxMailExportDialog>(p.Mail); }},
      {"correo-cuenta", "correo.html#servidor",
       [](TParts& p) { return std::make_unique<TfrxMailExportDialog>(p.Mail); },
       [](QWidget& w) -> QWidget* {
         // The cast holds only because this scene's Make builds a TfrxMailExportDialog. Showing
         // the account sheet puts the password field on screen, and the picture test draws the
         // dialog with that sheet open.
         auto& dialog = static_cast<TfrxMailExportDialog&>(w);
         dialog.Pages->setCurrentWidget(dialog.AccountSheet);
         return dialog.PasswordE;
       }},
  };
  return scenes;
}

QString GuideText(const QString& File) {
  // Guide pages are read from the ":/guia/" resource folder; a missing page yields an empty
  // string, which callers treat as absent.
  QFile page(QStringLiteral(":/guia/") + File);
  return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// Settings and the cache of the tests' own, and the help closed after each.
class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    // Home already exists when SetUp runs, being a member. Both variables stay set after the test;
    // the next test's SetUp points them at its own folder.
    qputenv("XDG_CONFIG_HOME", Home.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", Home.filePath("cache").toUtf8());
  }
  void TearDown() override {
    // PressF1 reports whatever Current returns, so a window left from an earlier test would be
    // mistaken for a new one.
    if (THelpWindow* help = THelpWindow::Current()) delete help;
  }

  // F1 on Control; the help window it opened, if any.
  static THelpWindow* PressF1(QWidget* Control) {
    // If F1 opened nothing, this still returns any help window already open.
    QTest::keyClick(Control, Qt::Key_F1);
    return THelpWindow::Current();
  }

  QTemporaryDir Home;
  THelpKeys Keys;
};

TEST_F(Help, F1InEveryWindowOpensItsTopicAboveIt) {
  for (const TScene& scene : Scenes()) {
    SCOPED_TRACE(scene.Picture);
    TParts parts;
    const std::unique_ptr<QWidget> window = scene.Make(parts);
    window->show();
    // The focus widget may be null right after show(); the window itself then gets the key.
    QWidget* pressed = scene.Pressed ? scene.Pressed(*window) : window->focusWidget();
    THelpWindow* help = PressF1(pressed ? pressed : window.get());
    ASSERT_TRUE(help && help->isVisible());
    // The help must have the scene's topic loaded, in the URL form frxGuideUrl gives it.
    EXPECT_EQ(help->Browser()->source(), frxGuideUrl(scene.Topic));
    // Beside a modal dialog the help is only usable as one of its windows.
    EXPECT_EQ(help->parentWidget(), window.get());
    // For "vista-previa.html#buscar" the section is "buscar", and "vista-previa.html" must contain
    // id="buscar", or the link would open at the top of the page.
    const QString section = QUrl(scene.Topic).fragment();
    if (!section.isEmpty()) {
      EXPECT_TRUE(GuideText(QUrl(scene.Topic).path()).contains(QStringLiteral("id=\"%1\"").arg(section)));
    }
  }
}

TEST_F(Help, F1InAModalExportDialogOpensThePdfPage) {
  TParts parts;
  TfrxPDFExportDialog dialog(parts.Pdf);
  THelpWindow* help = nullptr;
  // A zero timer fires only once exec() has started its event loop, so F1 is pressed while the
  // dialog is modal; reject() then ends exec() so the test can go on.
  QTimer::singleShot(0, &dialog, [&] {
    help = PressF1(dialog.focusWidget() ? dialog.focusWidget() : &dialog);
    dialog.reject();
  });
  dialog.exec();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Browser()->source().fileName(), "exportar-pdf.html");
}

TEST_F(Help, F1InThePreviewReplacesItsOwnKeyList) {
  TParts parts;
  TfrxPreviewForm form;
  form.Preview()->SetReport(&parts.Report);
  form.Init();
  form.show();
  // Makes the form the active window before F1 is pressed and any modal widget is looked for.
  QApplication::setActiveWindow(&form);
  // The window's older F1 showed a message box; one would be closed here and
  // counted.
  int boxes = 0;
  // Every 50 ms the guard closes any modal widget it finds; the 200 ms wait below lets it run
  // about four times after F1.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++boxes;
      modal->close();
    }
  });
  guard.start(50);
  THelpWindow* help = PressF1(form.focusWidget() ? form.focusWidget() : &form);
  QTest::qWait(200);
  EXPECT_EQ(boxes, 0);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Browser()->source().fileName(), "vista-previa.html");
}

// A URL handler that stands for the desktop's browser.
class TBrowser : public QObject {
  Q_OBJECT

 public:
  // Every URL handed over, in order.
  QList<QUrl> Opened;

 public slots:
  // Invoked by name through QDesktopServices, so it must stay a slot called Open.
  void Open(const QUrl& Url) { Opened << Url; }
};

TEST_F(Help, TheChosenBrowserGetsACopyOfTheGuideAtTheTopic) {
  TBrowser browser;
  // From here on file URLs come to browser.Open instead of the desktop.
  QDesktopServices::setUrlHandler("file", &browser, "Open");
  TParts parts;
  TfrxCSVExportDialog dialog(parts.Csv);
  dialog.show();
  // The first time the help window opens; the user asks for the browser.
  THelpWindow* help = PressF1(&dialog);
  ASSERT_NE(help, nullptr);
  // Checking the box before the window is deleted stores the choice in the temporary settings; the
  // second F1 then opens no help window and sends the topic to the browser instead.
  help->findChild<QCheckBox*>("HelpInBrowser")->setChecked(true);
  delete help;

  EXPECT_EQ(PressF1(&dialog), nullptr);
  // Removed before any ASSERT can return early, so the handler never outlives the local browser.
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(browser.Opened.size(), 1);
  const QString page = browser.Opened[0].toLocalFile();
  // The copy goes under the XDG cache folder set in SetUp, as guia/<page> inside "visor-fp3".
  EXPECT_EQ(page, Home.filePath("cache/visor-fp3/guia/exportar-csv.html"));
  QFile copy(page);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(copy.readAll()), GuideText("exportar-csv.html"));
  // Pictures are copied beside the page, in "imagenes", so the browser can show them.
  EXPECT_TRUE(QFile::exists(Home.filePath("cache/visor-fp3/guia/imagenes/exportar-csv.png")));

  // A section of a page keeps its place in the browser too.
  EXPECT_EQ(frxGuideFileUrl("correo.html#servidor", Home.filePath("copia")).fragment(), "servidor");
}

TEST_F(Help, SearchFindsPagesWithEveryWordAccentsAside) {
  // Opened with no parent; TearDown deletes it.
  THelpWindow* help = THelpWindow::ShowTopic("index.html", nullptr);
  auto* results = help->findChild<QListWidget*>("HelpResults");
  const auto Titles = [&] {
    QStringList titles;
    for (int i = 0; i < results->count(); ++i) titles << results->item(i)->text();
    return titles;
  };
  // Upper case and missing accents must still find the page; a page is listed only if it holds
  // every word of the query.
  help->Search("ORIENTACION margenes");
  EXPECT_EQ(Titles(), QStringList{"La vista previa"});
  // Choosing a result loads its page in the browser pane.
  results->setCurrentRow(0);
  EXPECT_EQ(help->Browser()->source().fileName(), "vista-previa.html");
  // One word is on no page, so nothing matches; the list then holds a single item with a notice
  // rather than being empty.
  help->Search("márgenes xilófono");
  EXPECT_EQ(Titles(), QStringList{"Ninguna página contiene estas palabras"});
}

TEST(Guide, EveryPageOfTheContentsAndEveryPictureIsThere) {
  const std::vector<THelpPage> pages = frxGuidePages();
  // Without this lower bound an empty contents list would pass the loop below unchecked.
  ASSERT_GT(pages.size(), 10u);
  // Captures each picture path, taken as relative to ":/guia/".
  static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
  for (const THelpPage& page : pages) {
    const QString text = GuideText(page.File);
    ASSERT_FALSE(text.isEmpty()) << page.File.toStdString();
    for (auto match = picture.globalMatch(text); match.hasNext();) {
      const QString name = match.next().captured(1);
      EXPECT_TRUE(QFile::exists(":/guia/" + name)) << page.File.toStdString() << ": " << name.toStdString();
    }
  }
}

// The guide's pictures are the windows as they are: each scene is drawn
// again and must still match the guide's picture in size (a control added or
// moved changes it). With VISOR_GUIDE_PICTURES set to the guide's picture
// folder (docs/guide/imagenes) the pictures are written there instead.
TEST(Guide, PicturesShowTheWindowsAsTheyAre) {
  // Empty means compare with the guide; set means write the pictures.
  const QString folder = qEnvironmentVariable("VISOR_GUIDE_PICTURES");
  const auto Check = [&](const QString& Name, const QImage& Shot) {
    SCOPED_TRACE(Name.toStdString());
    ASSERT_FALSE(Shot.isNull());
    if (!folder.isEmpty()) {
      // Writing mode saves the picture and skips the comparison.
      EXPECT_TRUE(Shot.save(QDir(folder).filePath(Name + ".png")));
      return;
    }
    const QImage shown(":/guia/imagenes/" + Name + ".png");
    ASSERT_FALSE(shown.isNull()) << "no picture in the guide; make it with VISOR_GUIDE_PICTURES";
    // Only the sizes are compared; pixels may differ without failing.
    EXPECT_EQ(shown.size(), Shot.size()) << "the window changed; remake the pictures with VISOR_GUIDE_PICTURES";
  };
  for (const TScene& scene : Scenes()) {
    TParts parts;
    const std::unique_ptr<QWidget> window = scene.Make(parts);
    window->show();
    // The return value is not needed; only the tab or sheet it opens matters here.
    if (scene.Pressed) scene.Pressed(*window);
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    Check(scene.Picture, window->grab().toImage());
  }
  // The four print modes, as the print dialog draws them.
  TParts parts;
  TfrxPrintDialog dialog(parts.PrintData);
  const char* const modes[] = {"modo-predefinido", "modo-partir", "modo-unir", "modo-escala"};
  // Guards the fixed array of four names below against a different item count.
  ASSERT_EQ(dialog.PrintModeCB->count(), 4);
  // Icons are drawn at 32×32, so the four mode pictures in the guide must be that size.
  for (int i = 0; i < 4; ++i) Check(modes[i], dialog.PrintModeCB->itemIcon(i).pixmap(32, 32).toImage());
}

}  // namespace

#include "help_test.moc"
