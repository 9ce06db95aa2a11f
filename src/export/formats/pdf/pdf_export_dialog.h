#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TfrxPDFExport;
class TfrxPageRangeGroup;

// The settings of the PDF export: pages, options, document information,
// security and viewer preferences. Apply writes the choices back.
class TfrxPDFExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxPDFExportDialog(TfrxPDFExport &Filter, QWidget *Parent = nullptr);

  void Apply();

  QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
  QLineEdit *PageNumbersE;
  QCheckBox *CompressedCB, *EmbeddedCB, *PrintOptCB, *OutlineCB, *BackgrCB, *RichTextCB, *BarcodesCB, *OpenCB;
  QLineEdit *TitleE, *AuthorE, *SubjectE, *KeywordsE, *CreatorE, *ProducerE;
  QLineEdit *OwnPassE, *UserPassE;
  QCheckBox *PrintCB, *ModCB, *CopyCB, *AnnotCB;
  QCheckBox *HideToolbarCB, *HideMenubarCB, *HideWindowUICB, *FitWindowCB, *CenterWindowCB, *PrintScalingCB;

 private:
  TfrxPDFExport &FFilter;
  TfrxPageRangeGroup *FRange;
};

// Shows the dialog for every PDF export started from the window.
void frxRegisterPDFExportDialog();
