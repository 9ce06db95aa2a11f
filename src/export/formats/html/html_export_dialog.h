#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class TfrxHTMLExport;
class TfrxPageRangeGroup;

// The settings of the HTML export: pages, styles, file layout (one folder,
// fixed width, navigator, one file per page), background, the picture
// format and opening the result. A slave export keeps one document with
// its pictures beside it: those boxes are disabled and the open box hidden.
class TfrxHTMLExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxHTMLExportDialog(TfrxHTMLExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *StylesCB, *PicsSameCB, *FixedWidthCB, *NavigatorCB, *MultipageCB, *BackgrCB, *OpenCB;
  // "Ninguno", "JPEG", "BMP", "GIF".
  QComboBox* PicturesL;

 private:
  TfrxHTMLExport& FFilter;
};

// Shows the dialog for every HTML export started from the window.
void frxRegisterHTMLExportDialog();
