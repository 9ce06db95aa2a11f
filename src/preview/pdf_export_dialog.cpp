/*
 * Runs the PDF export settings dialog in four tabs: pages and options, document information,
 * passwords and permissions, and viewer preferences. The constructor loads every control from the
 * filter. Apply copies every control back into it. frxRegisterPDFExportDialog registers a function
 * that shows the dialog modally and applies it only when it is accepted.
 */
#include "preview/pdf_export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "export/export_ui.h"
#include "export/pdf/pdf_export.h"
#include "storage/code_page.h"

namespace {

// Password boxes show one "*" per typed character.
class StarPasswordStyle : public QProxyStyle {
 public:
  // Replaces only the password character hint; every other hint comes from the base style.
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    // The hint value is the character's code.
    if (Hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
};

QCheckBox* Check(const QString& Caption, bool Checked, QLayout* Layout) {
  // Created without a parent; the layout gives it one when it is added.
  auto* box = new QCheckBox(Caption);
  box->setChecked(Checked);
  Layout->addWidget(box);
  return box;
}

// Adds a row whose caption becomes the field's label.
QLineEdit* Field(const QString& Caption, const QString& Text, QFormLayout* Layout) {
  auto* edit = new QLineEdit(Text);
  Layout->addRow(Caption, edit);
  return edit;
}

QLineEdit* Password(const QString& Caption, const QString& Text, QFormLayout* Layout, QStyle* Style) {
  QLineEdit* edit = Field(Caption, Text, Layout);
  // The one style object is shared by both password boxes; the dialog owns it.
  edit->setStyle(Style);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// The passwords are kept in the system code page.
QString CodePageText(const QString& Text) { return DecodeCodePage(EncodeCodePage(Text)); }

}  // namespace

TfrxPDFExportDialog::TfrxPDFExportDialog(TfrxPDFExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a PDF"));
  auto* tabs = new QTabWidget;

  auto* exportTab = new QWidget;
  auto* exportLayout = new QVBoxLayout(exportTab);
  auto* range = new QGroupBox(QStringLiteral("Rango de Páginas"));
  auto* rangeLayout = new QVBoxLayout(range);
  AllRB = new QRadioButton(QStringLiteral("Todo"));
  CurPageRB = new QRadioButton(QStringLiteral("Página actual"));
  PageNumbersRB = new QRadioButton(QStringLiteral("Páginas:"));
  // Starts with the filter's page numbers, whichever page choice is marked.
  PageNumbersE = new QLineEdit(Filter.PageNumbers);
  auto* descr = new QLabel(
      QStringLiteral("Indique los números de página y/o un rango, separado por comas. Por ejemplo: 1,3,5-12"));
  descr->setWordWrap(true);
  for (QWidget* w : std::initializer_list<QWidget*>{AllRB, CurPageRB, PageNumbersRB, PageNumbersE, descr})
    rangeLayout->addWidget(w);
  (Filter.CurPage ? CurPageRB : Filter.PageNumbers.isEmpty() ? AllRB : PageNumbersRB)->setChecked(true);
  // Only typing by the user marks "Páginas:".
  connect(PageNumbersE, &QLineEdit::textEdited, this, [this] { PageNumbersRB->setChecked(true); });

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  CompressedCB = Check(QStringLiteral("Comprimir"), Filter.Compressed, optionsLayout);
  EmbeddedCB = Check(QStringLiteral("Fuentes Embebidas"), Filter.EmbeddedFonts, optionsLayout);
  PrintOptCB = Check(QStringLiteral("Impresión Optimizada"), Filter.PrintOptimized, optionsLayout);
  OutlineCB = Check(QStringLiteral("Outline"), Filter.Outline, optionsLayout);
  // When the filter starts without an outline, the box is unchecked and cannot be turned on.
  OutlineCB->setEnabled(Filter.Outline);
  BackgrCB = Check(QStringLiteral("Segundo Plano"), Filter.Background, optionsLayout);
  exportLayout->addWidget(range);
  exportLayout->addWidget(options);
  OpenCB = Check(QStringLiteral("Abrir después de exportar"), Filter.OpenAfterExport, exportLayout);
  // Hidden for a slave export, but Apply still copies its state.
  OpenCB->setVisible(!Filter.SlaveExport);
  exportLayout->addStretch();
  tabs->addTab(exportTab, QStringLiteral("Exportar"));

  auto* infoTab = new QWidget;
  auto* infoBox = new QGroupBox(QStringLiteral("Información del Documento"));
  auto* infoLayout = new QFormLayout(infoBox);
  TitleE = Field(QStringLiteral("Título"), Filter.Title, infoLayout);
  AuthorE = Field(QStringLiteral("Autor"), Filter.Author, infoLayout);
  SubjectE = Field(QStringLiteral("Asunto"), Filter.Subject, infoLayout);
  KeywordsE = Field(QStringLiteral("Palabras clave"), Filter.Keywords, infoLayout);
  CreatorE = Field(QStringLiteral("Creador"), Filter.Creator, infoLayout);
  ProducerE = Field(QStringLiteral("Productor"), Filter.Producer, infoLayout);
  (new QVBoxLayout(infoTab))->addWidget(infoBox);
  tabs->addTab(infoTab, QStringLiteral("Información"));

  auto* securityTab = new QWidget;
  auto* securityLayout = new QVBoxLayout(securityTab);
  auto* authentication = new QGroupBox(QStringLiteral("Autentificación"));
  auto* authenticationLayout = new QFormLayout(authentication);
  auto* stars = new StarPasswordStyle;
  stars->setParent(this);
  OwnPassE = Password(QStringLiteral("Contraseña de Propietario"), Filter.OwnerPassword, authenticationLayout, stars);
  UserPassE = Password(QStringLiteral("Contraseña de Usuario"), Filter.UserPassword, authenticationLayout, stars);
  auto* permissions = new QGroupBox(QStringLiteral("Permisos"));
  auto* permissionsLayout = new QVBoxLayout(permissions);
  // Read once, and each permission box starts from its own bit.
  const int flags = Filter.ProtectionFlags();
  PrintCB = Check(QStringLiteral("Imprimir el documento"), flags & ePrint, permissionsLayout);
  ModCB = Check(QStringLiteral("Modificar el documento"), flags & eModify, permissionsLayout);
  CopyCB = Check(QStringLiteral("Copiar texto y gráficos"), flags & eCopy, permissionsLayout);
  AnnotCB = Check(QStringLiteral("Añadir o modificar anotaciones"), flags & eAnnot, permissionsLayout);
  securityLayout->addWidget(authentication);
  securityLayout->addWidget(permissions);
  securityLayout->addStretch();
  tabs->addTab(securityTab, QStringLiteral("Securidad"));

  auto* viewerTab = new QWidget;
  auto* viewer = new QGroupBox(QStringLiteral("Preferencias del visor"));
  auto* viewerLayout = new QVBoxLayout(viewer);
  HideToolbarCB = Check(QStringLiteral("Ocultar barra de herramientas"), Filter.HideToolbar, viewerLayout);
  HideMenubarCB = Check(QStringLiteral("Ocultar barra de menú"), Filter.HideMenubar, viewerLayout);
  HideWindowUICB = Check(QStringLiteral("Ocultar ventana de usuario"), Filter.HideWindowUI, viewerLayout);
  FitWindowCB = Check(QStringLiteral("Ajustar ventana"), Filter.FitWindow, viewerLayout);
  CenterWindowCB = Check(QStringLiteral("Centrar ventana"), Filter.CenterWindow, viewerLayout);
  PrintScalingCB = Check(QStringLiteral("Imprimir escalado"), Filter.PrintScaling, viewerLayout);
  auto* viewerTabLayout = new QVBoxLayout(viewerTab);
  viewerTabLayout->addWidget(viewer);
  viewerTabLayout->addStretch();
  tabs->addTab(viewerTab, QStringLiteral("Visor"));

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

void TfrxPDFExportDialog::Apply() {
  TfrxPDFExport& f = FFilter;
  // "Página actual" wins, then "Páginas:", else all pages. The typed range text is passed along in
  // every case.
  f.SetPageChoice(CurPageRB->isChecked()       ? TfrxPageChoice::pcCurrent
                  : PageNumbersRB->isChecked() ? TfrxPageChoice::pcRange
                                               : TfrxPageChoice::pcAll,
                  PageNumbersE->text());
  f.Compressed = CompressedCB->isChecked();
  f.EmbeddedFonts = EmbeddedCB->isChecked();
  f.PrintOptimized = PrintOptCB->isChecked();
  f.Outline = OutlineCB->isChecked();
  f.Background = BackgrCB->isChecked();
  f.OpenAfterExport = OpenCB->isChecked();
  f.Title = TitleE->text();
  f.Author = AuthorE->text();
  f.Subject = SubjectE->text();
  f.Keywords = KeywordsE->text();
  f.Creator = CreatorE->text();
  f.Producer = ProducerE->text();
  // Both passwords go through CodePageText; every other text is stored as typed.
  f.OwnerPassword = CodePageText(OwnPassE->text());
  f.UserPassword = CodePageText(UserPassE->text());
  // The value passed holds only the four permission bits, each set from its box.
  f.SetProtectionFlags((PrintCB->isChecked() ? ePrint : 0) | (ModCB->isChecked() ? eModify : 0) |
                       (CopyCB->isChecked() ? eCopy : 0) | (AnnotCB->isChecked() ? eAnnot : 0));
  f.HideToolbar = HideToolbarCB->isChecked();
  f.HideMenubar = HideMenubarCB->isChecked();
  f.HideWindowUI = HideWindowUICB->isChecked();
  f.FitWindow = FitWindowCB->isChecked();
  f.CenterWindow = CenterWindowCB->isChecked();
  f.PrintScaling = PrintScalingCB->isChecked();
}

void frxRegisterPDFExportDialog() {
  // The function returns 2 when the dialog is cancelled, and 1 after Apply when it is accepted.
  frxRegisterExportDialog(TfrxPDFExport::StaticClassInfo(), [](TfrxCustomExportFilter& Filter) {
    TfrxPDFExportDialog dialog(static_cast<TfrxPDFExport&>(Filter));
    if (dialog.exec() != QDialog::Accepted) return 2;
    dialog.Apply();
    return 1;
  });
}
