/*
 * CopyPageForEditing produces a flat copy of a page; TfrxPageEditor then edits objects of such
 * pages in place. Each tree item stores the pointer to its page or object under Qt::UserRole.
 * Choosing an item sets FObject, and ShowObject fills the spin boxes and text box from it. Edits
 * flow back through StoreGeometry and StoreText, which set FModified. FShowing keeps the values
 * ShowObject loads from being written back as edits.
 */
#include "preview/page_editor.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "objects/bands.h"
#include "objects/memo_view.h"
#include "objects/view.h"
#include "platform/exception.h"

namespace {

// An object to move onto the page, with its place measured from the page's own absolute origin.
struct Placed {
  TfrxComponent* Object;
  double Left;
  double Top;
};

}  // namespace

// Builds an empty object of the page's class and copies everything into it. A class that cannot be
// created raises an Exception naming it.
std::unique_ptr<TfrxComponent> CopyPageForEditing(const TfrxComponent& Page) {
  std::unique_ptr<TfrxComponent> copy = TfrxComponent::CreateByClass(Page.ClassInfo());
  if (!copy) throw Exception("La página no se puede copiar: " + Page.ClassName());
  copy->AssignAll(Page);
  // Positions are taken before anything moves: they depend on the parents.
  std::vector<Placed> moving;
  // Example: an object at Left 5 inside a band at absolute left 20, on a page at absolute left 0,
  // is recorded with Left 25.
  for (TfrxComponent* object : copy->AllObjects()) {
    if (auto* view = dynamic_cast<TfrxView*>(object)) {
      view->DataField.clear();
      view->DataSetName.clear();
      view->SetDataSet(nullptr);
      if (view->Align == TfrxAlign::baBottom || view->Align == TfrxAlign::baClient) view->Align = TfrxAlign::baNone;
    }
    object->Restrictions = 0;
    // Objects that already sit on the page, and bands at any depth, are not moved.
    if (object->Parent() != copy.get() && !dynamic_cast<TfrxBand*>(object))
      moving.push_back({object, object->AbsLeft() - copy->AbsLeft(), object->AbsTop() - copy->AbsTop()});
  }
  for (const Placed& place : moving) {
    // The font is made the object's own before it leaves its parent, so it keeps its current look.
    place.Object->SetParentFont(false);
    TfrxComponent* moved = copy->Add(place.Object->Detach());
    moved->SetLeft(place.Left);
    moved->SetTop(place.Top);
  }
  // Runs backwards so detaching a band does not shift the indices still to be visited. Bands go
  // only after their contents have moved to the page.
  for (int i = copy->ObjectCount() - 1; i >= 0; --i) {
    if (dynamic_cast<TfrxBand*>(copy->Objects(i))) copy->Objects(i)->Detach();
  }
  return copy;
}

TfrxPageEditor::TfrxPageEditor(const std::vector<TfrxComponent*>& Pages, bool ReadOnly, QWidget* Parent)
    : QDialog(Parent), FReadOnly(ReadOnly), FList(new QTreeWidget(this)), FText(new QPlainTextEdit(this)) {
  setWindowTitle(ReadOnly ? "Plantilla del informe" : "Editar Página");
  resize(720, 480);
  FList->setHeaderLabels({"Objeto", "Clase"});
  FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Each page becomes a top-level item, and each object it returns from AllObjects a child item,
  // all carrying their pointers.
  for (TfrxComponent* page : Pages) {
    auto* pageItem = new QTreeWidgetItem(FList, {page->Name().isEmpty() ? "Página" : page->Name(), page->ClassName()});
    pageItem->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(page)));
    for (TfrxComponent* object : page->AllObjects()) {
      auto* item = new QTreeWidgetItem(pageItem, {object->Name(), object->ClassName()});
      item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
    }
  }
  FList->expandAll();

  auto* fields = new QFormLayout;
  const char* const captions[] = {"Izquierda", "Arriba", "Ancho", "Alto"};
  for (int i = 0; i < 4; ++i) {
    FFields[i] = new QDoubleSpinBox(this);
    // Left and top may be negative; width and height range from 0 to 100000, with two decimals.
    FFields[i]->setRange(i < 2 ? -100000 : 0, 100000);
    FFields[i]->setDecimals(2);
    FFields[i]->setReadOnly(ReadOnly);
    fields->addRow(captions[i], FFields[i]);
    // Every change of any box calls StoreGeometry, which writes all four values.
    connect(FFields[i], &QDoubleSpinBox::valueChanged, this, &TfrxPageEditor::StoreGeometry);
  }
  FText->setReadOnly(ReadOnly);
  connect(FText, &QPlainTextEdit::textChanged, this, &TfrxPageEditor::StoreText);
  auto* right = new QVBoxLayout;
  right->addLayout(fields);
  right->addWidget(new QLabel("Texto", this));
  right->addWidget(FText, 1);

  auto* body = new QHBoxLayout;
  body->addWidget(FList, 1);
  body->addLayout(right, 1);
  auto* buttons = new QDialogButtonBox(this);
  // A read-only editor offers only "Cerrar", with the reject role, so its exec never reports
  // Accepted.
  if (ReadOnly) {
    buttons->addButton("Cerrar", QDialogButtonBox::RejectRole);
  } else {
    buttons->addButton("Aceptar", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancelar", QDialogButtonBox::RejectRole);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(FList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Item) {
    // A null item, when the list loses its current item, clears FObject and empties the fields.
    FObject = Item ? static_cast<TfrxComponent*>(Item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    ShowObject();
  });
  // Runs with no object chosen, so the fields start disabled and at zero.
  ShowObject();
}

// Searches every item in the tree; an object that is not listed leaves the choice unchanged.
void TfrxPageEditor::Select(TfrxComponent* Object) {
  for (QTreeWidgetItemIterator it(FList); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).value<void*>() == Object) {
      FList->setCurrentItem(*it);
      return;
    }
  }
}

void TfrxPageEditor::ShowObject() {
  // Set while the boxes are filled, because setValue and setPlainText emit the change signals that
  // lead to StoreGeometry and StoreText.
  FShowing = true;
  const double values[] = {FObject ? FObject->Left() : 0, FObject ? FObject->Top() : 0, FObject ? FObject->Width() : 0,
                           FObject ? FObject->Height() : 0};
  for (int i = 0; i < 4; ++i) {
    FFields[i]->setEnabled(FObject != nullptr);
    FFields[i]->setValue(values[i]);
  }
  auto* memo = dynamic_cast<TfrxCustomMemoView*>(FObject);
  FText->setEnabled(memo != nullptr);
  QStringList lines;
  // Only a text object supplies lines; for any other object the box is disabled and emptied.
  for (int i = 0; memo && i < memo->Memo().Count(); ++i) lines << memo->Memo()[i];
  FText->setPlainText(lines.join('\n'));
  FShowing = false;
}

void TfrxPageEditor::StoreText() {
  auto* memo = dynamic_cast<TfrxCustomMemoView*>(FObject);
  // Ignores changes made while showing, in a read-only editor, or when the chosen object is not a
  // text object.
  if (FShowing || FReadOnly || !memo) return;
  memo->SetText(FText->toPlainText());
  FModified = true;
}

void TfrxPageEditor::StoreGeometry() {
  if (FShowing || FReadOnly || !FObject) return;
  FObject->SetBounds(FFields[0]->value(), FFields[1]->value(), FFields[2]->value(), FFields[3]->value());
  FModified = true;
}
