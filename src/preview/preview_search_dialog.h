#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Asks for the text to search and how: letter case, from the first page,
// or every match in a list.
// The edit starts with the last text confirmed in this process.
class TfrxSearchDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrxSearchDialog(QWidget* Parent = nullptr);

  QString SearchText() const;
  bool CaseSensitive() const;
  bool FromTop() const;
  // List every match instead of going to the next one.
  bool SearchAll() const;

 private:
  QLineEdit* FTextE = nullptr;
  QCheckBox* FCaseCB = nullptr;
  QCheckBox* FTopCB = nullptr;
  QCheckBox* FAllCB = nullptr;
};
