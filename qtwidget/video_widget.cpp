#include "qtwidget/video_widget.h"

#include <cmath>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>

#include "mediasuite/sdl_player.h"

TVideoWidget::TVideoWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMinimumSize(16, 16);
}

TVideoWidget::~TVideoWidget() { ReportClosing(); }

void TVideoWidget::ReportClosing() {
  // No winId() here: while a parent is being destroyed it would try to
  // create windows again.
  if (player_ && NativeWindowsAvailable() && internalWinId())
    player_->WindowClosing(static_cast<uintptr_t>(internalWinId()));
}

bool TVideoWidget::event(QEvent* event) {
  // The X11 window is about to be destroyed (with this widget, or with the
  // top-level window it sits in, which destroys its native children first):
  // the player must let go of it before.
  if (event->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
    ReportClosing();
  return QWidget::event(event);
}

void TVideoWidget::SetPlayer(TCustomPlayer* player) {
  player_ = player;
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
