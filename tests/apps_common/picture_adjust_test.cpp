/*
 * Checks the brightness and contrast adjustment of byte planes against hand-worked values: single
 * pixels in place, then a rectangle inside a wider plane, then the form that writes to a second
 * buffer. Expected values are exact, so a change in rounding or bias shows up here.
 */
#include "apps/common/picture_adjust.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TAdjustCase {
  int in;
  int brightness;
  int contrast;
  int out;
};

TEST(PictureAdjust, MapsEachByteByTheBrightnessContrastRule) {
  const TAdjustCase cases[] = {
      {100, 0, 0, 99},     // neutral settings lose one level (bias -1)
      {100, 20, 0, 150},   // +20 brightness adds 50 levels
      {230, 20, 0, 255},   // clipped at white
      {0, -100, 0, 0},     // clipped at black
      {200, 0, 100, 255},  // contrast doubles, then clips
      {100, 0, 100, 71},   // k = 131072: 200 + bias (-129)
      {50, 0, -50, 88},    // k = 32768: 25 + bias (63)
  };
  for (const auto& c : cases) {
    uint8_t pixel = static_cast<uint8_t>(c.in);
    AdjustBrightnessContrastInPlace(&pixel, 1, 1, 1, c.brightness, c.contrast);
    EXPECT_EQ(pixel, c.out) << "in " << c.in << " brightness " << c.brightness << " contrast "
                            << c.contrast;
  }
}

// Rows are 8 bytes apart but only 3 bytes of each are adjusted, so a loop that runs over the whole
// stride leaves a 150 where 100 must stay.
TEST(PictureAdjust, TouchesOnlyTheGivenRectangleOfAStridedPlane) {
  const int stride = 8;
  std::vector<uint8_t> plane(stride * 4, 100);
  // Rows 1..2, columns 2..4.
  AdjustBrightnessContrastInPlace(plane.data() + stride * 1 + 2, stride, 3, 2, 20, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < stride; ++x) {
      const bool inside = y >= 1 && y <= 2 && x >= 2 && x <= 4;
      EXPECT_EQ(plane[y * stride + x], inside ? 150 : 100) << x << "," << y;
    }
  }
}

TEST(PictureAdjust, CopyFormReadsTheSourceAndLeavesItAlone) {
  const uint8_t source[4] = {10, 20, 30, 40};
  uint8_t destination[4] = {};
  // Both strides equal the width of 2, so destination[3] is the last pixel of the second row: 40 +
  // 50 = 90.
  AdjustBrightnessContrast(destination, 2, source, 2, 2, 2, 20, 0);
  EXPECT_EQ(destination[0], 60);
  EXPECT_EQ(destination[3], 90);
  EXPECT_EQ(source[0], 10);
}

}  // namespace
