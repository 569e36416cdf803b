#pragma once
// TPictureBuffer: the bitmap back end's copy of one queued picture, in the
// player's output pixel format, with the RGB bitmap handed to OnDisplayVideo.
// One buffer belongs to one slot of the picture queue (the slot's
// BackEndPicture) and is replaced only when the picture size changes.
//
// Threads: the buffer's lock serialises the video decoder
// thread (filling, hooks, conversion on decode), the play thread (subtitle
// blending, OnDisplayFrame, conversion at display) and GetCurrentFrame (the
// application's thread). Everything but the fixed size and format is
// guarded by it. The lock is a standard mutex rather than an SDL one: the
// main thread's wait for it must try it between serving main-thread calls.
//
// Ownership: the buffer owns its lock, its pixel memory (av_malloc) and its
// converter (which owns the bitmap).

#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "binding/legacy_api.h"
#include "engine/subtitles/blend_undo.h"
#include "ffhelpers/format_converter.h"
#include "platform/lock.h"

struct TPictureBuffer {
  TPictureBuffer() = default;
  ~TPictureBuffer();
  TPictureBuffer(const TPictureBuffer&) = delete;
  TPictureBuffer& operator=(const TPictureBuffer&) = delete;

  int Width = 0;
  int Height = 0;
  AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
  TLock Lock;
  AVPicture Picture{};         // planes inside Memory
  uint8_t* Memory = nullptr;   // owned (av_malloc)
  int MemorySize = 0;
  bool Converted = false;      // Converter's bitmap holds this picture in RGB
  TBlendUndo TextUndo;         // the samples under the blended text subtitles
  uint64_t TextShown = 0;      // TTextSubtitles::ShownAt of the blended text
  TFormatConverter Converter;  // owns the bitmap handed to OnDisplayVideo
};

// A buffer of width x height in `format` whose converter makes bitmaps of
// `bitsPerPixel`, its bitmap sized and black. Nil when the pixel memory
// cannot be had (or the size is not a valid picture size).
std::unique_ptr<TPictureBuffer> CreatePictureBuffer(int width, int height, AVPixelFormat format,
                                                    int bitsPerPixel);

// The slot hook that releases a buffer held in a TBackEndRef.
void ReleasePictureBuffer(void* buffer);

// Main thread: takes the buffer's lock, serving queued main-thread calls
// while another thread holds it (that thread may be waiting for the main
// thread inside a conversion). Other threads simply wait.
std::unique_lock<TLock> LockPictureBufferServing(TPictureBuffer& buffer);
