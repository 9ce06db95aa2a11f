#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class TfrxReportPage;

// The unit of the page settings dialog kept by the settings store: 1 is
// inches, anything else centimetres.
int DesignerUnits();

// Reads a number typed in the dialog: "," or "." as decimal separator,
// blanks ignored. Raises Exception for anything else.
double ReadTypedNumber(const QString& Text);

// The page settings dialog: paper, size, orientation and margins of one
// page, shown in centimetres or inches.
class TfrxPageSettingsForm : public QDialog {
  Q_OBJECT
 public:
  TfrxPageSettingsForm(TfrxReportPage& Page, int Units, QWidget* Parent = nullptr);

  bool ApplyToAllPages() const;
  // Stores the dialog's values into the page and re-aligns its children.
  void Apply();

  QComboBox* PaperCB() const { return FPaper; }
  // 0 width, 1 height, 2 left, 3 top, 4 right, 5 bottom.
  QLineEdit* Field(int Index) const { return FFields[Index]; }
  QRadioButton* Landscape() const { return FLandscape; }

 private:
  QString Shown(double Millimetres) const;
  double Millimetres(const QLineEdit& Edit) const;
  void PaperOrOrientationChosen();
  void SizeTyped();

  TfrxReportPage& FPage;
  double FUnit;  // millimetres per shown unit
  QComboBox* FPaper;
  QLineEdit* FFields[6] = {};
  QRadioButton* FPortrait;
  QRadioButton* FLandscape;
  QRadioButton* FAllPages;
  bool FUpdating = false;
};
