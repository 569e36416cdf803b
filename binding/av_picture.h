#pragma once
// The old picture record (removed from FFmpeg's headers), which the frame
// hook hands to the application, is published with the player: eight plane
// pointers, eight 32-bit line sizes, as many as a frame has.

extern "C" {
#include <libavutil/frame.h>
}

#include "mediasuite/player.h"

static_assert(sizeof(AVPicture::data) / sizeof(AVPicture::data[0]) == AV_NUM_DATA_POINTERS,
              "AVPicture has a plane pointer for each of a frame's planes");
