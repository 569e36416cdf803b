/*
 * Keeps pixel memory in step with a bitmap's size and format, and fills rectangles in it. Size and
 * format changes both end in Reallocate, which derives the stride and swaps in a zeroed buffer;
 * ScanLine then uses that stride to turn a row number into an address. FillRect clips first,
 * encodes the colour once and repeats those bytes along each row. Nothing here takes the canvas
 * lock, so callers sharing a bitmap between threads must hold it.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cassert>
#include <cstring>

int PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit: return 15;
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
  }
  return 32;
}

int PixelFormatBytes(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf8bit: return 1;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 2;
    case TPixelFormat::pf24bit: return 3;
    case TPixelFormat::pf32bit: return 4;
  }
  return 4;
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
  // format_ is already set by the initialiser, so this one allocation uses the right pixel size.
  SetSize(width, height);
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Reallocate();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  format_ = format;
  Reallocate();
}

void TBitmap::CopyFrom(const TBitmap& source) {
  if (&source == this) return;
  // Format and size go first so that stride_ is recomputed for the source's layout; copying the
  // vector alone would leave it stale.
  SetPixelFormat(source.format_);
  SetSize(source.width_, source.height_);
  alpha_defined_ = source.alpha_defined_;
  pixels_ = source.pixels_;
}

void TBitmap::Reallocate() {
  // Rows are padded to whole 32-bit words.
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * PixelFormatBytes(format_);
  // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes, and (9 + 3) with the low two
  // bits cleared gives 12.
  stride_ = static_cast<int>((row_bytes + 3) & ~std::size_t{3});
  std::vector<uint8_t> pixels(static_cast<std::size_t>(stride_) * height_);
  pixels_.swap(pixels);
}

uint8_t* TBitmap::ScanLine(int y) {
  assert(y >= 0 && y < height_);
  return pixels_.data() + static_cast<std::size_t>(y) * stride_;
}

const uint8_t* TBitmap::ScanLine(int y) const {
  assert(y >= 0 && y < height_);
  return pixels_.data() + static_cast<std::size_t>(y) * stride_;
}

namespace {

// The colour as the bytes of one pixel of format; returns the byte count.
int EncodePixel(TPixelFormat format, TColor color, uint8_t out[4]) {
  const unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  switch (format) {
    case TPixelFormat::pf8bit:
      // Keeps only the top bits of each channel: pure red becomes 0x07 and pure blue 0xC0.
      out[0] = static_cast<uint8_t>((b >> 6) << 6 | (g >> 5) << 3 | (r >> 5));
      return 1;
    case TPixelFormat::pf15bit: {
      // Pure red gives 31 << 10 = 0x7C00, stored low byte first as 00 7C.
      const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      return 2;
    }
    case TPixelFormat::pf16bit: {
      // Green keeps six bits here, so pure green gives 63 << 5 = 0x07E0.
      const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      return 2;
    }
    case TPixelFormat::pf24bit:
      out[0] = static_cast<uint8_t>(b);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(r);
      return 3;
    case TPixelFormat::pf32bit:
      out[0] = static_cast<uint8_t>(b);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(r);
      out[3] = 0xFF;
      return 4;
  }
  return 0;
}

}  // namespace

void TCanvas::FillRect(const TRect& rect, TColor color) {
  const int left = std::max(rect.Left, 0);
  const int top = std::max(rect.Top, 0);
  const int right = std::min(rect.Right, bitmap_.Width());
  const int bottom = std::min(rect.Bottom, bitmap_.Height());
  // Also catches a rectangle wholly outside the bitmap, because clipping makes its edges meet or
  // cross.
  if (left >= right || top >= bottom) return;
  uint8_t pixel[4];
  const int bytes = EncodePixel(bitmap_.PixelFormat(), color, pixel);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = bitmap_.ScanLine(y) + static_cast<std::size_t>(left) * bytes;
    if (bytes == 1) {
      std::memset(p, pixel[0], static_cast<std::size_t>(right - left));
      continue;
    }
    for (int x = left; x < right; ++x, p += bytes) std::memcpy(p, pixel, bytes);
  }
}
