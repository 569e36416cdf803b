#include "ffhelpers/format_converter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sw_scale_slots.h"
#include "platform/lock.h"
#include "platform/main_thread.h"

namespace {

struct TFormatRow {
  TPixelFormat Format;
  int BitsPixel;
  AVPixelFormat AVPixFmt;
};

// The library formats match the bitmap's memory layout (platform/bitmap.h): 8 bits
// are B2 G3 R3 from the top bit, 15 and 16 bits keep red in the top bits.
constexpr TFormatRow kFormatRows[] = {
    {TPixelFormat::pf8bit, 8, AV_PIX_FMT_BGR8},
    {TPixelFormat::pf15bit, 16, AV_PIX_FMT_RGB555LE},
    {TPixelFormat::pf16bit, 16, AV_PIX_FMT_RGB565LE},
    {TPixelFormat::pf24bit, 24, AV_PIX_FMT_BGR24},
    {TPixelFormat::pf32bit, 32, AV_PIX_FMT_BGRA},
};

const TFormatRow& RowOf(TPixelFormat format) {
  for (const TFormatRow& row : kFormatRows)
    if (row.Format == format) return row;
  return kFormatRows[4];
}

}  // namespace

TFormatConverter::TFormatConverter() { Reset(); }

TFormatConverter::~TFormatConverter() {
  if (slot::av_free) slot::av_free(buffer_);
  if (slot::sws_freeContext) {
    slot::sws_freeContext(to_rgb_context_);
    slot::sws_freeContext(from_rgb_context_);
  }
}

void TFormatConverter::Reset() {
  bitmap_info_ = TBitmapInfo{};
  picture_ = AVPicture{};
  picture_ptr_ = nullptr;
  const TFormatRow& row = RowOf(pixel_format_);
  bits_pixel_ = row.BitsPixel;
  av_pix_fmt_ = row.AVPixFmt;
  TLockGuard lock(bitmap_.Canvas());
  bitmap_.SetPixelFormat(pixel_format_);
  if (bits_pixel_ == 32) bitmap_.SetAlphaDefined(true);
}

void TFormatConverter::SelectFormat(TPixelFormat format) {
  pixel_format_ = format;
  Reset();
}

void TFormatConverter::SetBitsPixel(int value) {
  if (value == bits_pixel_) return;
  switch (value) {
    case 8: SelectFormat(TPixelFormat::pf8bit); break;
    case 15: SelectFormat(TPixelFormat::pf15bit); break;
    case 16: SelectFormat(TPixelFormat::pf16bit); break;
    case 24: SelectFormat(TPixelFormat::pf24bit); break;
    case 32: SelectFormat(TPixelFormat::pf32bit); break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Invalid BitsPixel %d", value);
      throw std::invalid_argument(text);
    }
  }
}

bool TFormatConverter::ToRGB(const uint8_t* const planes[], const int lineSizes[],
                             int srcFormat, int width, int height, bool copyToBitmap) {
  const auto rgbFormat = static_cast<AVPixelFormat>(av_pix_fmt_);
  {
    TLockGuard lock(bitmap_.Canvas());
    bitmap_.SetSize(width, height);
  }
  // The scaler's fast conversions write whole groups of pixels and leave the
  // last width % 8 pixels of a row unconverted unless the row has room for the
  // whole group, so rows are laid out for a width rounded up to 16 pixels.
  // A negative size means the library refuses the picture size; the scaler
  // below refuses it as well, so the buffer is left alone.
  const int padded_width = width > 0 && width <= INT_MAX - 15 ? (width + 15) & ~15 : width;
  const int size = slot::avpicture_get_size(rgbFormat, padded_width, height);
  if (size > 0 && (!buffer_ || size > buffer_size_)) {
    slot::av_free(buffer_);
    buffer_ = static_cast<uint8_t*>(slot::av_malloc(static_cast<size_t>(size)));
    buffer_size_ = buffer_ ? size : 0;
    if (!buffer_) {
      picture_ptr_ = nullptr;
      last_error_ = "Cannot allocate the RGB picture";
      return false;
    }
  }
  slot::avpicture_fill(&picture_, buffer_, rgbFormat, padded_width, height);

  to_rgb_context_ = slot::sws_getCachedContext(to_rgb_context_, width, height,
                                               static_cast<AVPixelFormat>(srcFormat), width,
                                               height, rgbFormat, sws_flags_, nullptr, nullptr,
                                               nullptr);
  if (!to_rgb_context_ || size <= 0) {
    picture_ptr_ = nullptr;
    last_error_ = "Cannot initialize the toRGB conversion context";
    return false;
  }
  slot::sws_scale(to_rgb_context_, planes, lineSizes, 0, height, picture_.data, picture_.linesize);

  picture_ptr_ = &picture_;
  bitmap_info_.Type = 0;
  bitmap_info_.Width = width;
  bitmap_info_.Height = height;
  bitmap_info_.WidthBytes = picture_.linesize[0];
  bitmap_info_.Planes = 1;
  bitmap_info_.BitsPixel = static_cast<int16_t>(bits_pixel_);
  bitmap_info_.Bits = picture_.data[0];

  if (copyToBitmap) PictureToBitmap();
  return true;
}

void TFormatConverter::RequireConverted(const char* operation) const {
  if (!picture_ptr_)
    throw std::logic_error(std::string(operation) + " called before a successful ToRGB");
}

uint8_t* TFormatConverter::FetchScanLine0() {
  CallInMainThread([this] { scan_line0_ = bitmap_.Bits(); });
  return scan_line0_;
}

// The pixel bytes of one row that both the picture and the bitmap hold.
size_t TFormatConverter::CommonRowBytes() const {
  const int pixels = std::min(bitmap_.Width(), bitmap_info_.Width);
  return static_cast<size_t>(pixels) * PixelFormatBytes(bitmap_.PixelFormat());
}

// Both copies walk the rows top-down: the picture's first row is the bitmap's
// top row. Each side steps by its own stride (the bitmap pads its rows to
// whole 32-bit words, the picture to whole groups of 16 pixels), and only the
// rows and pixels both sides have are copied.
void TFormatConverter::PictureToBitmap() {
  RequireConverted("PictureToBitmap");
  FetchScanLine0();
  TLockGuard lock(bitmap_.Canvas());
  uint8_t* bitmap_row = bitmap_.Bits();
  if (!bitmap_row) return;
  const uint8_t* picture_row = picture_.data[0];
  const int picture_stride = picture_.linesize[0];
  const int bitmap_stride = bitmap_.Stride();
  const int rows = std::min(bitmap_.Height(), bitmap_info_.Height);
  const size_t bytes = CommonRowBytes();
  for (int y = 0; y < rows; ++y) {
    std::memcpy(bitmap_row, picture_row, bytes);
    bitmap_row += bitmap_stride;
    picture_row += picture_stride;
  }
}

void TFormatConverter::BitmapToPicture() {
  RequireConverted("BitmapToPicture");
  FetchScanLine0();
  TLockGuard lock(bitmap_.Canvas());
  const uint8_t* bitmap_row = bitmap_.Bits();
  if (!bitmap_row) return;
  uint8_t* picture_row = picture_.data[0];
  const int picture_stride = picture_.linesize[0];
  const int bitmap_stride = bitmap_.Stride();
  const int rows = std::min(bitmap_.Height(), bitmap_info_.Height);
  const size_t bytes = CommonRowBytes();
  for (int y = 0; y < rows; ++y) {
    std::memcpy(picture_row, bitmap_row, bytes);
    bitmap_row += bitmap_stride;
    picture_row += picture_stride;
  }
}

bool TFormatConverter::FromRGB(uint8_t* const planes[], const int lineSizes[],
                               int dstFormat, int width, int height) {
  RequireConverted("FromRGB");
  // The picture holds bitmap_info_ rows and columns; more would be read past it.
  if (width > bitmap_info_.Width || height > bitmap_info_.Height)
    throw std::invalid_argument("FromRGB size exceeds the converted picture");
  from_rgb_context_ = slot::sws_getCachedContext(
      from_rgb_context_, width, height, static_cast<AVPixelFormat>(av_pix_fmt_), width, height,
      static_cast<AVPixelFormat>(dstFormat), sws_flags_, nullptr, nullptr, nullptr);
  if (!from_rgb_context_) {
    last_error_ = "Cannot initialize the fromRGB conversion context";
    return false;
  }
  slot::sws_scale(from_rgb_context_, picture_.data, picture_.linesize, 0, height, planes,
                  lineSizes);
  return true;
}
