/*
 * Paints a blue disc on a transparent square and a white triangle over it, with the triangle's
 * corners as fractions of the size so that it scales.
 */
#include "apps/panelplay/app_icon.h"

#include <QPainter>
#include <QPainterPath>

QImage AppIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
  painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
  QPainterPath play;
  // At size 32 the corners are (12.16, 8.96), (23.68, 16) and (12.16, 23.04).
  play.moveTo(size * 0.38, size * 0.28);
  play.lineTo(size * 0.74, size * 0.5);
  play.lineTo(size * 0.38, size * 0.72);
  play.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(play);
  return image;
}
