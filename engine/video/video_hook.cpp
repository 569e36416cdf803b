#include "engine/video/video_hook.h"

#include <cmath>

#include "engine/player/handler_error.h"
#include "engine/open/video_state.h"

bool RaiseVideoHook(TFFBasePlayer* player, const TVideoState* is,
                    const std::function<TVideoHookEvent>& hook, TBitmap& bitmap, double seconds) {
  if (!hook) return false;
  const int64_t startTime = is ? is->Read.MediaStartTime.load(std::memory_order_relaxed) : 0;
  bool update = true;
  bitmap.Canvas().Lock();
  try {
    hook(player, &bitmap, std::llround(seconds * 1000000.0) - startTime, update);
  } catch (...) {
    bitmap.Canvas().Unlock();
    LogCurrentException(player, llError, "Error occurs OnVideoHook: ");
    return false;
  }
  bitmap.Canvas().Unlock();
  return update;
}
