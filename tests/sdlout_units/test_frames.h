#pragma once
// Frames with known content for the texture and presentation tests: solid
// colours through the scaler, exact bands of three colours, and bottom-up
// views of a frame's memory. Needs the media libraries loaded.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "binding/av_util_slots.h"
#include "binding/sw_scale_slots.h"
#include "tests/sdlout_units/software_canvas.h"

struct FrameDeleter {
  void operator()(AVFrame* frame) const { slot::av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

inline FramePtr AllocFrame(AVPixelFormat format, int width, int height) {
  FramePtr frame(slot::av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  EXPECT_EQ(slot::av_frame_get_buffer(frame.get(), 0), 0);
  return frame;
}

// A frame of `format` whose row y has the colour colourOfRow(y), converted
// by the scaler from RGB24 (RGB24 itself as it is).
inline FramePtr RowColouredFrame(AVPixelFormat format, int width, int height,
                                 const std::function<TRGB(int)>& colourOfRow) {
  FramePtr source = AllocFrame(AV_PIX_FMT_RGB24, width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = source->data[0] + y * source->linesize[0];
    const TRGB color = colourOfRow(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(color.R);
      row[3 * x + 1] = static_cast<uint8_t>(color.G);
      row[3 * x + 2] = static_cast<uint8_t>(color.B);
    }
  }
  if (format == AV_PIX_FMT_RGB24) return source;
  FramePtr frame = AllocFrame(format, width, height);
  SwsContext* sws = slot::sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format,
                                         SWS_POINT, nullptr, nullptr, nullptr);
  EXPECT_NE(sws, nullptr);
  slot::sws_scale(sws, source->data, source->linesize, 0, height, frame->data, frame->linesize);
  slot::sws_freeContext(sws);
  return frame;
}

// A frame of `format` filled with one colour.
inline FramePtr SolidFrame(AVPixelFormat format, TRGB color, int width = 32, int height = 16) {
  return RowColouredFrame(format, width, height, [color](int) { return color; });
}

// A frame whose rows are bands of three colours: rows 0 and 1, the middle
// rows, and the last row (alone in the last chroma row at odd heights).
// Written directly, without the scaler, so every row is exact.
struct TBand {
  uint8_t R, G, B;  // for RGB24
  uint8_t Y, U, V;  // for YUV420P and NV12
};
inline constexpr TBand kBands[3] = {{40, 200, 40, 145, 54, 34},
                             {230, 30, 30, 81, 90, 240},
                             {30, 30, 230, 41, 240, 110}};

inline const TBand& BandOfRow(int row, int height) {
  if (row < 2) return kBands[0];
  if (row == height - 1) return kBands[2];
  return kBands[1];
}

inline FramePtr BandedFrame(AVPixelFormat format, int width, int height) {
  FramePtr frame = AllocFrame(format, width, height);
  for (int y = 0; y < height; ++y) {
    const TBand& band = BandOfRow(y, height);
    uint8_t* row0 = frame->data[0] + y * frame->linesize[0];
    if (format == AV_PIX_FMT_RGB24) {
      for (int x = 0; x < width; ++x) {
        row0[3 * x] = band.R;
        row0[3 * x + 1] = band.G;
        row0[3 * x + 2] = band.B;
      }
      continue;
    }
    std::fill(row0, row0 + width, band.Y);
    if (y % 2) continue;
    const int chromaWidth = (width + 1) / 2;
    uint8_t* row1 = frame->data[1] + (y / 2) * frame->linesize[1];
    if (format == AV_PIX_FMT_NV12) {
      for (int x = 0; x < chromaWidth; ++x) {
        row1[2 * x] = band.U;
        row1[2 * x + 1] = band.V;
      }
    } else {
      uint8_t* row2 = frame->data[2] + (y / 2) * frame->linesize[2];
      std::fill(row1, row1 + chromaWidth, band.U);
      std::fill(row2, row2 + chromaWidth, band.V);
    }
  }
  return frame;
}

// The same memory seen bottom-up: each plane starts at its last row and
// steps backwards, so the view's picture is the frame's, upside down.
inline AVFrame BottomUpView(const AVFrame& frame, int planes, bool lumaOnly = false) {
  AVFrame view = frame;
  for (int p = 0; p < planes; ++p) {
    if (lumaOnly && p > 0) break;
    const int rows = p == 0 ? frame.height : (frame.height + 1) / 2;
    view.data[p] = frame.data[p] + static_cast<ptrdiff_t>(frame.linesize[p]) * (rows - 1);
    view.linesize[p] = -frame.linesize[p];
  }
  return view;
}
