#include "app/help_keys.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QWidget>

#include "app/help_guide.h"
#include "app/help_topics.h"
#include "app/help_window.h"

namespace {

bool IsHelpKey(const QEvent* Event) {
  const auto* key = static_cast<const QKeyEvent*>(Event);
  return key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

THelpKeys::THelpKeys(QObject* Parent) : QObject(Parent) { qApp->installEventFilter(this); }

bool THelpKeys::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  if (!widget || !IsHelpKey(Event)) return false;
  // Claimed before the shortcuts are looked at, so that a window's own F1
  // shortcut does not run instead; the key press that follows opens the
  // help.
  if (type == QEvent::ShortcutOverride) {
    Event->accept();
    return true;
  }
  frxShowHelp(frxHelpTopic(widget), widget);
  return true;
}

void frxInstallHelpKeys() { new THelpKeys(qApp); }

void frxShowHelp(const QString& Topic, QWidget* Over) {
  if (frxHelpInBrowser() && QDesktopServices::openUrl(frxGuideFileUrl(Topic))) return;
  THelpWindow::ShowTopic(Topic, Over);
}
