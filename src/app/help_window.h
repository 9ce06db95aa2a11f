#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTextBrowser;

// The help window: the user guide in a text browser, with its contents, a
// search over every page, back and forward, and the choice of the desktop's
// browser for next time. There is one; F1 brings it to the topic of the
// window it was pressed in, above that window.
class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // The one help window, made on first use, showing Topic above Over's
  // window (which may be a modal dialog: the help stays usable beside it).
  static THelpWindow* ShowTopic(const QString& Topic, QWidget* Over);
  // The help window if one is open.
  static THelpWindow* Current();

  QTextBrowser* Browser() const { return FBrowser; }
  // Lists the pages that hold every word of the text, accents and letter
  // case aside.
  void Search(const QString& Text);

 private:
  THelpWindow();
  void ShowResult(int Row);

  QTextBrowser* FBrowser;
  QListWidget* FContents;
  QLineEdit* FSearch;
  QListWidget* FResults;
  QCheckBox* FInBrowser;
};
