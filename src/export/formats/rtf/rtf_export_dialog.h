#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class TfrxPageRangeGroup;
class TfrxRTFExport;

// The settings of the RTF export: pages, options and where page headers
// and footers go. Apply writes the choices back.
class TfrxRTFExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxRTFExportDialog(TfrxRTFExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *ContinuousCB, *PicturesCB, *PageBreaksCB, *WCB, *OpenCB;
  QLabel* HeadFootL;
  // "Texto", "Cabecera/Pié", "Ninguno": the header and footer modes in order.
  QComboBox* PColontitulCB;

 private:
  TfrxRTFExport& FFilter;
};

// Shows the dialog for every RTF export started from the window.
void frxRegisterRTFExportDialog();
