#pragma once
// TFormatConverter is public (mediasuite/media_info.h, where its threads and
// ownership are described); this adds the media library's pixel formats
// and picture record for the suite's own callers.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "binding/av_picture.h"
#include "mediasuite/media_info.h"
