#include "preview/accessible_names.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace {

// "&Abrir" reads "Abrir"; "&&" is one ampersand.
QString WithoutAccelerators(QString Text) {
  for (qsizetype i = 0; i < Text.size(); ++i)
    if (Text[i] == '&') Text.remove(i, 1);
  return Text.trimmed();
}

QString Caption(const QWidget* Control, const QList<QLabel*>& Labels) {
  // The list that drops down from a combo box goes by the box's name.
  for (const QWidget* owner = Control->parentWidget(); owner; owner = owner->parentWidget())
    if (const auto* combo = qobject_cast<const QComboBox*>(owner))
      return combo->accessibleName().isEmpty() ? combo->toolTip() : combo->accessibleName();
  // The button a tool bar adds for the buttons that do not fit.
  if (Control->objectName() == QLatin1String("qt_toolbar_ext_button")) return QStringLiteral("Más botones");
  if (const auto* button = qobject_cast<const QAbstractButton*>(Control); button && !button->text().isEmpty())
    return button->text();
  for (const QLabel* label : Labels)
    if (label->buddy() == Control && !label->text().isEmpty()) return label->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(Control)) return group->title();
  if (const auto* edit = qobject_cast<const QLineEdit*>(Control)) return edit->placeholderText();
  return {};
}

}  // namespace

void NameControlsForAssistiveTechnology(QWidget* Window) {
  const QList<QLabel*> labels = Window->findChildren<QLabel*>();
  for (QWidget* control : Window->findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QToolButton*>(control)) continue;
    // A control that hands its focus to another is named through that one.
    if (control->focusProxy()) continue;
    const QString hint = WithoutAccelerators(control->toolTip());
    if (control->accessibleName().isEmpty()) {
      const QString caption = WithoutAccelerators(Caption(control, labels));
      control->setAccessibleName(caption.isEmpty() ? hint : caption);
    }
    if (control->accessibleDescription().isEmpty())
      control->setAccessibleDescription(hint.isEmpty() ? control->accessibleName() : hint);
  }
}
