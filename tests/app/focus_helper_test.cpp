/*
 * Tests TPFocusHelper, which draws a translucent frame window around the focused control of its
 * form. It also tests the GaussianBlur and TAlphaMask helpers that paint that frame, and the
 * helper set up on the main window. TForm is the shared fixture: a shown, active form with an
 * edit, a memo and a button. Most tests focus controls through it and then check the helper's
 * FocusWindow geometry, mask and picture. Frame geometry is always compared with FrameAround
 * applied to the control's screen rectangle.
 */
#include "app/focus_helper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/alpha_mask.h"
#include "app/focus_window.h"
#include "app/gaussian_blur.h"
#include "app/main_window.h"
#include "platform/exception.h"

namespace {

// Returns the message of an Exception thrown by Action, or an empty string when nothing is thrown.
// Other exception types pass through.
QString ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// The widget's rectangle in screen coordinates: its global top-left corner and its size.
QRect ScreenRect(const QWidget* Widget) { return {Widget->mapToGlobal(QPoint(0, 0)), Widget->size()}; }

// The frame's window around a visible rectangle R with frame size S.
QRect FrameAround(const QRect& R, int S) {
  // Example: R = (10, 20, 60, 20) with S = 4 gives (6, 16, 69, 29). The frame grows by S on every
  // side, plus one pixel in each direction.
  return {R.x() - S, R.y() - S, R.width() + 2 * S + 1, R.height() + 2 * S + 1};
}

// A form with an edit, a memo and a button and its focus helper, shown and
// active, the focus on the button.
struct TForm {
  // Member initializers run first, so the three widgets and the helper exist here. The layout then
  // makes the widgets children of Form, and Form deletes them.
  TForm() {
    Form.setGeometry(100, 100, 300, 300);
    auto* layout = new QVBoxLayout(&Form);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit, Memo, Button}) layout->addWidget(w);
    Form.show();
    // The form must be shown and active before focusing, or the focus events would never reach the
    // helper.
    QApplication::setActiveWindow(&Form);
    Focus(Button);
  }
  void Focus(QWidget* Control) {
    Control->setFocus(Qt::TabFocusReason);
    // Focus changes arrive as events, so they are processed before the caller checks the frame.
    QApplication::processEvents();
  }
  QWidget Form;
  QLineEdit* Edit = new QLineEdit;
  QPlainTextEdit* Memo = new QPlainTextEdit;
  QPushButton* Button = new QPushButton("Aceptar");
  // Declared after Form, so the helper is built once its owner exists and is destroyed before it.
  TPFocusHelper Helper{&Form};
};

TEST(PFocusHelper, OwnerMustBeAFormWithoutAnotherHelper) {
  QWidget form;
  auto* child = new QWidget(&form);
  EXPECT_EQ(ErrorOf([&] { TPFocusHelper helper(child); }), "Control parent must be a form!");
  EXPECT_EQ(ErrorOf([&] { TPFocusHelper helper(nullptr); }), "Control parent must be a form!");
  TPFocusHelper first(&form);
  EXPECT_EQ(ErrorOf([&] { TPFocusHelper second(&form); }), "El formulario ya contiene un componente TPFocusHelper");
  // The refused second helper left no child behind: the form has only the child widget and the
  // first helper.
  EXPECT_EQ(form.children().count(&first), 1);
  EXPECT_EQ(form.children().size(), 2);  // the child widget and the first helper
}

TEST(PFocusHelper, StartsWithItsDefaultsAndIgnoresOutOfRangeSizeAndBlur) {
  QWidget form;
  TPFocusHelper helper(&form);
  EXPECT_TRUE(helper.Active());
  EXPECT_EQ(helper.Size(), 4);
  EXPECT_EQ(helper.Blur(), 3);
  EXPECT_EQ(helper.Color(), QColor(0x97, 0xD3, 0xFD));
  EXPECT_EQ(helper.Rounding(), 5);
  EXPECT_EQ(helper.Opacity(), 230);
  EXPECT_EQ(helper.GlyphPosition(), gpAfterControl);
  EXPECT_FALSE(helper.IncludeControls() || helper.ExcludeControls());
  EXPECT_EQ(helper.Version(), "1.0.1.0");
  // Out-of-range values leave the setting unchanged: blur 12, size 20 and -1 for both are ignored.
  // Blur 9 and size 0 are accepted.
  helper.SetBlur(12);
  helper.SetSize(20);
  helper.SetBlur(-1);
  helper.SetSize(-1);
  EXPECT_EQ(helper.Blur(), 3);
  EXPECT_EQ(helper.Size(), 4);
  helper.SetBlur(9);
  helper.SetSize(0);
  EXPECT_EQ(helper.Blur(), 9);
  EXPECT_EQ(helper.Size(), 0);
}

TEST(PFocusHelper, IncludeAndExcludeRule) {
  QWidget form;
  TPFocusHelper helper(&form);
  auto* edit = new QLineEdit(&form);
  auto* spin = new QSpinBox(&form);
  auto* memo = new QPlainTextEdit(&form);
  auto* list = new QListWidget(&form);
  auto* tree = new QTreeWidget(&form);
  auto* combo = new QComboBox(&form);
  combo->setEditable(true);
  auto* date = new QDateEdit(&form);
  auto* push = new QPushButton(&form);
  auto* check = new QCheckBox(&form);
  auto* group = new QGroupBox(&form);
  auto* radio = new QRadioButton(group);
  auto* tagged = new QLineEdit(&form);
  // The "Tag" property, matched against SetControlTag, is what ecTagValue and icTagValue select.
  tagged->setProperty("Tag", 7);
  helper.SetControlTag(7);
  struct TCase {
    const char* Name;
    TExcludeControls Exclude;
    TIncludeControls Include;
    QWidget* Control;
    QWidget* Parent;
    bool Shows;
  };
  // Parent is passed separately because some rules depend on it: the radio button sits inside the
  // group, and the combo's line edit inside the combo.
  const TCase cases[] = {
      {"nothing set: all", {}, {}, memo, &form, true},
      {"ecButton: push button", ecButton, {}, push, &form, false},
      {"ecButton: check box", ecButton, {}, check, &form, true},
      {"ecCheckBox", ecCheckBox, {}, check, &form, false},
      {"ecRadioButton", ecRadioButton, {}, radio, group, false},
      {"ecTagValue: tagged", ecTagValue, {}, tagged, &form, false},
      {"ecTagValue: other tag", ecTagValue, {}, edit, &form, true},
      {"icEdit: edit", {}, icEdit, edit, &form, true},
      {"icEdit: spin box", {}, icEdit, spin, &form, true},
      {"icEdit: memo", {}, icEdit, memo, &form, false},
      {"icEdit: date", {}, icEdit, date, &form, false},
      {"icMemo", {}, icMemo, memo, &form, true},
      {"icListBox: list", {}, icListBox, list, &form, true},
      {"icListBox: tree", {}, icListBox, tree, &form, false},
      {"icComboBox: combo", {}, icComboBox, combo, &form, true},
      {"icComboBox: its edit", {}, icComboBox, combo->lineEdit(), combo, true},
      {"icDateTimePicker", {}, icDateTimePicker, date, &form, true},
      {"icButton: check box", {}, icButton, check, &form, true},
      {"icButton: radio", {}, icButton, radio, group, true},
      {"icRadioGroup: group", {}, icRadioGroup, group, &form, true},
      {"icRadioGroup: its button", {}, icRadioGroup, radio, group, false},
      {"icDBLookupComboBox matches nothing", {}, icDBLookupComboBox, combo, &form, false},
      {"icTagValue", {}, icTagValue, tagged, &form, true},
      {"inclusion overrides exclusion", ecButton, icButton, push, &form, true},
  };
  for (const TCase& c : cases) {
    // Both sets are replaced on every case, so no case inherits a rule from the one before it.
    helper.SetExcludeControls(c.Exclude);
    helper.SetIncludeControls(c.Include);
    EXPECT_EQ(helper.CanShowFocus(c.Control, c.Parent), c.Shows) << c.Name;
  }
}

TEST(PFocusHelper, FrameFollowsTheFocusedControlAndHidesOnOthers) {
  TForm f;
  TPFocusHelper& helper = f.Helper;
  // Only edits are included, so the memo serves as a control that gets no frame.
  helper.SetIncludeControls(icEdit);
  TFocusWindow& window = *helper.FocusWindow();
  f.Focus(f.Edit);
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(helper.FocusControl(), f.Edit);
  EXPECT_EQ(window.geometry(), FrameAround(ScreenRect(f.Edit), 4));
  // The hole lets the control be seen and clicked; the frame's ring is not.
  const QPoint centre = window.mapFromGlobal(ScreenRect(f.Edit).center());
  EXPECT_FALSE(window.mask().contains(centre));
  // Column 3 lies in the 4-pixel ring, so it belongs to the mask and is painted, while the
  // control's centre is a hole in the mask.
  EXPECT_TRUE(window.mask().contains(QPoint(3, centre.y())));
  EXPECT_GT(qAlpha(window.Picture().Bitmap.pixel(3, centre.y())), 0);
  EXPECT_EQ(window.Picture().Opacity, 230);

  f.Focus(f.Memo);
  EXPECT_FALSE(window.isVisible());
  // A window moving does not bring back the frame of a control that lost it.
  f.Form.move(f.Form.pos() + QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  f.Focus(f.Edit);
  EXPECT_TRUE(window.isVisible());
  // While the helper is inactive, focus changes never show the frame. Activating it again frames
  // the control that has focus.
  helper.SetActive(false);
  EXPECT_FALSE(window.isVisible());
  f.Focus(f.Memo);
  f.Focus(f.Edit);
  EXPECT_FALSE(window.isVisible());
  helper.SetActive(true);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.geometry(), FrameAround(ScreenRect(f.Edit), 4));
}

TEST(PFocusHelper, ShowFocusEventHasTheLastWord) {
  TForm f;
  TPFocusHelper& helper = f.Helper;
  QWidget* asked = nullptr;
  helper.OnShowFocus = [&](QObject* Sender, QWidget* Control, bool& Show) {
    EXPECT_EQ(Sender, &helper);
    asked = Control;
    // The handler overrides the include rules: with none set, every control would qualify, but
    // only the button is framed.
    Show = Control == f.Button;
  };
  f.Focus(f.Edit);
  EXPECT_EQ(asked, f.Edit);
  EXPECT_FALSE(helper.FocusWindow()->isVisible());
  f.Focus(f.Button);
  EXPECT_EQ(asked, f.Button);
  EXPECT_TRUE(helper.FocusWindow()->isVisible());
}

TEST(PFocusHelper, FrameFollowsMovesAndResizes) {
  TForm f;
  TPFocusHelper& helper = f.Helper;
  TFocusWindow& window = *helper.FocusWindow();
  f.Focus(f.Edit);
  const QSize size = window.size();
  f.Form.move(f.Form.pos() + QPoint(30, 20));
  QApplication::processEvents();
  EXPECT_EQ(window.geometry(), FrameAround(ScreenRect(f.Edit), 4));
  EXPECT_EQ(window.size(), size);
  // The layout stretches the edit with the form, so the frame widens by the same 80 pixels and the
  // picture is redrawn at the new size.
  f.Form.resize(f.Form.width() + 80, f.Form.height());
  QApplication::processEvents();
  EXPECT_EQ(window.geometry(), FrameAround(ScreenRect(f.Edit), 4));
  EXPECT_EQ(window.width(), size.width() + 80);
  EXPECT_EQ(window.Picture().Bitmap.size(), window.size());
}

TEST(PFocusHelper, ComboEditGetsTheWholeComboAndScrolledControlsTheirVisiblePart) {
  QWidget form;
  form.setGeometry(50, 50, 300, 200);
  auto* combo = new QComboBox(&form);
  combo->setEditable(true);
  combo->setGeometry(10, 10, 150, 25);
  auto* scroll = new QScrollArea(&form);
  scroll->setGeometry(10, 60, 200, 100);
  auto* content = new QWidget;
  content->resize(400, 400);
  auto* inside = new QLineEdit(content);
  inside->setGeometry(150, 30, 120, 25);
  scroll->setWidget(content);
  TPFocusHelper helper(&form);
  helper.SetSize(2);
  form.show();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();

  // The edit of a combo box is framed as the whole box.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  // FocusIn is sent straight to the combo's inner edit, and the frame must cover the whole combo
  // box.
  QApplication::sendEvent(combo->lineEdit(), &focusIn);
  EXPECT_EQ(helper.FocusWindow()->geometry(), FrameAround(ScreenRect(combo), 2));

  inside->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const QRect visible = ScreenRect(inside) & ScreenRect(scroll->viewport());
  // The edit at x 150, 120 wide, does not fit the viewport of a 200-wide scroll area, so only its
  // visible part is framed. This ASSERT ensures the clipping case is really exercised.
  ASSERT_LT(visible.width(), inside->width());
  EXPECT_EQ(helper.FocusWindow()->geometry(), FrameAround(visible, 2));
  // Scrolling moves the control inside the viewport: the frame follows.
  scroll->horizontalScrollBar()->setValue(100);
  QApplication::processEvents();
  EXPECT_EQ(helper.FocusWindow()->geometry(), FrameAround(ScreenRect(inside) & ScreenRect(scroll->viewport()), 2));
}

TEST(PFocusHelper, ShapeOfThePicture) {
  TForm f;
  TPFocusHelper& helper = f.Helper;
  const QRect r(200, 200, 60, 20);
  struct TCase {
    const char* Name;
    int Size;
    int Blur;
    QPoint Lit;    // a pixel of the frame
    QPoint Clear;  // a pixel outside it
  };
  // Size 0 fills the whole shape (the middle is lit); a ring leaves it clear.
  const TCase cases[] = {
      {"filled, blurred", 0, 3, {30, 10}, {0, 0}},
      {"ring of 4, sharp", 4, 0, {4, 14}, {14, 14}},
      {"ring of 8, blurred", 8, 2, {6, 18}, {38, 18}},
  };
  for (const TCase& c : cases) {
    helper.SetSize(c.Size);
    helper.SetBlur(c.Blur);
    // A rectangle is given directly, without a focused control. Lit and Clear are in picture
    // coordinates.
    helper.ShowHelperOnControl(r);
    const QImage& picture = helper.FocusWindow()->Picture().Bitmap;
    EXPECT_EQ(picture.size(), QSize(r.width() + 2 * c.Size + 1, r.height() + 2 * c.Size + 1)) << c.Name;
    EXPECT_GT(qAlpha(picture.pixel(c.Lit)), 100) << c.Name;
    EXPECT_LT(qAlpha(picture.pixel(c.Clear)), 40) << c.Name;
    // Colours are premultiplied by the alpha.
    const QRgb lit = picture.pixel(c.Lit);
    // The default colour's blue 0xFD, scaled by the pixel's alpha, within one unit of rounding.
    EXPECT_NEAR(qBlue(lit), 0xFD * qAlpha(lit) / 255, 1) << c.Name;
  }
}

TEST(PFocusHelper, GlyphWidensTheWindowOnItsSide) {
  TForm f;
  TPFocusHelper& helper = f.Helper;
  helper.SetBlur(0);
  QImage glyph(12, 12, QImage::Format_ARGB32);
  glyph.fill(Qt::red);
  helper.SetGlyph(glyph);
  const QRect r(200, 200, 60, 30);
  const int gw = 16;
  helper.ShowHelperOnControl(r);
  TFocusWindow& window = *helper.FocusWindow();
  // With size 4 the frame is 60 + 9 by 30 + 9 at (196, 196). The glyph adds a 16-pixel strip on
  // the side set by GlyphPosition.
  EXPECT_EQ(window.geometry(), QRect(196, 196, 60 + 9 + gw, 39));
  // The glyph sits right of the control, opaque and in its own colours.
  EXPECT_EQ(window.Picture().Bitmap.pixel(60 + 9 + 2 + 5, (39 - 12) / 2 + 5), qRgb(255, 0, 0));
  helper.SetGlyphPosition(gpBeforeControl);
  helper.ShowHelperOnControl(r);
  EXPECT_EQ(window.geometry(), QRect(196 - gw, 196, 60 + 9 + gw, 39));
  EXPECT_EQ(window.Picture().Bitmap.pixel(2 + 5, (39 - 12) / 2 + 5), qRgb(255, 0, 0));
  // Coordinates gw + 4 + 30 and 4 + 15 point at the centre of the control inside the shifted
  // window, which must stay a hole.
  EXPECT_FALSE(window.mask().contains(QPoint(gw + 4 + 30, 4 + 15)));
  helper.MoveHelper(r.translated(10, 0));
  // MoveHelper shifts the window by the same 10 pixels and keeps the glyph strip on its left.
  EXPECT_EQ(window.pos(), QPoint(206 - gw, 196));
}

TEST(GaussianBlur, SpreadsSymmetricallyKeepsFlatAreasAndRefusesOtherFormats) {
  QImage dot(41, 41, QImage::Format_RGB888);
  dot.fill(Qt::black);
  dot.setPixel(20, 20, qRgb(255, 255, 255));
  GaussianBlur(dot, 3);
  EXPECT_LT(qRed(dot.pixel(20, 20)), 255);
  EXPECT_GT(qRed(dot.pixel(20, 20)), 0);
  EXPECT_GT(qRed(dot.pixel(23, 20)), 0);
  // Pixels 6 away on each axis must equal their mirror images across the centre.
  for (const QPoint& p : {QPoint(14, 20), QPoint(26, 20), QPoint(20, 14), QPoint(20, 26)})
    EXPECT_EQ(dot.pixel(p), dot.pixel(20 - (p.x() - 20), 20 - (p.y() - 20)));
  EXPECT_EQ(dot.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(dot.pixel(20, 0), qRgb(0, 0, 0));

  // Beyond the edges the edge pixel repeats: a flat picture stays flat
  // (each of the two passes may truncate a rounding error by one).
  QImage flat(30, 10, QImage::Format_RGB888);
  flat.fill(QColor(200, 100, 50));
  GaussianBlur(flat, 9);
  // The flat colour may drop by up to 2, one truncation per pass, but must never rise.
  const auto kept = [](int Value, int Was) { return Value <= Was && Value >= Was - 2; };
  for (const QPoint& p : {QPoint(0, 0), QPoint(29, 9), QPoint(15, 5)}) {
    const QRgb pixel = flat.pixel(p);
    EXPECT_TRUE(kept(qRed(pixel), 200) && kept(qGreen(pixel), 100) && kept(qBlue(pixel), 50))
        << QColor(pixel).name().toStdString();
  }
  QImage argb(4, 4, QImage::Format_ARGB32);
  EXPECT_EQ(ErrorOf([&] { GaussianBlur(argb, 3); }), "Blur only works for 24-bit bitmaps");
}

TEST(AlphaMask, MergesPremultipliedAndAssignsACopy) {
  QImage mask(2, 1, QImage::Format_RGB888);
  mask.setPixel(0, 0, qRgb(128, 0, 0));
  mask.setPixel(1, 0, qRgb(0, 255, 255));
  QImage colors(2, 1, QImage::Format_RGB888);
  colors.fill(QColor(200, 100, 50));
  TAlphaMask merged;
  merged.MergeMask(mask, colors, 0);
  // Alpha comes from the mask's red channel (128), and the colours are premultiplied by it:
  // 200·128/255 → 100, 100 → 50, 50 → 25.
  EXPECT_EQ(merged.Bitmap.pixel(0, 0), qRgba(100, 50, 25, 128));
  EXPECT_EQ(qAlpha(merged.Bitmap.pixel(1, 0)), 0);
  merged.Opacity = 90;
  TAlphaMask copy;
  copy.Assign(merged);
  // Clearing the source afterwards shows that Assign gave the copy its own pixels and opacity.
  merged.Bitmap.fill(Qt::transparent);
  EXPECT_EQ(copy.Opacity, 90);
  EXPECT_EQ(copy.Bitmap.pixel(0, 0), qRgba(100, 50, 25, 128));
}

TEST(PFocusHelper, TheMainWindowHasAGreenOne) {
  TFVisor_Fp3 window;
  const TPFocusHelper& helper = *window.PFocusHelper1();
  EXPECT_EQ(helper.Color(), QColor(0, 255, 0));
  EXPECT_EQ(helper.Opacity(), 230);
  // The main window's helper frames these seven kinds of control and excludes none.
  EXPECT_EQ(helper.IncludeControls(), TIncludeControls(icEdit) | icListBox | icComboBox | icDateTimePicker | icButton |
                                          icDBLookupComboBox | icRadioGroup);
  EXPECT_FALSE(helper.ExcludeControls());
}

}  // namespace
