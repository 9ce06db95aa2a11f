#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TfrxCSVExport;
class TfrxPageRangeGroup;
class TfrxSimpleTextExport;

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

// The settings of the plain-text export: pages, page breaks, frames, empty
// lines, OEM code page and opening the file afterwards.
class TfrxSimpleTextExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxSimpleTextExportDialog(TfrxSimpleTextExport& Filter, QWidget* Parent = nullptr);
  void Apply();

  TfrxPageRangeGroup* Range;
  QCheckBox *PageBreaksCB, *FramesCB, *EmptyLinesCB, *OEMCB, *OpenCB;

 private:
  TfrxSimpleTextExport& FFilter;
};

// Shows these dialogs for the exports started from the window.
void frxRegisterTextExportDialogs();
