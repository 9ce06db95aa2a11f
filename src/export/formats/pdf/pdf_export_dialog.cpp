/*
 * Builds the four-tab settings dialog of the PDF export from the filter's current values, and
 * Apply writes every choice back to that filter. The page range group is built from the filter,
 * and its radio buttons and edit are exposed as members, while the group itself applies its own
 * choice. Passwords are shown with one shared star style and stored after a round trip through the
 * system code page. The four permission boxes are combined into the flag sum, and its setter
 * recomputes the permission value.
 */
#include "export/formats/pdf/pdf_export_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/core/export_ui.h"
#include "export/formats/pdf/pdf_export.h"
#include "storage/code_page.h"

namespace {

// Password boxes show one "*" per typed character.
class StarPasswordStyle : public QProxyStyle {
 public:
  // Only the password character hint is changed; every other hint goes to the base style.
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    if (Hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
};

QLineEdit* Field(const QString& Caption, const QString& Text, QFormLayout* Layout) {
  auto* edit = new QLineEdit(Text);
  Layout->addRow(Caption, edit);
  return edit;
}

// Adds a form row whose edit hides its text behind the given style's password character.
QLineEdit* Password(const QString& Caption, const QString& Text, QFormLayout* Layout, QStyle* Style) {
  QLineEdit* edit = Field(Caption, Text, Layout);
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
  auto* range = new TfrxPageRangeGroup(Filter);
  // The range group's controls are exposed directly, and the group is kept in FRange so Apply can
  // use it.
  AllRB = range->AllRB;
  CurPageRB = range->CurPageRB;
  PageNumbersRB = range->PageNumbersRB;
  PageNumbersE = range->PageNumbersE;
  FRange = range;

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  CompressedCB = frxAddCheck(QStringLiteral("Comprimir"), Filter.Compressed, optionsLayout);
  EmbeddedCB = frxAddCheck(QStringLiteral("Fuentes Embebidas"), Filter.EmbeddedFonts, optionsLayout);
  PrintOptCB = frxAddCheck(QStringLiteral("Impresión Optimizada"), Filter.PrintOptimized, optionsLayout);
  OutlineCB = frxAddCheck(QStringLiteral("Outline"), Filter.Outline, optionsLayout);
  // When the filter's Outline is off, the box starts unchecked and cannot be changed, so Apply
  // leaves Outline off.
  OutlineCB->setEnabled(Filter.Outline);
  BackgrCB = frxAddCheck(QStringLiteral("Segundo Plano"), Filter.Background, optionsLayout);
  RichTextCB = frxAddCheck(QStringLiteral("Texto con formato como texto"), Filter.RichTextAsText, optionsLayout);
  RichTextCB->setToolTip(
      QStringLiteral("Escribe los textos con formato como texto que se puede buscar y copiar, "
                     "en lugar de imágenes"));
  BarcodesCB = frxAddCheck(QStringLiteral("Códigos de barras como vectores"), Filter.BarcodesAsVectors, optionsLayout);
  BarcodesCB->setToolTip(
      QStringLiteral("Escribe las barras y el texto de los códigos de barras como vectores, "
                     "nítidos a cualquier resolución, en lugar de imágenes"));
  exportLayout->addWidget(range);
  exportLayout->addWidget(options);
  OpenCB = frxAddCheck(QStringLiteral("Abrir después de exportar"), Filter.OpenAfterExport, exportLayout);
  // The box is hidden for a slave export.
  OpenCB->setVisible(!Filter.SlaveExport);
  exportLayout->addStretch();
  tabs->addTab(exportTab, QStringLiteral("Exportar"));

  auto* infoTab = new QWidget;
  auto* infoBox = new QGroupBox(QStringLiteral("Información del Documento"));
  auto* infoLayout = new QFormLayout(infoBox);
  // The document information fields start from the filter's values, including the default Author
  // and Subject.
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
  // One style object serves both password edits. QWidget::setStyle does not take ownership, so the
  // dialog is made its parent and deletes it.
  auto* stars = new StarPasswordStyle;
  stars->setParent(this);
  OwnPassE = Password(QStringLiteral("Contraseña de Propietario"), Filter.OwnerPassword, authenticationLayout, stars);
  UserPassE = Password(QStringLiteral("Contraseña de Usuario"), Filter.UserPassword, authenticationLayout, stars);
  auto* permissions = new QGroupBox(QStringLiteral("Permisos"));
  auto* permissionsLayout = new QVBoxLayout(permissions);
  const int flags = Filter.ProtectionFlags();
  // Each permission box starts from its bit in the current flags; for example, flags ePrint |
  // eCopy check only the print and copy boxes.
  PrintCB = frxAddCheck(QStringLiteral("Imprimir el documento"), flags & ePrint, permissionsLayout);
  ModCB = frxAddCheck(QStringLiteral("Modificar el documento"), flags & eModify, permissionsLayout);
  CopyCB = frxAddCheck(QStringLiteral("Copiar texto y gráficos"), flags & eCopy, permissionsLayout);
  AnnotCB = frxAddCheck(QStringLiteral("Añadir o modificar anotaciones"), flags & eAnnot, permissionsLayout);
  securityLayout->addWidget(authentication);
  securityLayout->addWidget(permissions);
  securityLayout->addStretch();
  tabs->addTab(securityTab, QStringLiteral("Securidad"));

  auto* viewerTab = new QWidget;
  auto* viewer = new QGroupBox(QStringLiteral("Preferencias del visor"));
  auto* viewerLayout = new QVBoxLayout(viewer);
  HideToolbarCB = frxAddCheck(QStringLiteral("Ocultar barra de herramientas"), Filter.HideToolbar, viewerLayout);
  HideMenubarCB = frxAddCheck(QStringLiteral("Ocultar barra de menú"), Filter.HideMenubar, viewerLayout);
  HideWindowUICB = frxAddCheck(QStringLiteral("Ocultar ventana de usuario"), Filter.HideWindowUI, viewerLayout);
  FitWindowCB = frxAddCheck(QStringLiteral("Ajustar ventana"), Filter.FitWindow, viewerLayout);
  CenterWindowCB = frxAddCheck(QStringLiteral("Centrar ventana"), Filter.CenterWindow, viewerLayout);
  PrintScalingCB = frxAddCheck(QStringLiteral("Imprimir escalado"), Filter.PrintScaling, viewerLayout);
  auto* viewerTabLayout = new QVBoxLayout(viewerTab);
  viewerTabLayout->addWidget(viewer);
  viewerTabLayout->addStretch();
  tabs->addTab(viewerTab, QStringLiteral("Visor"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  frxAddDialogButtons(*this, layout);
}

void TfrxPDFExportDialog::Apply() {
  TfrxPDFExport& f = FFilter;
  // The page range is applied first, then every option. The title is stored as typed, so an empty
  // one falls back at export time.
  FRange->Apply(f);
  f.Compressed = CompressedCB->isChecked();
  f.EmbeddedFonts = EmbeddedCB->isChecked();
  f.PrintOptimized = PrintOptCB->isChecked();
  f.Outline = OutlineCB->isChecked();
  f.Background = BackgrCB->isChecked();
  f.RichTextAsText = RichTextCB->isChecked();
  f.BarcodesAsVectors = BarcodesCB->isChecked();
  f.OpenAfterExport = OpenCB->isChecked();
  f.Title = TitleE->text();
  f.Author = AuthorE->text();
  f.Subject = SubjectE->text();
  f.Keywords = KeywordsE->text();
  f.Creator = CreatorE->text();
  f.Producer = ProducerE->text();
  // Passwords are stored only as the system code page can hold them, which are the same bytes the
  // export later hands to the security object.
  f.OwnerPassword = CodePageText(OwnPassE->text());
  f.UserPassword = CodePageText(UserPassE->text());
  // The four boxes become the flag sum: with only print and copy checked it is ePrint | eCopy, and
  // SetProtectionFlags recomputes the permission value from it.
  f.SetProtectionFlags((PrintCB->isChecked() ? ePrint : 0) | (ModCB->isChecked() ? eModify : 0) |
                       (CopyCB->isChecked() ? eCopy : 0) | (AnnotCB->isChecked() ? eAnnot : 0));
  f.HideToolbar = HideToolbarCB->isChecked();
  f.HideMenubar = HideMenubarCB->isChecked();
  f.HideWindowUI = HideWindowUICB->isChecked();
  f.FitWindow = FitWindowCB->isChecked();
  f.CenterWindow = CenterWindowCB->isChecked();
  f.PrintScaling = PrintScalingCB->isChecked();
}

void frxRegisterPDFExportDialog() { frxRegisterSettingsDialog<TfrxPDFExportDialog, TfrxPDFExport>(); }
