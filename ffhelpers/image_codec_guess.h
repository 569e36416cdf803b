#pragma once
// Guessing an image codec from a file name's extension.
//
// The extension table is constant. GuessImageCodec needs avformat, avutil
// and the C runtime bound (the optional guesser of avformat is used when it
// is there). Any thread.

#include <span>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct TImageExtension {
  const char* Extension;
  AVCodecID Id;
};

// The 55 image file extensions in lookup order. An extension that occurs
// twice ("pic") takes its first row.
std::span<const TImageExtension> ImageExtensionTable();

// The image codec whose extension (compared without regard to case) ends
// name, or AV_CODEC_ID_NONE (0) when name is no image file name.
AVCodecID GuessImageCodec(const char* name);
