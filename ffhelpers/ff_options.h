#pragma once
// TFFOptions is public (mediasuite/media_info.h); this adds the media
// library's dictionary functions for the suite's own callers.

extern "C" {
#include <libavutil/dict.h>
}

#include "mediasuite/media_info.h"
