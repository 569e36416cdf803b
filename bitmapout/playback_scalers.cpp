// TBitmapPlaybackScalers: freeing the bitmap back end's scalers.

#include "bitmapout/playback_scalers.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "binding/sw_scale_slots.h"

void TBitmapPlaybackScalers::Release() {
  for (SwsContext** scaler : {&PictureScaler, &SubtitleScaler}) {
    if (*scaler) slot::sws_freeContext(*scaler);
    *scaler = nullptr;
  }
}
