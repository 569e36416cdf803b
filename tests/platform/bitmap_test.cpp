/*
 * Checks TBitmap's memory layout by filling rectangles through its canvas and reading the raw
 * bytes back through ScanLine. The tests cover row padding and pixel bytes per format, clipping of
 * fills, and what a change of size or format does to the storage.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One 5 x 3 bitmap per depth, filled at (1,1)-(4,2) with red 255, green 128,
// blue 16.
TEST(Bitmap, StrideAndFillPerDepth) {
  struct Case {
    TPixelFormat format;
    int stride;
    std::vector<uint8_t> pixel;
  };
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, so the stride is 16.
  // The 16-bit formats store the low byte first: in pf15bit, 31 << 10 | 16 << 5 | 2 = 0x7E02,
  // hence 02 7E.
  const Case cases[] = {
      {TPixelFormat::pf8bit, 8, {0x27}},
      {TPixelFormat::pf15bit, 12, {0x02, 0x7E}},
      {TPixelFormat::pf16bit, 12, {0x02, 0xFC}},
      {TPixelFormat::pf24bit, 16, {0x10, 0x80, 0xFF}},
      {TPixelFormat::pf32bit, 20, {0x10, 0x80, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PixelFormatBits(c.format));
    TBitmap bitmap(5, 3, c.format);
    ASSERT_EQ(bitmap.Stride(), c.stride);
    ASSERT_EQ(bitmap.SizeInBytes(), static_cast<size_t>(c.stride * 3));
    EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(0), 2 * c.stride);
    bitmap.Canvas().FillRect({1, 1, 4, 2}, RGBColor(255, 128, 16));

    const size_t bytes = c.pixel.size();
    for (int y = 0; y < 3; ++y) {
      const uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < 5; ++x) {
        // The rectangle's right and bottom edges are exclusive, so only three pixels of row 1 are
        // filled.
        const bool inside = y == 1 && x >= 1 && x < 4;
        const std::vector<uint8_t> got(row + x * bytes, row + (x + 1) * bytes);
        EXPECT_EQ(got, inside ? c.pixel : std::vector<uint8_t>(bytes, 0)) << "x=" << x << " y=" << y;
      }
      for (int i = static_cast<int>(5 * bytes); i < c.stride; ++i)
        EXPECT_EQ(row[i], 0) << "padding touched in row " << y;
    }
  }
}

TEST(Bitmap, FillIsClippedToTheBitmap) {
  TBitmap bitmap(4, 4, TPixelFormat::pf32bit);
  bitmap.Canvas().FillRect({-5, 2, 10, 9}, RGBColor(0, 0, 255));  // bottom half
  // Left equals right, so nothing may be drawn; a stray column would show at x = 3 in row 1, where
  // 0 is expected.
  bitmap.Canvas().FillRect({3, 1, 3, 4}, RGBColor(255, 255, 255));  // empty
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bitmap.ScanLine(y)[x * 4], y >= 2 ? 0xFF : 0) << "x=" << x << " y=" << y;
  }
}

TEST(Bitmap, SizeAndFormatChangesReallocate) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.Bits(), nullptr);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  bitmap.SetSize(3, 2);
  bitmap.Canvas().FillRect({0, 0, 3, 2}, RGBColor(1, 2, 3));
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Stride(), 12);  // 9 bytes padded to 12
  EXPECT_EQ(bitmap.SizeInBytes(), 24u);
  // The old pixels are not converted: the earlier fill would have left blue 3 here.
  EXPECT_EQ(bitmap.ScanLine(1)[0], 0);  // new memory is cleared
  bitmap.SetSize(7, 1);
  // 7 * 3 = 21 bytes, padded to 24.
  EXPECT_EQ(bitmap.Stride(), 24);
  EXPECT_EQ(bitmap.Height(), 1);
  // A negative width counts as 0 and leaves no pixel storage.
  bitmap.SetSize(-1, 5);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.SizeInBytes(), 0u);
}

}  // namespace
