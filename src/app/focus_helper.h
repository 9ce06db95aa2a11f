#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QWidget;
class TFocusWindow;

enum TGlyphPosition { gpAfterControl, gpBeforeControl };
// Members of the two sets, one bit each.
enum TExcludeControl { ecButton = 1 << 0, ecCheckBox = 1 << 1, ecRadioButton = 1 << 2, ecTagValue = 1 << 3 };
enum TIncludeControl {
  icEdit = 1 << 0,
  icMemo = 1 << 1,
  icListBox = 1 << 2,
  icComboBox = 1 << 3,
  icDateTimePicker = 1 << 4,
  icButton = 1 << 5,
  icDBLookupComboBox = 1 << 6,
  icRadioGroup = 1 << 7,
  icTagValue = 1 << 8
};
using TExcludeControls = QFlags<TExcludeControl>;
using TIncludeControls = QFlags<TIncludeControl>;

// Marks the control holding the keyboard focus with a soft, translucent,
// rounded frame drawn in a separate top-most window (TFocusWindow) that
// follows the control as the focus moves or the windows move. One per form;
// the first one made in the program watches every widget's events through
// an application-wide event filter (the "hook"), so the form's controls
// need no changes. The highlight follows the settings of the component of
// the form activated last. A control's Tag is its "Tag" property.
class TPFocusHelper : public QObject {
 public:
  // Whether Control gets the highlight; Show may be changed.
  using TShowFocusEvent = std::function<void(QObject* Sender, QWidget* Control, bool& ShowFocus)>;

  // Owner must be a form without another TPFocusHelper: "Control parent must
  // be a form!" / "El formulario ya contiene un componente TPFocusHelper".
  explicit TPFocusHelper(QWidget* Owner);
  ~TPFocusHelper() override;

  void ShowHelper();
  void HideHelper();
  // R is the control's visible rectangle on the screen.
  void MoveHelper(const QRect& R);
  void ShowHelperOnControl(const QRect& R);
  // Draws the highlight again on the control that has the focus.
  void UpdateHelper();

  // The include/exclude rule for a control and its parent.
  virtual bool CanShowFocus(QWidget* Control, QWidget* ParentControl) const;
  virtual void InstallHook();
  virtual void RemoveHook();
  virtual quint32 GetVersionNumber() const { return 0x01000100; }

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  int Blur() const { return FBlur; }
  void SetBlur(int Value);  // 0..9, else ignored
  QColor Color() const { return FColor; }
  void SetColor(const QColor& Value) { FColor = Value; }
  int ControlTag() const { return FControlTag; }
  void SetControlTag(int Value) { FControlTag = Value; }
  TExcludeControls ExcludeControls() const { return FExcludeControls; }
  void SetExcludeControls(TExcludeControls Value) { FExcludeControls = Value; }
  TIncludeControls IncludeControls() const { return FIncludeControls; }
  void SetIncludeControls(TIncludeControls Value) { FIncludeControls = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value);  // 0..14, else ignored
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& Value) { FGlyph = Value.copy(); }
  TGlyphPosition GlyphPosition() const { return FGlyphPosition; }
  void SetGlyphPosition(TGlyphPosition Value) { FGlyphPosition = Value; }
  quint8 Opacity() const { return FOpacity; }
  void SetOpacity(quint8 Value) { FOpacity = Value; }
  quint8 Rounding() const { return FRounding; }
  void SetRounding(quint8 Value) { FRounding = Value; }
  // "major.minor.release.build" of GetVersionNumber; not writable.
  QString Version() const;
  TShowFocusEvent OnShowFocus;

  TFocusWindow* FocusWindow() const { return FW.get(); }
  QWidget* FocusControl() const { return FFocusControl; }
  // The component whose settings the highlight follows now.
  static TPFocusHelper* Current();

 private:
  friend class TFocusHook;

  // The event filter's reactions to the focus and to windows moving.
  void FocusEntered(QWidget* Control);
  void FocusLeft(QWidget* Control);
  void WindowChanged(QWidget* Window);
  // The visible part of FocusControl on the screen: the control's
  // rectangle (a combo box's for its edit) clipped by each ancestor.
  QRect VisibleRect() const;
  int GlyphWidth() const { return FGlyph.isNull() ? 0 : FGlyph.width() + 4; }

  bool FHasHook = false;
  std::unique_ptr<TFocusWindow> FW;
  QPointer<QWidget> FFocusControl;
  int FFocusHeight = 0;
  int FFocusWidth = 0;
  QColor FColor{0x97, 0xD3, 0xFD};
  int FSize = 4;
  QImage FGlyph;
  int FBlur = 3;
  quint8 FOpacity = 230;
  quint8 FRounding = 5;
  TGlyphPosition FGlyphPosition = gpAfterControl;
  TExcludeControls FExcludeControls;
  TIncludeControls FIncludeControls;
  int FControlTag = 0;
  bool FActive = true;
  QWidget* FOwner;
};
