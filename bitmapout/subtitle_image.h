#pragma once
// Bitmap subtitles for the bitmap back end: each rectangle of a decoded
// subtitle is scaled once, on the subtitle decoder thread, into a
// YUVA 4:2:0 image of the picture's scale (TSubtitleImage, held by the
// subtitle slot), and blended into a 4:2:0 picture when it is due.
//
// Threads: BlendSubtitleRect only touches its arguments. A TSubtitleImage
// is made by the subtitle decoder thread and then only read; it goes with
// its subtitle slot.

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

// One converted rectangle: position and size in picture pixels, planes in
// AV_PIX_FMT_YUVA420P. Owns the image memory (av_image_alloc).
struct TSubtitleImage {
  TSubtitleImage() = default;
  ~TSubtitleImage();
  TSubtitleImage(const TSubtitleImage&) = delete;
  TSubtitleImage& operator=(const TSubtitleImage&) = delete;

  AVSubtitleRect Rect{};
};

// The slot hook that releases a TSubtitleImage held in a TBackEndRef.
void ReleaseSubtitleImage(void* image);

// Blends `rect` (AV_PIX_FMT_YUVA420P planes: Y, U, V, A) into a planar 4:2:0
// picture of pictureWidth x pictureHeight (planes[0..2], lineSizes[0..2]):
// the rectangle is clamped into the picture; each luma sample becomes
// ((255 - a) * Y + a * subtitle Y) / 255, each chroma sample the same with
// the mean alpha of its 2 x 2 block (integer divisions).
void BlendSubtitleRect(uint8_t* const planes[], const int lineSizes[], const AVSubtitleRect& rect,
                       int pictureWidth, int pictureHeight);
