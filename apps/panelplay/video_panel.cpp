#include "apps/panelplay/video_panel.h"

#include <QPainter>
#include <qdrawutil.h>

TVideoPanel::TVideoPanel(const QString& caption, QWidget* parent)
    : TVideoWidget(parent), caption_(caption) {
  SetVideoShown(false);
}

void TVideoPanel::SetVideoShown(bool shown) {
  if (shown == video_shown_) return;
  video_shown_ = shown;
  // Painted on screen by nobody while the player owns the pixels; through
  // Qt's backing store while the panel shows its caption.
  setAttribute(Qt::WA_PaintOnScreen, shown);
  if (!shown) repaint();
}

void TVideoPanel::paintEvent(QPaintEvent* event) {
  if (video_shown_) {
    TVideoWidget::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  qDrawShadePanel(&painter, rect(), palette(), false, 1);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, caption_);
}
