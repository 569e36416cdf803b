#pragma once
// The old picture record (removed from FFmpeg's headers), which the frame
// hook hands to the application: eight plane pointers, eight 32-bit line
// sizes.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

struct AVPicture {
  uint8_t* data[AV_NUM_DATA_POINTERS];
  int linesize[AV_NUM_DATA_POINTERS];
};
