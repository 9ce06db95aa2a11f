/*
 * Provides a file name field with a browse button. The line edit holds the name. The button opens
 * a file dialog seeded from that name, and the dialog writes its choice back through SetFileName.
 * Every text change, typed or chosen, is re-emitted as FileNameChanged. QtNameFilters turns the
 * stored captions and patterns into the dialog's filter string.
 */
#include "app/file_name_edit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "preview/tool_icons.h"

QString QtNameFilters(const QList<TFileFilter>& Filters) {
  QStringList entries;
  for (const TFileFilter& filter : Filters) {
    // For example, Caption "Informes" with Patterns "*.fp3;*.fp3f64" becomes "Informes (*.fp3
    // *.fp3f64)". A caption already ending in that suffix is left as it is.
    const QString patterns = QString(filter.Patterns).replace(';', ' ');
    const QString suffix = "(" + patterns + ")";
    entries << (filter.Caption.endsWith(suffix) ? filter.Caption : filter.Caption + " " + suffix);
  }
  // QFileDialog separates filter entries with ";;".
  return entries.join(";;");
}

TFileNameEdit::TFileNameEdit(const QString& DialogTitle, const QList<TFileFilter>& Filters, QWidget* Parent)
    : QWidget(Parent),
      FDialogTitle(DialogTitle),
      FFilters(Filters),
      FEdit(new QLineEdit(this)),
      FBrowse(new QToolButton(this)) {
  FBrowse->setIcon(ToolIcon(TToolIcon::Open, 16));
  FBrowse->setToolTip(DialogTitle);
  FEdit->setAccessibleName(DialogTitle);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FEdit);
  layout->addWidget(FBrowse);
  // Focus given to this composite widget, for example by a label's buddy or by tabbing, goes to
  // the line edit.
  setFocusProxy(FEdit);
  // Both typing and SetFileName change the edit's text, so both reach FileNameChanged through this
  // one connection.
  connect(FEdit, &QLineEdit::textChanged, this, &TFileNameEdit::FileNameChanged);
  connect(FBrowse, &QToolButton::clicked, this, &TFileNameEdit::Browse);
}

QString TFileNameEdit::FileName() const { return FEdit->text(); }

void TFileNameEdit::SetFileName(const QString& Value) { FEdit->setText(Value); }

void TFileNameEdit::Browse() {
  // The dialog opens in the folder of the current name and is parented to the top-level window.
  QFileDialog dialog(window(), FDialogTitle, QFileInfo(FileName()).path(), QtNameFilters(FFilters));
  if (!FileName().isEmpty()) dialog.selectFile(FileName());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    SetFileName(dialog.selectedFiles().front());
}
