#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

// One entry of a file dialog's type list: the caption the user reads and its
// patterns separated by ";" ("*.fp3;*.fp3f64").
struct TFileFilter {
  QString Caption;
  QString Patterns;
};

// The type list in the form QFileDialog takes; a caption that does not end
// with its patterns in parentheses gets them appended.
QString QtNameFilters(const QList<TFileFilter>& Filters);

// A file name edit with a browse button that opens a file dialog with the
// edit's title and type list. Every change of the name, typed or set,
// is reported by FileNameChanged.
class TFileNameEdit : public QWidget {
  Q_OBJECT
 public:
  TFileNameEdit(const QString& DialogTitle, const QList<TFileFilter>& Filters, QWidget* Parent = nullptr);

  QString FileName() const;
  void SetFileName(const QString& Value);
  const QString& DialogTitle() const { return FDialogTitle; }
  const QList<TFileFilter>& Filters() const { return FFilters; }

 signals:
  void FileNameChanged(const QString& FileName);

 private:
  void Browse();

  QString FDialogTitle;
  QList<TFileFilter> FFilters;
  QLineEdit* FEdit;
  QToolButton* FBrowse;
};
