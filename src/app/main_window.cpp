/*
 * Builds the viewer's main window: three tabs (open a prepared report, verify a signed one,
 * settings), a close button laid over the tab row, keyboard and focus helpers, and drag and drop.
 * Every route that opens a file (the open button, the command line after the first show, dropped
 * files) ends in OpenReportFile, which previews ordinary reports through the owned report object
 * and sends signed ones to the verification tab. Button handlers run through Guarded, so an
 * exception becomes an error box. The report options and export filters are set up in the
 * constructor before any tab is built.
 */
#include "app/main_window.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/command_line_file.h"
#include "app/focus_helper.h"
#include "app/gradient_header.h"
#include "app/group_header.h"
#include "app/image_button.h"
#include "app/image_list.h"
#include "app/keys_on_form.h"
#include "app/link_label.h"
#include "app/logo.h"
#include "app/main_window_looks.h"
#include "export/core/export_filter.h"
#include "export/formats/format_dialogs.h"
#include "export/formats/formats.h"
#include "platform/exception.h"
#include "platform/file_associations.h"
#include "preview/accessible_names.h"
#include "preview/preview_window.h"
#include "print/print_dialog.h"
#include "storage/preview_pages.h"
#include "storage/report.h"

namespace {

// Designed size of the client area, used to size and centre the window and as the width of the
// main tab's full-width widgets.
constexpr int kClientWidth = 476;
constexpr int kClientHeight = 414;

// autoFillBackground is needed, or the white Window colour set in the palette would never be
// painted behind the panel's children.
QWidget* WhitePanel(QWidget* Parent) {
  auto* panel = new QWidget(Parent);
  panel->setAutoFillBackground(true);
  QPalette colors = panel->palette();
  colors.setColor(QPalette::Window, Qt::white);
  panel->setPalette(colors);
  return panel;
}

}  // namespace

// Pairs of label and patterns; the first entry accepts both report kinds at once, its patterns
// joined by a semicolon.
QList<TFileFilter> OpenDialogFilters() {
  return {{"Folioforge \"*.fp3\" y \"*.fp3f64\"", "*.fp3;*.fp3f64"},
          {"Informe Folioforge 3 (*.fp3)", "*.fp3"},
          {"Informe Folioforge 3 firmado (*.fp3f64)", "*.fp3f64"},
          {"Todos (*.*)", "*.*"}};
}

TFVisor_Fp3::TFVisor_Fp3(QWidget* parent)
    : QWidget(parent), FfrxReport1(std::make_unique<TfrxReport>()), FpcUso(new QTabWidget(this)) {
  setObjectName("FVisor_Fp3");
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  // What task bars show for the program (the X11 icon name).
  setWindowIconText(QString::fromUtf8(kApplicationTitle));
  setFont(LooksFont(13));
  // Report options and export filters come first; the tab builders below only make widgets and
  // connect handlers.
  SetUpReport();
  SetUpExports();

  FpcUso->setObjectName("pcUso");
  FpcUso->setDocumentMode(true);  // flat-button look of the tab control
  FpcUso->setIconSize(QSize(22, 22));
  // The order fixes the tab indices: 0 main, 1 signed report, 2 settings; OpenReportFile relies on
  // index 1 being the verification tab.
  FpcUso->addTab(CreateMainTab(), ilImagenes(6), "&Principal");
  FpcUso->addTab(CreateSignedTab(), ilImagenes(3), "Informe &Firmado");
  FpcUso->addTab(CreateSettingsTab(), ilImagenes(7), "&Configurar");
  FpcUso->setCurrentIndex(0);
  FpcUso->tabBar()->setAccessibleName("Secciones de la ventana");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpcUso);

  // The exit button sits over the tab row, outside the tabs.
  auto* btClose = new TImageButton("&Salir", 0, this, true);
  btClose->setObjectName("btClose");
  // Fixed geometry at the tab row's right end: x 360 plus width 107 ends at 467, inside the
  // 476-wide client area; raise keeps it above the tab widget, which was made earlier and would
  // otherwise cover it.
  btClose->setGeometry(360, 0, 107, 28);
  btClose->raise();
  connect(btClose, &TImageButton::clicked, this, &QWidget::close);

  // Enter moves between the controls as Tab does; Alt+arrows too.
  FKeysOnForm1 = new TKeysOnForm(this);
  // Escape does nothing on this form: closing is off and no escape button is ever set.
  FKeysOnForm1->SetCloseOnEscape(false);
  FKeysOnForm1->EnterAsTab = true;
  FKeysOnForm1->EnterAsTabInDBGrid = false;
  FKeysOnForm1->PriorControlOnALTLeft = true;
  FKeysOnForm1->NextControlOnALTRight = true;

  // The control with the focus wears a translucent green frame.
  FPFocusHelper1 = new TPFocusHelper(this);
  FPFocusHelper1->SetColor(QColor(0x00, 0xFF, 0x00));
  FPFocusHelper1->SetOpacity(230);
  // Only these kinds of control get the frame; starting the chain from a TIncludeControls makes
  // each | combine into that type.
  FPFocusHelper1->SetIncludeControls(TIncludeControls(icEdit) | icListBox | icComboBox | icDateTimePicker | icButton |
                                     icDBLookupComboBox | icRadioGroup);

  // Runs after every tab and button exists, so all of them are there to be named.
  NameControlsForAssistiveTechnology(this);

  // Files dragged from the desktop open as if chosen in the open dialog.
  setAcceptDrops(true);

  // The client area keeps its designed size whatever frame the window
  // manager adds around it.
  resize(kClientWidth, kClientHeight);
  // Centres the client area on the primary screen's free area: for an area centred at (960, 540)
  // the top-left goes to (722, 333). Without a primary screen the window keeps whatever position
  // it is given.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  }
}

TFVisor_Fp3::~TFVisor_Fp3() = default;

void TFVisor_Fp3::SetUpReport() {
  TfrxReport& report = *FfrxReport1;
  report.SetName("frxReport1");
  report.DotMatrixReport = false;
  // (1 << (n + 1)) - 1 sets every bit from 0 to n, so the preview gets each button up to and
  // including pbExportQuick; were pbExportQuick 3, the mask would be 15, bits 0 to 3.
  report.PreviewOptions.Buttons = (1 << (pbExportQuick + 1)) - 1;  // print to quick export, no "pbNo…"
  report.PreviewOptions.ThumbnailVisible = true;
  report.PreviewOptions.Zoom = 1;
  report.ReportOptions.Name = "Quorvanta: Visor de Informes Folioforge (" VISOR_VERSION ")";
  report.ReportOptions.CreateDate = 38946.787451331;
  report.ReportOptions.LastChange = 38946.787451331;
}

void TFVisor_Fp3::SetUpExports() {
  // Each format asks for its settings in its own dialog, printing in the
  // print dialog.
  frxRegisterExportFormatDialogs();
  frxRegisterPrintDialogs();

  // The window's filters, in the order its export menu lists them; the
  // dot-matrix one is not listed there: it prints dot-matrix reports.
  for (const TfrxExportFormat& format : frxExportFormats()) {
    // The window owns each filter in FExportFilters; the registry is handed only the raw pointer
    // from back(), read right after push_back so it is the filter just made.
    FExportFilters.push_back(format.Make());
    ExportFilterRegistry().Register(FExportFilters.back().get());
  }
}

// The panel is made without a parent; addTab in the constructor reparents it into the tab widget,
// which then owns it. Its children are placed at absolute positions from the top of the panel.
QWidget* TFVisor_Fp3::CreateMainTab() {
  QWidget* Panel1 = WhitePanel(nullptr);
  Panel1->setObjectName("Panel1");
  auto* header = new TGradientHeader("Acciones", Panel1);
  header->setObjectName("JvGradientHeaderPanel3");
  // Full client width, with the height the header asks for itself.
  header->setGeometry(0, 0, kClientWidth, header->sizeHint().height());

  FbtAbrirFP3 = new TImageButton("&Abrir informe preparado (.fp3 o .fp3f64)", 1, Panel1);
  FbtAbrirFP3->setObjectName("btAbrirFP3");
  FbtAbrirFP3->setGeometry(5, 90, 458, 45);
  connect(FbtAbrirFP3, &TImageButton::clicked, this, [this] { Guarded([this] { btAbrirFP3Click(); }); });

  auto* imLogoQuorvanta = new TLinkLabel(QString(), Panel1);
  imLogoQuorvanta->setObjectName("imLogoQuorvanta");
  // Drawn at 260×64 and centred in its 80-high label by TLinkLabel's alignment; the logo and the
  // address text below it open the same page.
  imLogoQuorvanta->setPixmap(QuorvantaLogo(260, 64));
  imLogoQuorvanta->setToolTip(kMakerWebAddress);
  imLogoQuorvanta->setGeometry(0, 170, kClientWidth, 80);
  connect(imLogoQuorvanta, &TLinkLabel::clicked, this, &TFVisor_Fp3::imLogoQuorvantaClick);

  auto* Label34 = new TLinkLabel(kMakerWebAddress, Panel1);
  Label34->setObjectName("Label34");
  Label34->setGeometry(0, 262, kClientWidth, 18);
  connect(Label34, &TLinkLabel::clicked, this, &TFVisor_Fp3::imLogoQuorvantaClick);

  auto* lEmail = new TLinkLabel(kMakerEmailAddress, Panel1);
  lEmail->setObjectName("lEmail");
  lEmail->setGeometry(0, 284, kClientWidth, 18);
  connect(lEmail, &TLinkLabel::clicked, this, &TFVisor_Fp3::lEmailClick);
  return Panel1;
}

// A stack of header, grid and result text; the grid rows run source heading and file, destination
// heading, choice and file, verify heading, then the two buttons side by side in row 6.
QWidget* TFVisor_Fp3::CreateSignedTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(4);
  auto* header = new TGradientHeader("Verificación de informe firmado", tab);
  header->setObjectName("JvGradientHeaderPanel4");
  layout->addWidget(header);

  auto* body = new QGridLayout;
  body->setContentsMargins(6, 0, 6, 0);
  body->setVerticalSpacing(3);
  layout->addLayout(body);
  body->addWidget(new TGroupHeader("Fichero Origen", tab), 0, 0, 1, 2);
  FfInfFirmado = new TFileNameEdit(
      "Seleccionar informe firmado",
      {{"Informes Folioforge firmados (*.fp3f64)", "*.fp3f64"}, {"Todos los ficheros (*.*)", "*.*"}}, tab);
  FfInfFirmado->setObjectName("fInfFirmado");
  connect(FfInfFirmado, &TFileNameEdit::FileNameChanged, this, &TFVisor_Fp3::fInfFirmadoChange);
  body->addWidget(FfInfFirmado, 1, 0, 1, 2);

  body->addWidget(new TGroupHeader("Fichero Destino", tab), 2, 0, 1, 2);
  auto* rgDestino = new QGroupBox("&Destino", tab);
  rgDestino->setObjectName("rgDestino");
  auto* radios = new QHBoxLayout(rgDestino);
  radios->setContentsMargins(6, 2, 6, 2);
  FrgDestino = new QButtonGroup(rgDestino);
  int item = 0;
  // Button ids follow the captions: 0 is the source file's folder, 1 the user's temporary folder.
  for (const char* caption : {"Directorio del fichero origen", "Directorio temporal de usuario"}) {
    auto* radio = new QRadioButton(caption, rgDestino);
    FrgDestino->addButton(radio, item++);
    radios->addWidget(radio);
  }
  FrgDestino->button(0)->setChecked(true);
  // Connected after the default is checked, and idClicked fires only on user clicks, so building
  // the tab never runs the handler.
  connect(FrgDestino, &QButtonGroup::idClicked, this, &TFVisor_Fp3::fInfFirmadoChange);
  body->addWidget(rgDestino, 3, 0, 1, 2);
  FfInfDestino =
      new TFileNameEdit("Destino del informe descifrado",
                        {{"Informes Folioforge (*.fp3)", "*.fp3"}, {"Todos los ficheros (*.*)", "*.*"}}, tab);
  FfInfDestino->setObjectName("fInfDestino");
  body->addWidget(FfInfDestino, 4, 0, 1, 2);

  body->addWidget(new TGroupHeader("Verificar", tab), 5, 0, 1, 2);
  FbtVerificar = new TImageButton("&Verificar", 9, tab);
  FbtVerificar->setObjectName("btVerificar");
  connect(FbtVerificar, &TImageButton::clicked, this, [this] { Guarded([this] { btVerificarClick(); }); });
  auto* btVisInfVer = new TImageButton("Vis&ualizar", 2, tab);
  btVisInfVer->setObjectName("btVisInfVer");
  connect(btVisInfVer, &TImageButton::clicked, this, [this] { Guarded([this] { btVisInfVerClick(); }); });
  body->addWidget(FbtVerificar, 6, 0);
  body->addWidget(btVisInfVer, 6, 1);

  FmResultVer = new QPlainTextEdit(tab);
  FmResultVer->setObjectName("mResultVer");
  FmResultVer->setAccessibleName("Resultado de la verificación");
  FmResultVer->setReadOnly(true);
  FmResultVer->setFont(LooksFont(11));
  QPalette colors = FmResultVer->palette();
  colors.setColor(QPalette::Base, Qt::white);
  colors.setColor(QPalette::Text, kLooksDarkBlue);
  FmResultVer->setPalette(colors);
  // The box starts with the verification explanation, one list entry per line.
  FmResultVer->setPlainText(VerificationExplanation().join('\n'));
  // Stretch 1 gives the result text all the height the other rows leave over.
  layout->addWidget(FmResultVer, 1);

  auto* Label1 = new TLinkLabel(kTaxAgencyAddress, tab);
  Label1->setObjectName("Label1");
  connect(Label1, &TLinkLabel::clicked, this, &TFVisor_Fp3::Label1Click);
  layout->addWidget(Label1);
  return tab;
}

// A column of full-width buttons under gradient headers; the stretch pushes the drag-and-drop note
// to the bottom of the tab.
QWidget* TFVisor_Fp3::CreateSettingsTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  // handler is a pointer to a member function called on this; the inner lambda captures it and
  // this by value, since it outlives addButton while name and caption are used at once.
  const auto addButton = [&](const char* name, const char* caption, int image, void (TFVisor_Fp3::*handler)()) {
    auto* button = new TImageButton(QString::fromUtf8(caption), image, tab);
    button->setObjectName(name);
    connect(button, &TImageButton::clicked, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(button);
    layout->addLayout(row);
  };
  auto* extensions = new TGradientHeader("Extensiones", tab);
  extensions->setObjectName("JvGradientHeaderPanel1");
  layout->addWidget(extensions);
  addButton("btAsigExt", "Asociar &extensiones \"*.fp3\" y \"*.fp3f64\"", 2, &TFVisor_Fp3::btAsigExtClick);
  addButton("btDelExt", "&Quitar asociación extensiones \"*.fp3\" y \"*.fp3f64\"", 5, &TFVisor_Fp3::btDelExtClick);
  auto* library = new TGradientHeader("Librería AEAT para firmado y verificación", tab);
  library->setObjectName("JvGradientHeaderPanel2");
  layout->addWidget(library);
  addButton("btRegDll",
            "Crear y &Registrar librería \"aeatfact.dll\" para firmar y verificar archivos fp3 firmados por "
            "método AEAT",
            3, &TFVisor_Fp3::btRegDllClick);
  addButton("btDesrDll", "&Desregistrar (no la borra) librería \"aeatfact.dll\"", 5, &TFVisor_Fp3::btDesrDllClick);
  layout->addStretch(1);
  auto* dragDrop = new TGradientHeader("Está activado el Drag && Drop (arrastrar ficheros)", tab, Qt::AlignCenter);
  dragDrop->setObjectName("JvGradientHeaderPanel5");
  layout->addWidget(dragDrop);
  return tab;
}

// Runs an action and shows any std::exception it throws in an error box built from what(), read as
// UTF-8, so a failing handler does not throw through Qt's signal and event code. Other exception
// types are not caught here.
template <class Action>
void TFVisor_Fp3::Guarded(Action&& Run) {
  try {
    Run();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

// The kind is chosen from the text after the last dot of the bare file name, compared
// case-sensitively: a folder dot does not count, so '/tmp/v1.2/informe' has no extension and goes
// to the preview, and so does 'INFORME.FP3F64'.
void TFVisor_Fp3::OpenReportFile(const QString& FileName) {
  const QString name = QFileInfo(FileName).fileName();
  const qsizetype dot = name.lastIndexOf('.');
  const QString extension = dot < 0 ? QString() : name.mid(dot);
  if (extension != ".fp3f64") {
    // The preview opens whether or not loading succeeded; only a successful load names the report
    // after the file.
    if (FfrxReport1->PreviewPages().LoadFromFile(FileName, false)) SetReportFileName(*FfrxReport1, FileName);
    ShowPreparedReport();
    return;
  }
  // A signed report cannot be previewed directly: its name goes into the verification tab's source
  // field, and the window switches there with focus on the verify button, unless that tab is
  // already current.
  ShowMessage("Este informe está cifrado, por favor verifique y recupere el mismo para poder visualizarlo");
  FfInfFirmado->SetFileName(FileName);
  if (FpcUso->currentIndex() != 1) {
    FpcUso->setCurrentIndex(1);
    FbtVerificar->setFocus();
  }
}

void TFVisor_Fp3::OpenCommandLine(const QStringList& Arguments) {
  const QString program = QCoreApplication::applicationFilePath();
  // The file name is worked out from the program path and the arguments joined back into one
  // command line; with no arguments nothing is opened.
  const QString fileName = CommandLineFileName(JoinCommandLine(program, Arguments), program, Arguments);
  if (!Arguments.isEmpty()) Guarded([&] { OpenReportFile(fileName); });
}

void TFVisor_Fp3::OpenDroppedFiles(const QStringList& FileNames) {
  // One Guarded call covers the whole list, so a file that throws stops the files after it.
  Guarded([&] {
    for (const QString& name : FileNames) OpenReportFile(name);
  });
}

void TFVisor_Fp3::ShowPreparedReport() { ::ShowPreparedReport(*FfrxReport1, this); }

void TFVisor_Fp3::ShowMessage(const QString& Text) {
  QMessageBox::information(this, QString::fromUtf8(kApplicationTitle), Text);
}

void TFVisor_Fp3::ShowError(const QString& Text) {
  QMessageBox::critical(this, QString::fromUtf8(kApplicationTitle), Text);
}

bool TFVisor_Fp3::OpenUrl(const QString& Url) { return QDesktopServices::openUrl(QUrl(Url)); }

bool TFVisor_Fp3::Confirm(const QString& Text) {
  // Any answer other than Yes counts as no.
  return QMessageBox::question(this, QString::fromUtf8(kApplicationTitle), Text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TFVisor_Fp3::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // FShown limits this to the first show; hiding and showing the window again does not reopen the
  // start-up file.
  if (FShown) return;
  FShown = true;
  // The start-up file opens once the window is on the screen, so that the
  // preview appears in front of it.
  QTimer::singleShot(0, this, [this] { OpenCommandLine(QCoreApplication::arguments().mid(1)); });
}

void TFVisor_Fp3::dragEnterEvent(QDragEnterEvent* Event) {
  // Any drag carrying URLs is accepted here; URLs that are not local files are left out only at
  // the drop.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TFVisor_Fp3::dropEvent(QDropEvent* Event) {
  QStringList names;
  for (const QUrl& url : Event->mimeData()->urls()) {
    // Only local files are kept; other URLs are skipped without a message.
    if (url.isLocalFile()) names << url.toLocalFile();
  }
  Event->acceptProposedAction();
  // The drag source waits for the drop to finish; each file may run a modal
  // preview, so the files open after the drop has returned.
  QTimer::singleShot(0, this, [this, names] { OpenDroppedFiles(names); });
}

void TFVisor_Fp3::btAbrirFP3Click() {
  QFileDialog odVer_Informe_Preparado(this, "Abrir informe Folioforge ...", QString(),
                                      QtNameFilters(OpenDialogFilters()));
  odVer_Informe_Preparado.setObjectName("odVer_Informe_Preparado");
  odVer_Informe_Preparado.setDefaultSuffix("fp3");
  odVer_Informe_Preparado.setFileMode(QFileDialog::ExistingFile);
  odVer_Informe_Preparado.setAcceptMode(QFileDialog::AcceptOpen);
  // A cancel or an empty selection leaves the window as it is; ExistingFile mode lets only one
  // existing file be chosen.
  if (odVer_Informe_Preparado.exec() != QDialog::Accepted || odVer_Informe_Preparado.selectedFiles().isEmpty()) return;
  OpenReportFile(odVer_Informe_Preparado.selectedFiles().front());
}

void TFVisor_Fp3::imLogoQuorvantaClick() {
  // The suffix is appended to the web address before opening, and a failed open reports the full
  // address.
  const QString address = QString(kMakerWebAddress) + "/?s=vf";
  if (!OpenUrl(address)) ShowMessage("Error al mostrar: \"" + address + "\"");
}

void TFVisor_Fp3::lEmailClick() {
  // A mailto address, so the desktop's mail program opens with the maker's address filled in.
  const QString address = QString("mailto:") + kMakerEmailAddress;
  if (!OpenUrl(address)) ShowMessage("Error al enviar email a: \"" + address + "\"");
}

void TFVisor_Fp3::Label1Click() {
  if (!OpenUrl(kTaxAgencyAddress)) ShowMessage(QString("Error al mostrar: \"") + kTaxAgencyAddress + "\"");
}

// The associations of both kinds of report change together; a failure names
// the Registry, where the design keeps them.
void TFVisor_Fp3::ChangeAssociations(const std::function<void()>& Change, const QString& Failure, const QString& Done) {
  try {
    // The Done message shows only when Change returns without throwing; a std::exception shows the
    // failure text, a hint and what() instead.
    Change();
  } catch (const std::exception& e) {
    ShowMessage(Failure + QStringLiteral("\nComprueba que tienes permisos de escritura en el registro\nError: ") +
                QString::fromUtf8(e.what()));
    return;
  }
  ShowMessage(Done);
}

void TFVisor_Fp3::btAsigExtClick() {
  // The association is made for the path of the running program as Qt reports it.
  ChangeAssociations([] { AssociatePreparedReports(QCoreApplication::applicationFilePath()); },
                     QStringLiteral("Error al registrar las extensiones!!"), QStringLiteral("Extensiones registradas"));
}

void TFVisor_Fp3::btDelExtClick() {
  ChangeAssociations([] { RemovePreparedReportAssociations(); },
                     QStringLiteral("Error al des-registrar las extensiones!!"),
                     QStringLiteral("Extensiones des-registradas"));
}
