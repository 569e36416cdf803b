/*
 * Wraps a player bitmap in a QImage by choosing the Qt format that matches its pixel layout, with
 * a palette shared by all 8-bit bitmaps.
 */
#include "apps/common/bitmap_image.h"

#include <QList>

namespace {

// The 256 colours of the 8-bit format: blue in bits 7-6, green 5-3, red 2-0.
const QList<QRgb>& ColourTable332() {
  // Built once, on first use.
  static const QList<QRgb> table = [] {
    QList<QRgb> colours;
    colours.reserve(256);
    for (int i = 0; i < 256; ++i) {
      // Stretches each field to 0..255, truncating: index 0x53 holds blue 1, green 2 and red 3,
      // giving 85, 72 and 109.
      const int red = (i & 0x07) * 255 / 7;
      const int green = ((i >> 3) & 0x07) * 255 / 7;
      const int blue = ((i >> 6) & 0x03) * 255 / 3;
      colours.push_back(qRgb(red, green, blue));
    }
    return colours;
  }();
  return table;
}

}  // namespace

QImage BitmapImageView(const TBitmap& bitmap) {
  const uchar* bits = bitmap.Bits();
  if (!bits || bitmap.Width() <= 0 || bitmap.Height() <= 0) return QImage();
  QImage::Format format = QImage::Format_RGB32;
  switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf32bit:
      format = bitmap.AlphaDefined() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
      break;
    case TPixelFormat::pf24bit: format = QImage::Format_BGR888; break;
    case TPixelFormat::pf16bit: format = QImage::Format_RGB16; break;
    case TPixelFormat::pf15bit: format = QImage::Format_RGB555; break;
    case TPixelFormat::pf8bit: format = QImage::Format_Indexed8; break;
  }
  // The stride is passed because QImage would otherwise work out the row length from the width.
  QImage view(bits, bitmap.Width(), bitmap.Height(), bitmap.Stride(), format);
  if (format == QImage::Format_Indexed8) view.setColorTable(ColourTable332());
  return view;
}
