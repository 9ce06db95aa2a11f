#pragma once

#include <QObject>

class QWidget;

// F1 in any window of the program opens the user guide at that window's
// topic (help_topics.h): in the help window, or in the desktop's browser
// when the user chose it and one opens. One filter on the application sees
// the key before the windows' own shortcuts.
class THelpKeys : public QObject {
 public:
  // The application forgets the filter when it is destroyed.
  explicit THelpKeys(QObject* Parent = nullptr);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// Makes the application's one THelpKeys.
void frxInstallHelpKeys();
// Opens the guide at Topic for a window.
void frxShowHelp(const QString& Topic, QWidget* Over);
