#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TfrxCSVExport;
class TfrxPageRangeGroup;

// The settings of the CSV export: pages, OEM code page, opening the file
// afterwards and the separator.
class TfrxCSVExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxCSVExportDialog(TfrxCSVExport& Filter, QWidget* Parent = nullptr);
  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *OEMCB, *OpenCB;
  QLineEdit* SeparatorE;

 private:
  TfrxCSVExport& FFilter;
};

// Shows this dialog for the CSV exports started from the window.
void frxRegisterCSVExportDialog();
