// bitmap.h alone: the bitmap, its canvas and the pixel-format functions.

#include "mediasuite/bitmap.h"

#include <gtest/gtest.h>

TEST(BitmapApi, FormatsSizesAndCanvas) {
  const struct {
    TPixelFormat format;
    int bits;
    int bytes;
  } formats[] = {{TPixelFormat::pf8bit, 8, 1},   {TPixelFormat::pf15bit, 15, 2},
                 {TPixelFormat::pf16bit, 16, 2}, {TPixelFormat::pf24bit, 24, 3},
                 {TPixelFormat::pf32bit, 32, 4}};
  for (const auto& f : formats) {
    EXPECT_EQ(PixelFormatBits(f.format), f.bits);
    EXPECT_EQ(PixelFormatBytes(f.format), f.bytes);
  }

  TBitmap bitmap(5, 3, TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Stride() % 4, 0);
  // Rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15, so the stride must be at
  // least 16. The total size counts that padding for all 3 rows.
  EXPECT_EQ(bitmap.SizeInBytes(), static_cast<size_t>(bitmap.Stride() * 3));
  TCanvas& canvas = bitmap.Canvas();
  canvas.Lock();
  canvas.FillRect(TRect{1, 1, 3, 2}, RGBColor(10, 20, 30));
  canvas.Unlock();
  const uint8_t* row = bitmap.ScanLine(1);
  // Pixel 1 of a 24-bit row starts at byte 1 * 3 = 3.
  EXPECT_EQ(row[3], 30);  // B, G, R
  EXPECT_EQ(row[4], 20);
  EXPECT_EQ(row[5], 10);
  // Row 0 lies above the rectangle, whose top is 1, so it keeps its initial zero.
  EXPECT_EQ(bitmap.ScanLine(0)[3], 0);

  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(2, 2);
  // Two 32-bit pixels fill exactly 8 bytes, so no padding is added.
  EXPECT_EQ(bitmap.Stride(), 8);
  EXPECT_NE(bitmap.Bits(), nullptr);
}
