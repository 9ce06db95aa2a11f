#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QDoubleSpinBox;
class QPlainTextEdit;
class QTreeWidget;
class TfrxComponent;

// A copy of a built page ready for editing: every object that sits inside
// a band or another object moves onto the page at its absolute place and
// keeps its look (no parent font), objects lose their data links and
// designer locks, bottom and client alignments become none, and the bands
// are removed.
std::unique_ptr<TfrxComponent> CopyPageForEditing(const TfrxComponent& Page);

// A small editor of pages: the objects of each page in a list; the chosen
// object's position and size and, for a text object, its text can be
// changed. Changes apply to the objects at once; Modified tells whether
// there were any. A read-only editor only shows.
class TfrxPageEditor : public QDialog {
  Q_OBJECT
 public:
  TfrxPageEditor(const std::vector<TfrxComponent*>& Pages, bool ReadOnly, QWidget* Parent = nullptr);

  bool Modified() const { return FModified; }
  // Makes Object the chosen one (tests and the list use it).
  void Select(TfrxComponent* Object);
  QTreeWidget* ObjectList() const { return FList; }
  QPlainTextEdit* TextEdit() const { return FText; }
  QDoubleSpinBox* Field(int Index) const { return FFields[Index]; }  // left, top, width, height

 private:
  void ShowObject();
  void StoreText();
  void StoreGeometry();

  bool FReadOnly;
  bool FModified = false;
  bool FShowing = false;
  TfrxComponent* FObject = nullptr;
  QTreeWidget* FList;
  QPlainTextEdit* FText;
  QDoubleSpinBox* FFields[4] = {};
};
