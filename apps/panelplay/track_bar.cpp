/*
 * Extends a slider with a selection bar and a knob that can be hidden. The setters store a value
 * and schedule a repaint only when it changes; paintEvent then draws the slider or its bare
 * groove, and the selection over it.
 */
#include "apps/panelplay/track_bar.h"

#include <QPainter>
#include <QStyleOptionSlider>

TTrackBar::TTrackBar(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

void TTrackBar::SetSelStart(int value) {
  if (value == sel_start_) return;
  sel_start_ = value;
  update();
}

void TTrackBar::SetSelEnd(int value) {
  if (value == sel_end_) return;
  sel_end_ = value;
  update();
}

void TTrackBar::SetSliderVisible(bool visible) {
  if (visible == slider_visible_) return;
  slider_visible_ = visible;
  update();
}

void TTrackBar::paintEvent(QPaintEvent* event) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  if (slider_visible_) {
    QSlider::paintEvent(event);
  } else {
    // Lives only in this block, because the painter below may not be active on the widget at the
    // same time.
    QPainter painter(this);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  }
  // An empty or reversed selection draws nothing, and an empty range would make the divisor below
  // zero.
  if (sel_end_ <= sel_start_ || maximum() <= minimum()) return;
  // The selection as a bar along the groove.
  QPainter painter(this);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                               QStyle::SC_SliderGroove, this);
  const int span = maximum() - minimum();
  if (orientation() == Qt::Horizontal) {
    // Multiplying before dividing keeps the integer result exact: a groove 200 wide with range 0
    // to 100 puts value 50 at 200 * 50 / 100 = 100.
    const int left = groove.left() + groove.width() * (sel_start_ - minimum()) / span;
    const int right = groove.left() + groove.width() * (sel_end_ - minimum()) / span;
    painter.fillRect(QRect(left, groove.bottom() + 2, right - left, 3),
                     palette().color(QPalette::Highlight));
  } else {
    const int top = groove.top() + groove.height() * (sel_start_ - minimum()) / span;
    const int bottom = groove.top() + groove.height() * (sel_end_ - minimum()) / span;
    painter.fillRect(QRect(groove.right() + 2, top, 3, bottom - top),
                     palette().color(QPalette::Highlight));
  }
}
