#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TfrxCustomImageExport;
class TfrxPageRangeGroup;

// The settings of the image exports: JPEG quality (JPEG only), resolution,
// one file per page, cropping, black and white (not for GIF), and the
// pages. Apply writes the choices back; a quality or resolution that is not
// a number raises the conversion error.
class TfrxImageExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxImageExportDialog(TfrxCustomImageExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  QLineEdit *Quality, *Resolution;
  QCheckBox *SeparateCB, *CropPage, *Mono;
  TfrxPageRangeGroup* Range;

 private:
  TfrxCustomImageExport& FFilter;
};

// Shows the dialog for every image export started from the window.
void frxRegisterImageExportDialog();
