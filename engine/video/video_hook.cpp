#include "engine/video/video_hook.h"

#include <cmath>

#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "engine/player/handler_error.h"
#include "engine/open/video_state.h"

bool RaiseVideoHook(TFFBasePlayer* player, const std::function<TVideoHookEvent>& hook,
                    TBitmap& bitmap, double seconds) {
  if (!hook) return false;
  // Decoders may queue pictures before the open has made the state current.
  TPlayerInternals internals = Internals(player);
  TVideoState* is = internals.CurrentVideoState() ? internals.CurrentVideoState()
                                                  : internals.OpeningVideoState();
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
