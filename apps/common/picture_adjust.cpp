/*
 * Adjusts a plane through a 256-entry table, so the arithmetic runs once per byte value and not
 * per pixel.
 */
#include "apps/common/picture_adjust.h"

#include <algorithm>

void AdjustBrightnessContrast(uint8_t* destination, int destinationStride, const uint8_t* source,
                              int sourceStride, int width, int height, int brightness,
                              int contrast) {
  if (!destination || !source || width <= 0 || height <= 0) return;
  const int64_t k = (static_cast<int64_t>(contrast) + 100) * 65536 / 100;
  // For brightness 20 and contrast 0: 306 - 128 - 128 = 50, so 100 becomes 150 and 230 is clamped
  // to 255.
  const int64_t bias = (static_cast<int64_t>(brightness) + 100) * 511 / 200 - 128 - (k >> 9);
  uint8_t table[256];
  for (int in = 0; in < 256; ++in) {
    table[in] = static_cast<uint8_t>(std::clamp<int64_t>(((in * k) >> 16) + bias, 0, 255));
  }
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = source + static_cast<int64_t>(row) * sourceStride;
    uint8_t* to = destination + static_cast<int64_t>(row) * destinationStride;
    for (int x = 0; x < width; ++x) to[x] = table[from[x]];
  }
}

void AdjustBrightnessContrastInPlace(uint8_t* plane, int stride, int width, int height,
                                     int brightness, int contrast) {
  // Source and destination may coincide because each output byte depends on the same input byte
  // alone.
  AdjustBrightnessContrast(plane, stride, plane, stride, width, height, brightness, contrast);
}
