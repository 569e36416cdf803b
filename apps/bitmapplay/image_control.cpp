/*
 * Keeps an off-screen picture for one control and copies it to the screen when Qt asks. Clear and
 * DrawPicture change that picture and request a repaint, which paintEvent carries out later, so a
 * caller's image need not outlive the call. Mouse events go out through callbacks that may be left
 * unset.
 */
#include "apps/bitmapplay/image_control.h"

#include <QMouseEvent>
#include <QPainter>

#include "apps/bitmapplay/zeriroru_layout.h"

TImageControl::TImageControl(QWidget* parent, QColor background)
    : QWidget(parent), background_(background) {
  // Qt no longer erases the widget before paintEvent, so paintEvent has to cover its whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageControl::Clear(QColor colour) {
  if (picture_.size() != size()) picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(colour);
  update();
}

TRect TImageControl::DrawPicture(const QImage& image, float aspect) {
  if (width() <= 0 || height() <= 0) return TRect{};
  if (picture_.size() != size()) {
    picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(background_);
  }
  const TRect r = FitPicture(width(), height(), aspect);
  {
    QPainter painter(&picture_);
    painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
  }
  update();
  return r;
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull())
    painter.fillRect(rect(), palette().window());
  else
    painter.drawImage(0, 0, picture_);
  // Whatever the picture does not cover yet.
  if (picture_.width() < width())
    painter.fillRect(picture_.width(), 0, width() - picture_.width(), height(),
                     palette().window());
  if (picture_.height() < height())
    painter.fillRect(0, picture_.height(), width(), height() - picture_.height(),
                     palette().window());
}

void TImageControl::resizeEvent(QResizeEvent*) {
  // Two separate relaxed stores: a reader on another thread may briefly pair the new width with
  // the old height.
  width_.store(width(), std::memory_order_relaxed);
  height_.store(height(), std::memory_order_relaxed);
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(event->button(), p.x(), p.y());
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held Qt keeps sending moves to this widget, so x and y can be negative or
  // past its edges.
  const QPoint p = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(event->buttons(), p.x(), p.y());
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseUp) OnMouseUp(event->button(), p.x(), p.y());
}

void TImageControl::mouseDoubleClickEvent(QMouseEvent*) {
  // The base handler is not called, so the second press of a double click does not reach
  // OnMouseDown, though its release still reaches OnMouseUp.
  if (OnDoubleClick) OnDoubleClick();
}
