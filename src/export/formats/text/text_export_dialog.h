#pragma once

#include <QDialog>

class QCheckBox;
class TfrxPageRangeGroup;
class TfrxSimpleTextExport;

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

// Shows this dialog for the plain-text exports started from the window.
void frxRegisterSimpleTextExportDialog();
