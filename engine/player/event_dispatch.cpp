#include "engine/player/event_dispatch.h"

#include <cmath>

#include "engine/open/input_opener.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/player/handler_error.h"
#include "platform/main_thread.h"

void TEventDispatch::TriggerEvent(const std::function<void()>& call,
                                  const std::function<bool()>& abandon) {
  if (player_.TriggerEventInMainThread())
    CallInMainThread(call, abandon);
  else
    call();
}

void TEventDispatch::PostPlayState(TPlayState state) {
  EngineOf(player_).StorePlayState(state);
  if (player_.OnState.Assigned())
    PostNotification({nkState, static_cast<int64_t>(state)});
  else if (state == psStop)
    PostNotification({nkFinished, 0});
}

void TEventDispatch::FireFrameHook(uint8_t* const planes[3], const int lineSizes[3],
                                   AVPixelFormat pixFmt, int width, int height, double pts) {
  if (!player_.FrameHook() || !player_.OnFrameHook.Assigned()) return;
  AVPicture picture{};
  for (int i = 0; i < 3; ++i) {
    picture.data[i] = planes[i];
    picture.linesize[i] = lineSizes[i];
  }
  // Decoders may queue pictures before the open has made the state current.
  TVideoState* is = EngineOf(player_).CurrentVideoState();
  if (!is) is = EngineOf(player_).Opener().OpeningVideoState();
  const int64_t start = is ? is->Read.MediaStartTime.load(std::memory_order_relaxed) : 0;
  const int64_t stamp = std::llround(pts * 1000000.0) - start;
  try {
    player_.OnFrameHook(&player_, &picture, pixFmt, width, height, stamp);
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnFrameHook: ");
  }
}

void TEventDispatch::FireOpenFailed() {
  // The open is over before the application hears of it, so the handler
  // may open again at once (Opening() is false there).
  EngineOf(player_).SetOpening(false);
  player_.OnOpenFailed(&player_);
}

void TEventDispatch::FireBeforeFindStreamInfo(AVFormatContext* formatContext) {
  if (player_.OnBeforeFindStreamInfo.Assigned())
    player_.OnBeforeFindStreamInfo(&player_, formatContext);
}
