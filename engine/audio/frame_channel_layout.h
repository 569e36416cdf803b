#pragma once
// Channel counts and 64-bit channel masks as the engine's audio parameters
// use them (TAudioParams), read from the libraries' channel layouts. Pure
// functions; any thread.

#include <bit>
#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

// The layout's mask when it has one that names exactly its channels; 0
// otherwise (unknown order, or a mask that disagrees with the count).
inline int64_t ValidChannelMask(const AVChannelLayout& layout) {
  if (layout.order != AV_CHANNEL_ORDER_NATIVE) return 0;
  const uint64_t mask = layout.u.mask;
  if (mask == 0 || std::popcount(mask) != layout.nb_channels) return 0;
  return static_cast<int64_t>(mask);
}

inline int FrameChannelCount(const AVFrame* frame) { return frame->ch_layout.nb_channels; }
inline int64_t FrameChannelMask(const AVFrame* frame) { return ValidChannelMask(frame->ch_layout); }
