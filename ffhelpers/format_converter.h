#pragma once
// Moving pictures between the media libraries' pixel formats and an RGB
// bitmap that application code can draw on.
//
// ToRGB converts a decoded picture into the converter's own packed RGB
// picture (and, on request, copies it into Bitmap()). After application code
// has drawn on the bitmap, BitmapToPicture and FromRGB carry the result back
// into a picture of any pixel format.
//
// Threads: a converter belongs to one user (usually a decoder or display
// thread) and is called from that thread only. The bitmap is shared with the
// main thread, which paints it: the converter resizes it, and copies rows in
// and out of it, while holding its canvas lock. The copy operations fetch the
// bitmap's first row on the main thread (CallInMainThread) before they take
// that lock, so a caller must not hold anything the main thread may be
// waiting for (see MainThreadCallsEnabled).
//
// Ownership: the converter owns the bitmap, the picture buffer (av_malloc)
// and both scaler contexts; the buffer and contexts are freed on destruction
// while their libraries are still bound and dropped without a call otherwise.
//
// Needs avutil, avcodec and swscale bound for ToRGB and FromRGB.

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "binding/av_picture.h"
#include "platform/bitmap.h"
#include "platform/export.h"

struct SwsContext;

// A bitmap description of the converter's RGB picture (all zero until the
// first successful ToRGB).
struct TBitmapInfo {
  // Always 0 (a plain bitmap).
  int32_t Type = 0;
  // Size of the RGB picture in pixels.
  int32_t Width = 0;
  // @copydoc Width
  int32_t Height = 0;
  int32_t WidthBytes = 0;  // the picture's first line size (rows hold whole
                           // groups of 16 pixels)
  int16_t Planes = 0;      // 1
  // Bits per pixel of the bitmap's format.
  int16_t BitsPixel = 0;
  void* Bits = nullptr;    // the picture's first plane
};

// Converts pictures of any library pixel format into an RGB picture and
// the bitmap that goes with it (the media-information component's
// converter). Used by one thread at a time.
class SUITE_API TFormatConverter {
 public:
  // A 32-bit bitmap (B, G, R, A bytes; alpha defined), bicubic scaler flags.
  TFormatConverter();
  ~TFormatConverter();
  TFormatConverter(const TFormatConverter&) = delete;
  TFormatConverter& operator=(const TFormatConverter&) = delete;

  // Converts (never resizes) the picture planes/lineSizes of srcFormat and
  // size width x height into the RGB picture, and with copyToBitmap also into
  // the bitmap, which takes that size. On false, LastError() says why and
  // PicturePtr() is nullptr.
  bool ToRGB(const uint8_t* const planes[], const int lineSizes[], AVPixelFormat srcFormat,
             int width, int height, bool copyToBitmap);
  // Copies the RGB picture into the bitmap, its first row into the top row.
  // Throws std::logic_error before a successful ToRGB.
  void PictureToBitmap();
  // Copies the bitmap back into the RGB picture. Throws std::logic_error
  // before a successful ToRGB.
  void BitmapToPicture();
  // Converts the RGB picture into planes/lineSizes of dstFormat, normally of
  // the size last given to ToRGB. Throws std::logic_error before a successful
  // ToRGB and std::invalid_argument for a larger size than that.
  bool FromRGB(uint8_t* const planes[], const int lineSizes[], AVPixelFormat dstFormat,
               int width, int height);

  // Bits per pixel of the bitmap: 8, 16 (also for 15-bit), 24 or 32.
  int BitsPixel() const { return bits_pixel_; }
  // Selects the bitmap depth: 8, 15, 16, 24 or 32. The current value (and 16
  // while 15-bit is selected) changes nothing; another depth clears the
  // converted picture (PicturePtr() becomes nullptr). Other values throw
  // std::invalid_argument("Invalid BitsPixel <value>").
  void SetBitsPixel(int value);

  // The library pixel format matching the bitmap: BGR8, RGB555LE, RGB565LE,
  // BGR24 or BGRA.
  AVPixelFormat AVPixFmt() const { return av_pix_fmt_; }
  // The bitmap ToRGB fills with copyToBitmap, and its pixel format.
  TBitmap& Bitmap() { return bitmap_; }
  // @copydoc Bitmap()
  TPixelFormat PixelFormat() const { return pixel_format_; }
  // The RGB picture once ToRGB has succeeded, else nullptr.
  AVPicture* PicturePtr() const { return picture_ptr_; }
  // The description of the RGB picture.
  const TBitmapInfo& BitmapInfo() const { return bitmap_info_; }
  // Why the last conversion failed ("" when it did not).
  const std::string& LastError() const { return last_error_; }
  // The scaler's flags for the conversions (the library's SWS_* bits;
  // bicubic at creation).
  int32_t SwsFlags() const { return sws_flags_; }
  void SetSwsFlags(int32_t value) { sws_flags_ = value; }
  // Size in bytes of the picture buffer; it only grows.
  int BufferSize() const { return buffer_size_; }
  // The RGB picture's memory (nullptr before the first conversion).
  const uint8_t* Buffer() const { return buffer_; }

 private:
  void Reset();
  void SelectFormat(TPixelFormat format);
  uint8_t* FetchScanLine0();
  size_t CommonRowBytes() const;
  void RequireConverted(const char* operation) const;

  int bits_pixel_ = 32;
  AVPixelFormat av_pix_fmt_ = AV_PIX_FMT_BGRA;
  TBitmap bitmap_;
  uint8_t* scan_line0_ = nullptr;
  TPixelFormat pixel_format_ = TPixelFormat::pf32bit;
  TBitmapInfo bitmap_info_;
  uint8_t* buffer_ = nullptr;
  int buffer_size_ = 0;
  AVPicture picture_{};
  AVPicture* picture_ptr_ = nullptr;
  int32_t sws_flags_ = 4;  // SWS_BICUBIC
  SwsContext* to_rgb_context_ = nullptr;
  SwsContext* from_rgb_context_ = nullptr;
  std::string last_error_;
};
