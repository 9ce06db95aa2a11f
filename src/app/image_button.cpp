/*
 * Paints a button by hand with the style's primitives. The panel is drawn always, or for the flat
 * kind only while hovered or pressed; WA_Hover supplies the hover state. A focus frame is inset 3
 * pixels, the glyph sits at the left, and the caption follows it.
 */
#include "app/image_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/image_list.h"

namespace {

constexpr int kGlyph = 22;
constexpr int kPadding = 6;

}  // namespace

TImageButton::TImageButton(const QString& Caption, int ImageIndex, QWidget* Parent, bool Flat)
    : QAbstractButton(Parent), FImageIndex(ImageIndex), FFlat(Flat) {
  setText(Caption);
  setIcon(ilImagenes(ImageIndex));
  setIconSize(QSize(kGlyph, kGlyph));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

QSize TImageButton::sizeHint() const {
  const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
  // Width is three paddings plus the glyph plus the caption: a 60-pixel caption gives 18 + 22 + 60
  // = 100. Height is at least 34.
  return {kPadding * 3 + kGlyph + caption.width(), std::max(34, caption.height() + 2 * kPadding)};
}

QSize TImageButton::minimumSizeHint() const { return {kPadding * 3 + kGlyph + 40, 34}; }

void TImageButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  // initFrom sets no sunken state, so the pressed look is added here.
  if (isDown()) option.state |= QStyle::State_Sunken;
  if (!FFlat || option.state.testFlag(QStyle::State_MouseOver) || isDown())
    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
  const QRect glyph(kPadding, (height() - kGlyph) / 2, kGlyph, kGlyph);
  icon().paint(&painter, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  // glyph.right() is 27, so the caption area starts at x 33 and stops 6 pixels from the right
  // edge.
  const QRect caption = rect().adjusted(glyph.right() + kPadding, 0, -kPadding, 0);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}
