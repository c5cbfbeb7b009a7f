/*
 * Paints push buttons and check boxes in steps, so that the caption can be drawn with word wrap.
 * Each paintEvent fills a style option from the widget, has the style draw the bevel or indicator,
 * then draws the caption and, last, the focus frame. Both take their text flags from CaptionFlags.
 */
#include "ui/wrap_buttons.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace draveth {

namespace {

int CaptionFlags(const QWidget* widget, const QStyleOption& option, Qt::Alignment alignment) {
  int flags = static_cast<int>(alignment) | Qt::TextWordWrap | Qt::TextShowMnemonic;
  // When the style wants no underline, the "&" is still taken out of the caption, but its letter
  // is drawn plain.
  if (!widget->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, widget)) {
    flags |= Qt::TextHideMnemonic;
  }
  return flags;
}

}  // namespace

void WrapPushButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  // The caption is kept aside and drawn below, so the style gets an option without text.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  if (isDown()) {
    area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  }
  style()->drawItemText(&painter, area, CaptionFlags(this, option, Qt::AlignCenter), palette(),
                        isEnabled(), caption, QPalette::ButtonText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

void WrapCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  QStyleOptionButton indicator = option;
  indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  // Centres the indicator on the full height: 13 pixels high in a 40 pixel box, it starts at 13.
  indicator.rect.moveTop((height() - indicator.rect.height()) / 2);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

  const int gap = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
  // QRect::right() is the last column inside, hence the + 1.
  const QRect area = rect().adjusted(indicator.rect.right() + 1 + gap, 0, 0, 0);
  const int flags = CaptionFlags(this, option, Qt::AlignLeft | Qt::AlignVCenter);
  style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(),
                        QPalette::WindowText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Same area and flags as the caption, so the frame fits the wrapped lines.
    focus.rect = style()->itemTextRect(fontMetrics(), area, flags, isEnabled(), text());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool WrapCheckBox::hitButton(const QPoint& pos) const {
  return rect().contains(pos);
}

}  // namespace draveth
