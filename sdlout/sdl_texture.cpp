/*
 * Brings decoded frames into SDL streaming textures and fills rectangles for the display code.
 * UploadTexture looks up the frame's format, has ReallocTexture keep or replace the texture, then
 * takes one of three paths: planar YUV, a direct copy of packed pixels, or a conversion by
 * swscale. On each path a bottom-up frame ends up upside down in the texture, because the display
 * step flips it. The texture and the scaler context belong to the caller and are passed by
 * reference, so both can be reused from frame to frame.
 */
#include "sdlout/sdl_texture.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "binding/sdl2_slots.h"
#include "binding/sw_scale_slots.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {

// FFmpeg names the 8-bit-per-channel formats by byte order in memory, SDL names its 32-bit ones by
// bit order in a word. On a little-endian machine the bytes B, G, R, A therefore read as ARGB8888,
// which is why the paired names look reversed.
constexpr TTextureFormatEntry kTextureFormats[] = {
    {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV},
    {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332},
    {AV_PIX_FMT_RGB444, SDL_PIXELFORMAT_RGB444},
    {AV_PIX_FMT_RGB555, SDL_PIXELFORMAT_RGB555},
    {AV_PIX_FMT_BGR555, SDL_PIXELFORMAT_BGR555},
    {AV_PIX_FMT_RGB565, SDL_PIXELFORMAT_RGB565},
    {AV_PIX_FMT_BGR565, SDL_PIXELFORMAT_BGR565},
    {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24},
    {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24},
    {AV_PIX_FMT_BGR0, SDL_PIXELFORMAT_RGB888},
    {AV_PIX_FMT_RGB0, SDL_PIXELFORMAT_BGR888},
    {AV_PIX_FMT_0BGR, SDL_PIXELFORMAT_RGBX8888},
    {AV_PIX_FMT_0RGB, SDL_PIXELFORMAT_BGRX8888},
    {AV_PIX_FMT_BGRA, SDL_PIXELFORMAT_ARGB8888},
    {AV_PIX_FMT_ABGR, SDL_PIXELFORMAT_RGBA8888},
    {AV_PIX_FMT_RGBA, SDL_PIXELFORMAT_ABGR8888},
    {AV_PIX_FMT_ARGB, SDL_PIXELFORMAT_BGRA8888},
    {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2},
    {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY},
    {AV_PIX_FMT_NONE, SDL_PIXELFORMAT_UNKNOWN},
};

// Formats with a padding byte instead of alpha, such as RGB888, are not listed and so are drawn
// opaque.
bool BlendsAlpha(uint32_t textureFormat) {
  return textureFormat == SDL_PIXELFORMAT_ARGB8888 || textureFormat == SDL_PIXELFORMAT_RGBA8888 ||
         textureFormat == SDL_PIXELFORMAT_ABGR8888 || textureFormat == SDL_PIXELFORMAT_BGRA8888;
}

// Plane `plane` of `frame` in memory order: its lowest row and a positive
// pitch. With a negative line size the frame's rows run backwards in memory,
// so the texture receives the picture upside down and the display step flips
// it back (the slot's vertical flip).
const uint8_t* PlaneInMemoryOrder(const AVFrame* frame, int plane, int rows, int& pitch) {
  const int lineSize = frame->linesize[plane];
  if (lineSize >= 0) {
    pitch = lineSize;
    return frame->data[plane];
  }
  pitch = -lineSize;
  // With a line size of -640 and 480 rows, data points at the picture's top row and the result
  // lies 640 * 479 = 306560 bytes before it. The cast keeps the product from overflowing int.
  return frame->data[plane] + static_cast<ptrdiff_t>(lineSize) * (rows - 1);
}

int UploadConverted(SDL_Texture* texture, const AVFrame* frame, SwsContext*& swsContext,
                    int swsFlags) {
  // The cached call returns the same context while sizes, formats and flags stay the same and
  // otherwise replaces it, so the caller's pointer must take the result. Source and target sizes
  // are equal: only the pixel format changes.
  swsContext = slot::sws_getCachedContext(
      swsContext, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
      frame->width, frame->height, AV_PIX_FMT_BGRA, swsFlags, nullptr, nullptr, nullptr);
  if (!swsContext) {
    GetLogger()->Log(nullptr, llFatal, "Cannot initialize the conversion context");
    return -1;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (slot::SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return -1;
  // The scaler reads the source in picture order whatever the sign of its line
  // sizes. A frame stored bottom-up is written into the texture bottom-up as
  // well, like the formats copied as they are, since the display step flips
  // every frame whose first line size is negative.
  uint8_t* dst[4] = {static_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
  int dstLineSizes[4] = {pitch, 0, 0, 0};
  // With a pitch of 2560 and 480 rows, writing starts at byte 2560 * 479 and steps backwards, so
  // the picture's first row lands in the texture's last.
  if (frame->linesize[0] < 0) {
    dst[0] += static_cast<ptrdiff_t>(pitch) * (frame->height - 1);
    dstLineSizes[0] = -pitch;
  }
  slot::sws_scale(swsContext, frame->data, frame->linesize, 0, frame->height, dst, dstLineSizes);
  slot::SDL_UnlockTexture(texture);
  return 0;
}

int UploadYUV420(SDL_Texture* texture, const AVFrame* frame, const TFFBaseComponent* sender) {
  const int* lineSize = frame->linesize;
  // One flip applies to the whole picture, so the three planes must run the same way. A line size
  // of zero fits neither case and is refused too.
  const bool allPositive = lineSize[0] > 0 && lineSize[1] > 0 && lineSize[2] > 0;
  const bool allNegative = lineSize[0] < 0 && lineSize[1] < 0 && lineSize[2] < 0;
  if (!allPositive && !allNegative) {
    GetLogger()->Log(sender, llError, "Mixed negative and positive linesizes are not supported.");
    return -1;
  }
  // Rounded up for odd heights: 5 luma rows have 3 chroma rows. Rounding down would start a
  // bottom-up chroma plane one row off.
  const int chromaRows = (frame->height + 1) / 2;
  int pitchY = 0, pitchU = 0, pitchV = 0;
  const uint8_t* y = PlaneInMemoryOrder(frame, 0, frame->height, pitchY);
  const uint8_t* u = PlaneInMemoryOrder(frame, 1, chromaRows, pitchU);
  const uint8_t* v = PlaneInMemoryOrder(frame, 2, chromaRows, pitchV);
  return slot::SDL_UpdateYUVTexture(texture, nullptr, y, pitchY, u, pitchU, v, pitchV);
}

}  // namespace

std::span<const TTextureFormatEntry> TextureFormatTable() { return kTextureFormats; }

// A format without an entry yields UNKNOWN and no blending, which UploadTexture takes as the sign
// to convert.
void TextureFormatOf(int format, uint32_t& textureFormat, SDL_BlendMode& blendMode) {
  textureFormat = SDL_PIXELFORMAT_UNKNOWN;
  for (const TTextureFormatEntry& entry : kTextureFormats) {
    if (entry.Format == format) {
      textureFormat = entry.TextureFormat;
      break;
    }
  }
  blendMode = BlendsAlpha(textureFormat) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

int ReallocTexture(SDL_Renderer* renderer, SDL_Texture*& texture, uint32_t format, int width,
                   int height, SDL_BlendMode blendMode, bool clear,
                   const TFFBaseComponent* sender) {
  uint32_t currentFormat = 0;
  int currentWidth = 0, currentHeight = 0;
  if (texture &&
      slot::SDL_QueryTexture(texture, &currentFormat, nullptr, &currentWidth, &currentHeight) ==
          0 &&
      currentWidth == width && currentHeight == height && currentFormat == format) {
    // The pixels stay as they are even when clear is set; the spectrogram relies on this to keep
    // its earlier columns.
    return 0;
  }
  if (texture) {
    slot::SDL_DestroyTexture(texture);
    // Reset before the creation below, so that no early exit leaves the caller with a destroyed
    // texture.
    texture = nullptr;
  }
  // Streaming access is what permits SDL_LockTexture, used here, by the converter and by the
  // spectrogram.
  texture = slot::SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return -1;
  if (slot::SDL_SetTextureBlendMode(texture, blendMode) < 0) return -1;
  if (clear) {
    void* pixels = nullptr;
    int pitch = 0;
    if (slot::SDL_LockTexture(texture, nullptr, &pixels, &pitch) < 0) return -1;
    // Covers a single packed plane, including any padding at the row ends.
    std::memset(pixels, 0, static_cast<size_t>(pitch) * height);
    slot::SDL_UnlockTexture(texture);
  }
  GetLogger()->LogFmt(sender, llVerbose, "Created %dx%d texture with %s.", width, height,
                      slot::SDL_GetPixelFormatName(format));
  return 0;
}

int UploadTexture(SDL_Renderer* renderer, SDL_Texture*& texture, const AVFrame* frame,
                  SwsContext*& swsContext, int swsFlags, const TFFBaseComponent* sender) {
  uint32_t mapped = SDL_PIXELFORMAT_UNKNOWN;
  SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;
  TextureFormatOf(frame->format, mapped, blendMode);
  // Converted frames go into ARGB8888, whose little-endian bytes match the scaler's BGRA output.
  const uint32_t textureFormat =
      mapped == SDL_PIXELFORMAT_UNKNOWN ? uint32_t{SDL_PIXELFORMAT_ARGB8888} : mapped;
  if (ReallocTexture(renderer, texture, textureFormat, frame->width, frame->height, blendMode,
                     false, sender) < 0) {
    return -1;
  }
  // The test is on mapped, not textureFormat: a BGRA frame also gets an ARGB8888 texture but is
  // copied without conversion.
  if (mapped == SDL_PIXELFORMAT_UNKNOWN) return UploadConverted(texture, frame, swsContext, swsFlags);
  if (mapped == SDL_PIXELFORMAT_IYUV) return UploadYUV420(texture, frame, sender) < 0 ? -1 : 0;
  int pitch = 0;
  const uint8_t* pixels = PlaneInMemoryOrder(frame, 0, frame->height, pitch);
  // The remaining formats are packed into plane 0, so one pointer and one pitch describe the
  // picture.
  return slot::SDL_UpdateTexture(texture, nullptr, pixels, pitch) < 0 ? -1 : 0;
}

void FillRectangle(SDL_Renderer* renderer, TCriticalSection* renderLock, int x, int y, int width,
                   int height) {
  // Empty or negative sizes draw nothing and do not take the lock.
  if (width <= 0 || height <= 0) return;
  const SDL_Rect rect{x, y, width, height};
  if (renderLock) {
    TLockGuard guard(*renderLock);
    slot::SDL_RenderFillRect(renderer, &rect);
  } else {
    slot::SDL_RenderFillRect(renderer, &rect);
  }
}
