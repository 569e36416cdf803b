/*
 * Lends a player a native X11 window to draw in: show and resize events pass on the handle and
 * size, paint events ask for a redraw, and destruction announces that the window is going. On
 * platforms other than xcb the player is not called and Handle returns 0. The player is a plain
 * pointer that is not owned here, so it must stay valid until it is replaced or the widget is
 * gone.
 */
#include "apps/common/video_widget.h"

#include <cmath>

#include <QGuiApplication>
#include <QResizeEvent>

#include "sdlout/custom_player.h"

TVideoWidget::TVideoWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMinimumSize(16, 16);
}

TVideoWidget::~TVideoWidget() {
  // QWidget's destructor destroys the X11 window: the player must have let
  // go of it before.
  if (player_ && NativeWindowsAvailable()) player_->WindowClosing(static_cast<uintptr_t>(winId()));
}

void TVideoWidget::SetPlayer(TCustomPlayer* player) {
  player_ = player;
  // A hidden widget skips the report, because showEvent sends it later.
  if (player_ && isVisible()) ReportSize();
}

bool TVideoWidget::NativeWindowsAvailable() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

uintptr_t TVideoWidget::Handle() {
  if (!NativeWindowsAvailable()) return 0;
  return static_cast<uintptr_t>(winId());
}

int TVideoWidget::DeviceWidth() const {
  // Qt sizes are logical: 333 wide at ratio 1.5 is 499.5, so 500 device pixels.
  return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}

int TVideoWidget::DeviceHeight() const {
  return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

void TVideoWidget::ReportSize() {
  if (!player_ || !NativeWindowsAvailable()) return;
  player_->WindowResized(Handle(), DeviceWidth(), DeviceHeight());
}

void TVideoWidget::paintEvent(QPaintEvent*) {
  if (player_ && NativeWindowsAvailable()) player_->WindowExposed(Handle());
}

void TVideoWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ReportSize();
}

void TVideoWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ReportSize();
}
