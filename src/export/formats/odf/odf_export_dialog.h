#pragma once

#include <QDialog>

class QCheckBox;
class TfrxODFExport;
class TfrxPageRangeGroup;

// The settings of the OpenDocument exports: pages and options. Its caption
// is the filter's description. Apply writes the choices back.
class TfrxODFExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxODFExportDialog(TfrxODFExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *ContinuousCB, *PageBreaksCB, *WCB, *BackgrCB, *OpenCB;

 private:
  TfrxODFExport& FFilter;
};

// Shows the dialog for every OpenDocument export started from the window.
void frxRegisterODFExportDialogs();
