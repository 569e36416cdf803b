/*
 * A slider that jumps to the clicked position, can hide its handle, and marks a range of its
 * values with a coloured bar. The setters repaint on a real change, and paintEvent draws the
 * slider first and the bar over it.
 */
#include "apps/common/track_bar.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace {

// The application's style, except that the left button sets the slider's
// position where it is pressed (most styles step one page towards it).
class TClickToPositionStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton | Qt::MiddleButton;
    if (hint == SH_Slider_PageSetButtons) return Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

TTrackBar::TTrackBar(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  auto* style = new TClickToPositionStyle;
  style->setParent(this);  // a widget does not own the style it is given
  setStyle(style);
}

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
    QPainter painter(this);
    // Drawing the groove alone leaves out the handle and the tick marks.
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  }
  // Nothing to mark for an empty or reversed selection; an empty value range would also make span
  // zero in the divisions below.
  if (sel_end_ <= sel_start_ || maximum() <= minimum()) return;
  // The selection as a bar along the groove.
  QPainter painter(this);
  // This painter may start now because the one used for the slider has ended; Qt allows one active
  // painter per widget.
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                               QStyle::SC_SliderGroove, this);
  const int span = maximum() - minimum();
  if (orientation() == Qt::Horizontal) {
    const int left = groove.left() + groove.width() * (sel_start_ - minimum()) / span;
    // Scales values to groove pixels: with a groove 500 wide, range 0 to 514 and sel_end_ 128, the
    // bar ends 124 pixels from the groove's left.
    const int right = groove.left() + groove.width() * (sel_end_ - minimum()) / span;
    // QRect::bottom() is the last row inside the groove, so + 2 leaves one free row before the
    // bar.
    painter.fillRect(QRect(left, groove.bottom() + 2, right - left, 3),
                     palette().color(QPalette::Highlight));
  } else {
    const int top = groove.top() + groove.height() * (sel_start_ - minimum()) / span;
    const int bottom = groove.top() + groove.height() * (sel_end_ - minimum()) / span;
    painter.fillRect(QRect(groove.right() + 2, top, 3, bottom - top),
                     palette().color(QPalette::Highlight));
  }
}
