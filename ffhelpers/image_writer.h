#pragma once
// Still images out of bitmaps: a TBitmap written as a PNG or JPEG file by
// the codec library's own PNG and MJPEG encoders, through the binder's
// slots (nothing more is linked or loaded than a player already has).
//
// Threads: any thread; each call uses its own encoder and scaler, and reads
// the bitmap under its canvas lock.

#include <string>

#include "platform/bitmap.h"
#include "platform/export.h"

/// The file formats SaveBitmapImage writes.
enum class TImageFileFormat {
  ifPNG,   ///< lossless, 8-bit RGB
  ifJPEG,  ///< baseline JPEG, full-range 4:2:0
};

/// Writes a 24- or 32-bit TBitmap (B, G, R[, A] bytes, rows top down) to
/// `fileName` as PNG or JPEG; alpha is dropped. `jpegQuality` (1 worst to
/// 100 best, 90 by default) applies to JPEG only. Needs avutil, avcodec
/// and swscale loaded (any player's LoadAVLib, or FFLoader().LoadLibs).
/// False, with the reason in `error` when given, for an empty bitmap or
/// another pixel format, missing libraries or encoders, or a file that
/// cannot be written. Any thread.
SUITE_API bool SaveBitmapImage(TBitmap& bitmap, const std::string& fileName,
                               TImageFileFormat format, int jpegQuality = 90,
                               std::string* error = nullptr);
