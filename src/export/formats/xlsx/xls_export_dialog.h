#pragma once

#include <QDialog>

class QCheckBox;
class TfrxPageRangeGroup;
class TfrxXLSExport;

// The settings of the workbook export through automation: pages and
// options. Apply writes the choices back.
class TfrxXLSExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxXLSExportDialog(TfrxXLSExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *ContinuousCB, *PicturesCB, *MergeCB, *PageBreaksCB, *FastExpCB, *WCB, *AsTextCB, *BackgrCB, *OpenExcelCB;

 private:
  TfrxXLSExport& FFilter;
};

// Shows the dialog, then the save dialog, for every workbook export started
// from the window.
void frxRegisterXLSExportDialog();
