#pragma once
// AVPicture, the picture record the frame hooks hand to the application, is
// public (mediasuite/bitmap.h); its plane count is the media library's.

extern "C" {
#include <libavutil/frame.h>
}

#include "mediasuite/bitmap.h"

static_assert(kPicturePlanes == AV_NUM_DATA_POINTERS,
              "AVPicture holds as many planes as the media library's frames");
