#pragma once
// FormatTimestamp, FormatStreamTime and FrameIntervalOf are public
// (mediasuite/media_info.h); this adds the media library's rational type
// the suite's callers pass to them.

extern "C" {
#include <libavutil/rational.h>
}

#include "mediasuite/media_info.h"
