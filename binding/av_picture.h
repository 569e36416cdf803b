#pragma once
// The old picture record (removed from FFmpeg's headers), which the frame
// hook hands to the application: eight plane pointers, eight 32-bit line
// sizes.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

// A picture's planes as the frame hooks hand them over.
struct AVPicture {
  // First byte of each plane (unused planes nullptr).
  uint8_t* data[AV_NUM_DATA_POINTERS];
  // Bytes from one row of a plane to the next.
  int linesize[AV_NUM_DATA_POINTERS];
};
