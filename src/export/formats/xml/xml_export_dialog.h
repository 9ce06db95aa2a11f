#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TfrxPageRangeGroup;
class TfrxXMLExport;

// The settings of the XML spreadsheet export: pages, options and how the
// workbook is split into worksheets. Apply writes the choices back.
class TfrxXMLExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxXMLExportDialog(TfrxXMLExport& Filter, QWidget* Parent = nullptr);

  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *WCB, *ContinuousCB, *PageBreaksCB, *BackgrCB, *OpenExcelCB;
  QGroupBox* SplitToSheetGB;
  QRadioButton *NotSplitRB, *RPagesRB, *PrintOnPrevRB, *RowsCountRB;
  QLineEdit* ERows;

 private:
  TfrxXMLExport& FFilter;
};

// Shows the dialog for every XML spreadsheet export started from the window.
void frxRegisterXMLExportDialog();
