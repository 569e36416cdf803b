/*
 * Fits a converted subtitle rectangle into a picture, then alpha-blends it in two passes,
 * full-size luma first and half-size chroma second. The blend overwrites the picture's samples in
 * place and keeps no state between calls. The image owning the planes is deleted through a void
 * pointer, and its destructor frees the memory.
 */
#include "bitmapout/subtitle_image.h"

#include <algorithm>

#include "binding/av_util_slots.h"

TSubtitleImage::~TSubtitleImage() {
  // av_image_alloc puts the planes in one block starting at data[0], so this single free releases
  // them all.
  if (slot::av_freep) slot::av_freep(&Rect.data[0]);
}

void ReleaseSubtitleImage(void* image) { delete static_cast<TSubtitleImage*>(image); }

void BlendSubtitleRect(uint8_t* const planes[], const int lineSizes[], const AVSubtitleRect& rect,
                       int pictureWidth, int pictureHeight) {
  // Size is clamped before position, so x + w cannot pass the picture's edge: a rectangle 400 wide
  // at x 1700 in a 1920 picture moves to x 1520.
  const int w = std::clamp(rect.w, 0, pictureWidth);
  const int h = std::clamp(rect.h, 0, pictureHeight);
  const int x = std::clamp(rect.x, 0, pictureWidth - w);
  const int y = std::clamp(rect.y, 0, pictureHeight - h);
  const uint8_t* const subY = rect.data[0];
  const uint8_t* const subU = rect.data[1];
  const uint8_t* const subV = rect.data[2];
  const uint8_t* const subA = rect.data[3];

  for (int j = 0; j < h; ++j) {
    uint8_t* lum = planes[0] + static_cast<ptrdiff_t>(y + j) * lineSizes[0] + x;
    const uint8_t* sy = subY + static_cast<ptrdiff_t>(j) * rect.linesize[0];
    const uint8_t* sa = subA + static_cast<ptrdiff_t>(j) * rect.linesize[3];
    for (int i = 0; i < w; ++i) {
      const int a = sa[i];
      lum[i] = static_cast<uint8_t>(((255 - a) * lum[i] + a * sy[i]) / 255);
    }
  }

  for (int j = 0; j < h / 2; ++j) {
    uint8_t* u = planes[1] + static_cast<ptrdiff_t>(y / 2 + j) * lineSizes[1] + x / 2;
    uint8_t* v = planes[2] + static_cast<ptrdiff_t>(y / 2 + j) * lineSizes[2] + x / 2;
    const uint8_t* su = subU + static_cast<ptrdiff_t>(j) * rect.linesize[1];
    const uint8_t* sv = subV + static_cast<ptrdiff_t>(j) * rect.linesize[2];
    const uint8_t* a0 = subA + static_cast<ptrdiff_t>(2 * j) * rect.linesize[3];
    const uint8_t* a1 = a0 + rect.linesize[3];
    for (int k = 0; k < w / 2; ++k) {
      // Alphas 255, 255, 0, 0 give 510 / 4 = 127, about half cover.
      const int a = (a0[2 * k] + a0[2 * k + 1] + a1[2 * k] + a1[2 * k + 1]) / 4;
      u[k] = static_cast<uint8_t>((u[k] * (255 - a) + a * su[k]) / 255);
      v[k] = static_cast<uint8_t>((v[k] * (255 - a) + a * sv[k]) / 255);
    }
  }
}
