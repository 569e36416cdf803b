#pragma once
// Brightness and contrast of an 8-bit plane (a picture's luma), used by the
// programs' frame-hook demonstrations. Pure functions: any thread.
//
// For each of `height` rows of `width` bytes:
//   k    = ((contrast + 100) * 65536) / 100
//   bias = ((brightness + 100) * 511) / 200 - 128 - (k >> 9)
//   out  = ((in * k) >> 16) + bias, clamped to 0..255
// Divisions truncate toward zero. Contrast 0 and brightness 0 give in - 1;
// contrast 0 and brightness 20 give in + 50.

#include <cstdint>

void AdjustBrightnessContrast(uint8_t* destination, int destinationStride, const uint8_t* source,
                              int sourceStride, int width, int height, int brightness,
                              int contrast);

void AdjustBrightnessContrastInPlace(uint8_t* plane, int stride, int width, int height,
                                     int brightness, int contrast);
