/*
 * Builds the HTML export's settings window from the filter's current values and, through Apply,
 * writes the choices back to the same filter. The picture list maps three filter flags onto one
 * choice and back again. A slave export has its settings forced before any box is made, so every
 * box starts from the forced values.
 */
#include "export/formats/html/html_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "export/core/export_dialog_parts.h"
#include "export/formats/html/html_export.h"

namespace {

// The entries of the picture list, in order.
enum TPictureChoice { pcNone, pcJpeg, pcBmp, pcGif };

}  // namespace

TfrxHTMLExportDialog::TfrxHTMLExportDialog(TfrxHTMLExport& Filter, QWidget* Parent) : QDialog(Parent), FFilter(Filter) {
  setWindowTitle(QStringLiteral("Exportar a HTML"));
  // A slave export hands one document with its pictures to its master.
  if (Filter.SlaveExport) Filter.ApplySlaveSettings();
  auto* layout = new QVBoxLayout(this);
  Range = new TfrxPageRangeGroup(Filter);
  layout->addWidget(Range);

  auto* options = new QGroupBox(QStringLiteral("Opciones de Exportar"));
  auto* optionsLayout = new QVBoxLayout(options);
  StylesCB = frxAddCheck(QStringLiteral("Estilos"), Filter.ExportStyles, optionsLayout);
  PicsSameCB = frxAddCheck(QStringLiteral("Todo en una misma carpeta"), Filter.PicsInSameFolder, optionsLayout);
  FixedWidthCB = frxAddCheck(QStringLiteral("Ancho fijo"), Filter.FixedWidth, optionsLayout);
  NavigatorCB = frxAddCheck(QStringLiteral("Navegador"), Filter.Navigator, optionsLayout);
  MultipageCB = frxAddCheck(QStringLiteral("Multipágina"), Filter.Multipage, optionsLayout);
  BackgrCB = frxAddCheck(QStringLiteral("Segundo Plano"), Filter.Background, optionsLayout);
  PicturesL = new QComboBox;
  PicturesL->setEditable(false);
  PicturesL->addItems(
      {QStringLiteral("Ninguno"), QStringLiteral("JPEG"), QStringLiteral("BMP"), QStringLiteral("GIF")});
  // UseJpeg is tested before UseGif, so a filter with both flags set shows JPEG. BMP is shown when
  // pictures are on and neither flag is set.
  PicturesL->setCurrentIndex(!Filter.ExportPictures ? pcNone
                             : Filter.UseJpeg       ? pcJpeg
                             : Filter.UseGif()      ? pcGif
                                                    : pcBmp);
  auto* pictures = new QFormLayout;
  pictures->addRow(QStringLiteral("Imágenes"), PicturesL);
  optionsLayout->addLayout(pictures);
  layout->addWidget(options);

  OpenCB = frxAddCheck(QStringLiteral("Abrir después de exportar"), Filter.OpenAfterExport, layout);
  if (Filter.SlaveExport) {
    // The hidden box is still read by Apply, and it holds the OpenAfterExport value that
    // ApplySlaveSettings left.
    OpenCB->setVisible(false);
    for (QCheckBox* box : {MultipageCB, BackgrCB, NavigatorCB, PicsSameCB}) box->setEnabled(false);
  }
  frxAddDialogButtons(*this, layout);
}

void TfrxHTMLExportDialog::Apply() {
  TfrxHTMLExport& f = FFilter;
  Range->Apply(f);
  f.ExportStyles = StylesCB->isChecked();
  f.PicsInSameFolder = PicsSameCB->isChecked();
  f.OpenAfterExport = OpenCB->isChecked();
  f.FixedWidth = FixedWidthCB->isChecked();
  f.Multipage = MultipageCB->isChecked();
  f.Navigator = NavigatorCB->isChecked();
  f.Background = BackgrCB->isChecked();
  // The indices follow the entries of the list. Choosing BMP leaves UseJpeg and UseGif both false,
  // which the export treats as BMP.
  const int choice = PicturesL->currentIndex();
  f.ExportPictures = choice != pcNone;
  f.UseJpeg = choice == pcJpeg;
  f.SetUseGif(choice == pcGif);
}

void frxRegisterHTMLExportDialog() { frxRegisterSettingsDialog<TfrxHTMLExportDialog, TfrxHTMLExport>(); }
