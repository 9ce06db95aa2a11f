/*
 * Draws a translucent frame around the focused control in a separate TFocusWindow. The first
 * TPFocusHelper made installs one application-wide event filter, TFocusHook, which watches only
 * activation, focus, move and resize events. The filter routes them to gCurrent, the helper of the
 * form activated last, so that helper's settings decide the highlight on every form. FocusEntered
 * decides through CanShowFocus and OnShowFocus whether to draw. ShowHelperOnControl then builds a
 * blurred white-on-black alpha mask and a colour picture, and hands both to the window as one
 * premultiplied picture. WindowChanged moves or redraws the frame when an ancestor moves or
 * resizes.
 */
#include "app/focus_helper.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "app/alpha_mask.h"
#include "app/focus_window.h"
#include "app/gaussian_blur.h"
#include "platform/exception.h"

// The application-wide event filter that plays the part of a message hook:
// it sees every widget's events before the widget and passes them all on.
class TFocusHook : public QObject {
 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

namespace {

// Only one filter exists per program. Whichever helper installed it also removes it.
TFocusHook* gHook = nullptr;
// QPointer becomes null when that helper is destroyed, so the filter never calls a deleted helper.
QPointer<TPFocusHelper> gCurrent;

// Looks only at the form's direct children, where the constructor places its helper.
TPFocusHelper* HelperOf(const QWidget* Form) {
  for (QObject* child : Form->children())
    if (auto* helper = dynamic_cast<TPFocusHelper*>(child)) return helper;
  return nullptr;
}

bool IsCheckBox(const QWidget* Control) { return qobject_cast<const QCheckBox*>(Control); }
bool IsRadioButton(const QWidget* Control) { return qobject_cast<const QRadioButton*>(Control); }
bool IsAnyButton(const QWidget* Control) { return qobject_cast<const QAbstractButton*>(Control); }
bool IsPushButton(const QWidget* Control) {
  return IsAnyButton(Control) && !IsCheckBox(Control) && !IsRadioButton(Control);
}
bool IsMemo(const QWidget* Control) {
  return qobject_cast<const QPlainTextEdit*>(Control) || qobject_cast<const QTextEdit*>(Control);
}
bool IsDateTimePicker(const QWidget* Control) { return qobject_cast<const QDateTimeEdit*>(Control); }
bool IsEdit(const QWidget* Control) {
  return qobject_cast<const QLineEdit*>(Control) ||
         (qobject_cast<const QAbstractSpinBox*>(Control) && !IsDateTimePicker(Control));
}
bool IsListBox(const QWidget* Control) { return qobject_cast<const QListView*>(Control); }
bool IsComboBox(const QWidget* Control) { return qobject_cast<const QComboBox*>(Control); }
// A group box holding radio buttons is a radio group.
bool IsRadioGroup(const QWidget* Control) {
  return qobject_cast<const QGroupBox*>(Control) &&
         Control->findChild<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}
// A control without a "Tag" property reads as 0, so it matches an FControlTag of 0.
int TagOf(const QWidget* Control) { return Control->property("Tag").toInt(); }

// The widget's rectangle in global screen coordinates, used for clipping and for placing the frame
// window.
QRect ScreenRect(const QWidget* Widget) { return {Widget->mapToGlobal(QPoint(0, 0)), Widget->size()}; }

bool IsAncestorOrSelf(const QWidget* Window, const QWidget* Control) {
  for (const QWidget* w = Control; w; w = w->parentWidget())
    if (w == Window) return true;
  return false;
}

}  // namespace

bool TFocusHook::eventFilter(QObject* Watched, QEvent* Event) {
  // Every event of the program passes here: the cheap test comes first.
  const QEvent::Type type = Event->type();
  if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate && type != QEvent::FocusIn &&
      type != QEvent::FocusOut && type != QEvent::Move && type != QEvent::Resize)
    return false;
  auto* widget = qobject_cast<QWidget*>(Watched);
  // Events of the frame window itself are ignored, so showing or moving it does not feed back into
  // the filter.
  if (!widget || dynamic_cast<TFocusWindow*>(widget)) return false;
  // The helper is read before the switch, so a deactivation hides the frame through the helper
  // that was current at the time.
  TPFocusHelper* current = gCurrent;
  switch (type) {
    case QEvent::WindowActivate:
      // Activating a form that has no helper sets gCurrent to null, and no frame is then drawn
      // until a form with a helper is activated.
      if (widget->isWindow()) gCurrent = HelperOf(widget);
      break;
    case QEvent::WindowDeactivate:
      if (widget->isWindow() && current) current->HideHelper();
      break;
    case QEvent::FocusIn:
      if (current) current->FocusEntered(widget);
      break;
    case QEvent::FocusOut:
      if (current) current->FocusLeft(widget);
      break;
    case QEvent::Move:
    case QEvent::Resize:
      if (current) current->WindowChanged(widget);
      break;
    default:
      break;
  }
  return false;
}

// Both checks throw before the frame window or the filter is created, so a refused helper leaves
// no global state behind.
TPFocusHelper::TPFocusHelper(QWidget* Owner) : QObject(Owner), FOwner(Owner) {
  if (!Owner || !Owner->isWindow()) throw Exception(QStringLiteral("Control parent must be a form!"));
  for (QObject* child : Owner->children())
    if (child != this && dynamic_cast<TPFocusHelper*>(child))
      throw Exception(QStringLiteral("El formulario ya contiene un componente TPFocusHelper"));
  FW = std::make_unique<TFocusWindow>();
  // Later helpers do not become current here; they become current when their form is activated.
  if (!gHook) {
    InstallHook();
    gCurrent = this;
    FHasHook = true;
  }
}

// Once the installing helper goes, the filter is deleted and no helper receives events. The next
// helper constructed installs it again.
TPFocusHelper::~TPFocusHelper() {
  FW.reset();
  if (FHasHook) {
    RemoveHook();
    gCurrent = nullptr;
  }
}

TPFocusHelper* TPFocusHelper::Current() { return gCurrent; }

void TPFocusHelper::InstallHook() {
  gHook = new TFocusHook;
  qApp->installEventFilter(gHook);
}

void TPFocusHelper::RemoveHook() {
  qApp->removeEventFilter(gHook);
  delete gHook;
  gHook = nullptr;
}

QString TPFocusHelper::Version() const {
  const quint32 v = GetVersionNumber();
  return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// Turning the helper off hides the frame through the current helper and repaints this owner form.
void TPFocusHelper::SetActive(bool Value) {
  FActive = Value;
  if (Value) {
    UpdateHelper();
  } else if (TPFocusHelper* current = gCurrent) {
    current->FocusLeft(FOwner);
  }
}

void TPFocusHelper::SetBlur(int Value) {
  if (Value >= 0 && Value <= 9) FBlur = Value;
}

void TPFocusHelper::SetSize(int Value) {
  if (Value >= 0 && Value <= 14) FSize = Value;
}

// ecButton sets the result from whether the control is a push button. The later exclusion tests
// can only clear it. When any include flag is set, the include test alone decides the answer.
bool TPFocusHelper::CanShowFocus(QWidget* Control, QWidget* ParentControl) const {
  bool result = true;
  if (FExcludeControls) {
    if (FExcludeControls.testFlag(ecButton)) result = !IsPushButton(Control);
    if (FExcludeControls.testFlag(ecCheckBox) && IsCheckBox(Control)) result = false;
    if (FExcludeControls.testFlag(ecRadioButton) && IsRadioButton(Control)) result = false;
    if (FExcludeControls.testFlag(ecTagValue) && TagOf(Control) == FControlTag) result = false;
  }
  if (!FIncludeControls) return result;
  const TIncludeControls& in = FIncludeControls;
  return (in.testFlag(icEdit) && IsEdit(Control) && !IsMemo(Control)) || (in.testFlag(icMemo) && IsMemo(Control)) ||
         (in.testFlag(icListBox) && IsListBox(Control)) ||
         (in.testFlag(icComboBox) && (IsComboBox(Control) || (ParentControl && IsComboBox(ParentControl)))) ||
         (in.testFlag(icDateTimePicker) && IsDateTimePicker(Control)) ||
         (in.testFlag(icButton) && IsAnyButton(Control)) || (in.testFlag(icRadioGroup) && IsRadioGroup(Control)) ||
         (in.testFlag(icTagValue) && TagOf(Control) == FControlTag);
}

void TPFocusHelper::FocusEntered(QWidget* Control) {
  bool show = CanShowFocus(Control, Control->parentWidget());
  // An inactive helper never shows the frame, and OnShowFocus is not consulted in that case.
  // Otherwise the handler may overrule CanShowFocus.
  if (!FActive)
    show = false;
  else if (OnShowFocus)
    OnShowFocus(this, Control, show);
  if (!show || Control->isWindow()) return;
  FFocusControl = Control;
  const QRect r = VisibleRect();
  // The size is kept so WindowChanged can tell a plain move, which needs no redraw, from a size
  // change.
  FFocusWidth = r.width();
  FFocusHeight = r.height();
  ShowHelperOnControl(r);
}

void TPFocusHelper::FocusLeft(QWidget* Control) {
  HideHelper();
  // The control is repainted so it loses any leftover trace of the frame.
  Control->update();
}

void TPFocusHelper::WindowChanged(QWidget* Window) {
  // Only a frame on show follows its control: a control that lost the focus
  // to one without a frame must not get its frame back when a window moves.
  if (!FFocusControl || !FW->isVisible() || !IsAncestorOrSelf(Window, FFocusControl)) return;
  const QRect r = VisibleRect();
  // When only the position changed, the existing picture is moved. A new size needs the mask and
  // colours built again.
  if (r.width() == FFocusWidth && r.height() == FFocusHeight) {
    MoveHelper(r);
  } else {
    FFocusWidth = r.width();
    FFocusHeight = r.height();
    ShowHelperOnControl(r);
  }
}

QRect TPFocusHelper::VisibleRect() const {
  QWidget* parent = FFocusControl->parentWidget();
  // A combo box's inner edit is framed using the combo box's rectangle. Clipping stops at the
  // first window, so rectangles outside the form are not applied.
  QRect r = ScreenRect(parent && IsComboBox(parent) ? parent : FFocusControl.data());
  for (QWidget* ancestor = parent; ancestor; ancestor = ancestor->parentWidget()) {
    r &= ScreenRect(ancestor);
    if (ancestor->isWindow()) break;
  }
  return r;
}

void TPFocusHelper::ShowHelper() { FW->show(); }

void TPFocusHelper::HideHelper() { FW->hide(); }

void TPFocusHelper::UpdateHelper() {
  // The redraw uses the current helper's settings, which may belong to another form's helper.
  if (TPFocusHelper* current = gCurrent; current && QApplication::focusWidget())
    current->FocusEntered(QApplication::focusWidget());
}

void TPFocusHelper::MoveHelper(const QRect& R) {
  const int before = FGlyphPosition == gpBeforeControl ? GlyphWidth() : 0;
  // Same offsets as the geometry set in ShowHelperOnControl, so a moved frame lines up with a
  // redrawn one.
  FW->move(R.left() - FSize - before, R.top() - FSize);
}

void TPFocusHelper::ShowHelperOnControl(const QRect& R) {
  const int s = FSize;
  const int gw = GlyphWidth();
  const bool glyphBefore = gw > 0 && FGlyphPosition == gpBeforeControl;
  const int before = glyphBefore ? gw : 0;
  const int after = gw > 0 && !glyphBefore ? gw : 0;
  // For example, R of 100x20, s = 4 and no glyph give a 109x29 window. The shape then runs from
  // (4,4) to (104,24), around the control, which sits at (4,4) inside the window.
  const int w = R.width() + 2 * s + 1 + gw;
  const int h = R.height() + 2 * s + 1;
  const int gy = gw > 0 && FGlyph.width() < h ? (h - FGlyph.width()) / 2 : 0;
  HideHelper();

  // The frame's shape in white on black: the alpha of every pixel.
  QImage mask(w, h, QImage::Format_RGB888);
  mask.fill(Qt::black);
  {
    QPainter painter(&mask);
    // With s of 0 the rounded rectangle is filled solid. Otherwise only its outline is drawn, with
    // a pen s pixels wide.
    if (s < 1) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
    } else {
      painter.setPen(QPen(Qt::white, s));
      painter.setBrush(Qt::NoBrush);
    }
    const int d = s / 2;
    const QRectF shape(QPointF(d + 2 + before, d + 2), QPointF(w - 2 - d - after - 1, h - d - 2 - 1));
    painter.drawRoundedRect(shape, FRounding / 2.0, FRounding / 2.0);
  }
  // Blurring the mask softens the frame's edge into graded alpha.
  if (FBlur > 0) GaussianBlur(mask, FBlur);
  const QPoint glyphAt(glyphBefore ? 2 : w - gw + 2, gy);
  if (gw > 0) {
    QImage glyphMask(FGlyph.size(), QImage::Format_RGB888);
    glyphMask.fill(Qt::black);
    QPainter(&glyphMask).drawImage(0, 0, FGlyph);
    // Any non-black pixel of the glyph becomes fully opaque in the mask, so the glyph shows in its
    // own colours.
    for (int y = 0; y < glyphMask.height(); ++y)
      for (int x = 0; x < glyphMask.width(); ++x)
        if (glyphMask.pixel(x, y) != qRgb(0, 0, 0)) glyphMask.setPixel(x, y, qRgb(255, 255, 255));
    QPainter(&mask).drawImage(glyphAt, glyphMask);
  }

  QImage colors(w, h, QImage::Format_RGB888);
  colors.fill(FColor);
  // The frame colour fills everything, and the glyph is painted over it at the same spot as its
  // mask.
  if (gw > 0) QPainter(&colors).drawImage(glyphAt, FGlyph);

  TAlphaMask picture;
  picture.MergeMask(mask, colors, FColor.rgb());
  picture.Opacity = FOpacity;
  // The rectangle is where the control lies in the window's coordinates: s pixels in, plus the
  // glyph width when the glyph is before the control.
  FW->UpdateLayered(picture, QRect(s + before, s, R.width(), R.height()));
  // The window is placed so that rectangle falls exactly over R on the screen.
  FW->setGeometry(R.left() - s - before, R.top() - s, w, h);
  ShowHelper();
}
