#pragma once
// The pictures the players hand over: TBitmap, an RGB picture in memory
// that application code can draw on and that the programs paint (they wrap
// its memory in a QImage), with its canvas, and the rectangle and colour
// types that go with it; AVPicture, a decoded picture's planes as the frame
// hooks hand them over.
//
// Layout: rows top-down, row 0 first in memory; each row is Stride() bytes,
// a multiple of 4. Pixel formats: 8 bits (BGR 3:3:2, blue in the top bits),
// 15 bits (BGR 5:5:5 little-endian, top bit clear), 16 bits (BGR 5:6:5
// little-endian), 24 bits (B, G, R bytes), 32 bits (B, G, R, A bytes).
// Memory is owned by the bitmap and zero-filled on every reallocation.
//
// Threads: the bitmap takes no lock of its own. Whoever touches the pixels
// or changes the size while another thread may read them holds the canvas
// lock (Canvas().Lock() / Unlock(), re-entrant).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mediasuite/base.h"

// Pixel formats of a TBitmap: 8 (BGR 3:3:2), 15 (BGR 5:5:5), 16 (BGR 5:6:5),
// 24 (B, G, R bytes) or 32 bits (B, G, R, A bytes).
enum class TPixelFormat { pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// Bits per pixel of a format: 8, 15, 16, 24 or 32.
SUITE_API int PixelFormatBits(TPixelFormat format);
// Bytes per pixel in memory: 1, 2, 2, 3 or 4.
SUITE_API int PixelFormatBytes(TPixelFormat format);

// A colour with red in the low byte, then green, then blue: 0x00BBGGRR.
using TColor = uint32_t;
// The TColor of red, green and blue.
constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
         static_cast<TColor>(blue) << 16;
}
// Red, green, blue.
struct TRGBColor {
  uint8_t R = 0;  // red, 0 to 255
  uint8_t G = 0;  // green, 0 to 255
  uint8_t B = 0;  // blue, 0 to 255
};

// Left and Top are inside the rectangle, Right and Bottom just outside.
struct TRect {
  int Left = 0;    // first column inside
  int Top = 0;     // first row inside
  int Right = 0;   // first column after
  int Bottom = 0;  // first row after
};

class TBitmap;

// The bitmap's drawing surface and its lock.
class SUITE_CAPABILITY("mutex") SUITE_API TCanvas {
 public:
  // The canvas of `bitmap` (the bitmap makes its own).
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The canvas lock (re-entrant): hold it while touching the pixels or the
  // size when another thread may read them. (The canvas is the capability;
  // lock_ only implements it.)
  void Lock() SUITE_ACQUIRE() SUITE_NO_THREAD_SAFETY_ANALYSIS { lock_.lock(); }
  // @copydoc Lock()
  void Unlock() SUITE_RELEASE() SUITE_NO_THREAD_SAFETY_ANALYSIS { lock_.unlock(); }
  // Takes the lock when it is free; whether it did.
  bool TryLock() SUITE_TRY_ACQUIRE(true) SUITE_NO_THREAD_SAFETY_ANALYSIS { return lock_.try_lock(); }
  // Lock, Unlock and TryLock under the standard names (std::lock_guard).
  void lock() SUITE_ACQUIRE() { Lock(); }
  // @copydoc lock()
  void unlock() SUITE_RELEASE() { Unlock(); }
  // @copydoc lock()
  bool try_lock() SUITE_TRY_ACQUIRE(true) { return TryLock(); }

  // Fills rect, clipped to the bitmap, with color in the bitmap's pixel
  // format; a 32-bit fill writes alpha 255. An empty rectangle draws nothing.
  // Takes no lock.
  void FillRect(const TRect& rect, TColor color);

 private:
  TBitmap& bitmap_;
  TCriticalSection lock_;
};

// An RGB picture in memory (see the top of this file for the layout):
// the pictures and the audio visualisation the players hand over, and
// what the application may draw on. Not copyable.
class SUITE_API TBitmap {
 public:
  // An empty 32-bit bitmap.
  TBitmap() = default;
  // A zero-filled bitmap of that size and format.
  TBitmap(int width, int height, TPixelFormat format);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Size in pixels and pixel format.
  int Width() const { return width_; }
  // @copydoc Width()
  int Height() const { return height_; }
  // @copydoc Width()
  TPixelFormat PixelFormat() const { return format_; }
  // Bytes from one row to the next.
  int Stride() const { return stride_; }
  // Bytes of pixel memory: Stride() x Height().
  std::size_t SizeInBytes() const { return pixels_.size(); }

  // Reallocate (and clear) when the size or format really changes; negative
  // sizes count as 0.
  void SetSize(int width, int height);
  // SetSize with one side changed.
  void SetWidth(int width) { SetSize(width, height_); }
  // @copydoc SetWidth()
  void SetHeight(int height) { SetSize(width_, height); }
  // Reallocate (and clear) in another format when it really changes.
  void SetPixelFormat(TPixelFormat format);
  // Becomes a copy of source: size, pixel format, alpha flag and pixels (the
  // memory is reused when the size stays). Takes no lock.
  void CopyFrom(const TBitmap& source);

  // For 32 bits: whether the fourth byte is a real alpha channel (the
  // programs then paint with alpha instead of ignoring the byte).
  bool AlphaDefined() const { return alpha_defined_; }
  void SetAlphaDefined(bool value) { alpha_defined_ = value; }

  // First byte of row y (0 = top row); y must be in 0 .. Height() - 1.
  uint8_t* ScanLine(int y);
  // @copydoc ScanLine(int)
  const uint8_t* ScanLine(int y) const;
  // First byte of the top row; nullptr while the bitmap is empty.
  uint8_t* Bits() { return pixels_.empty() ? nullptr : pixels_.data(); }
  // @copydoc Bits()
  const uint8_t* Bits() const { return pixels_.empty() ? nullptr : pixels_.data(); }

  // The drawing surface and the bitmap's lock.
  TCanvas& Canvas() { return canvas_; }

 private:
  void Reallocate();

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf32bit;
  bool alpha_defined_ = false;
  int stride_ = 0;
  std::vector<uint8_t> pixels_;
  TCanvas canvas_{*this};
};

// Planes a picture record holds (the media library's AV_NUM_DATA_POINTERS).
inline constexpr int kPicturePlanes = 8;

// A picture's planes as the frame hooks hand them over: the old picture
// record of the media library (removed from its headers), eight plane
// pointers and eight 32-bit line sizes.
struct AVPicture {
  // First byte of each plane (unused planes nullptr).
  uint8_t* data[kPicturePlanes];
  // Bytes from one row of a plane to the next.
  int linesize[kPicturePlanes];
};
