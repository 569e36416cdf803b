#include "engine/threads/play_thread.h"

#include <cmath>
#include <cstring>

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/threads/event_queue.h"
#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "engine/player/handler_error.h"
#include "engine/open/video_state.h"

namespace {

// Holds the player's play lock (waiting without limit) for one scope.
class TPlayLockHolder {
 public:
  explicit TPlayLockHolder(TFFBasePlayer& player) : player_(player) {
    locked_ = Internals(player_).LockPlayer(kInfinite);
  }
  ~TPlayLockHolder() {
    if (locked_) Internals(player_).UnlockPlayer();
  }
  TPlayLockHolder(const TPlayLockHolder&) = delete;
  TPlayLockHolder& operator=(const TPlayLockHolder&) = delete;
  bool Locked() const { return locked_; }

 private:
  TFFBasePlayer& player_;
  bool locked_;
};

bool NeedsRefresh(const TVideoState& is) {
  return !is.Control.Paused.load(std::memory_order_relaxed) ||
         is.Control.ForceRefresh.load(std::memory_order_relaxed) ||
         is.Control.OpenPausedFrames.load(std::memory_order_relaxed) ||
         is.Seek.WhilePaused.load(std::memory_order_relaxed) != TPausedSeek::kNone;
}

}  // namespace

TPlayThread::TPlayThread(TFFBasePlayer& player) : player_(player) {
  EngineOf(player_).PlayThreadDone().ResetEvent();
  Start();
}

TPlayThread::~TPlayThread() {
  Terminate();
  WaitFor();
}

void TPlayThread::Execute() {
  try {
    EngineOf(player_).PostPlayState(psPlay);
    RepeatPauseOfAnEarlyFirstPicture();
    try {
      RunEventLoop();
    } catch (...) {
      LogCurrentException(&player_, llFatal, "PlayThread Exception: ");
      try {
        EngineOf(player_).CloseMedia();
      } catch (...) {
        LogCurrentException(&player_, llFatal, "PlayThread Exception: ");
      }
    }
    EngineOf(player_).PostPlayState(psStop);
  } catch (...) {
    EngineOf(player_).PlayThreadDone().SetEvent();
    throw;
  }
  EngineOf(player_).PlayThreadDone().SetEvent();
}

void TPlayThread::RepeatPauseOfAnEarlyFirstPicture() {
  // The decoder counts the pictures of a paused open from 1 and posts
  // psPause at the first; a count above 1 means that happened already.
  const TVideoState* is = EngineOf(player_).CurrentVideoState();
  if (is && is->Control.OpenPausedFrames.load(std::memory_order_relaxed) > 1)
    EngineOf(player_).PostPlayState(psPause);
}

void TPlayThread::RunEventLoop() {
  EngineOf(player_).LoopStarted().store(true);
  for (;;) {
    SDL_Event event;
    if (!WaitForCommand(event)) return;
    TPlayLockHolder lock(player_);
    if (!lock.Locked()) return;
    if (!HandleCommand_Locked(event)) return;
    if (!EngineOf(player_).CurrentVideoState()) return;
  }
}

bool TPlayThread::HandleCommand_Locked(const SDL_Event& event) {
  TVideoState* is = EngineOf(player_).CurrentVideoState();
  if (!is) {
    EngineOf(player_).CloseMedia();
    return false;
  }
  switch (event.type) {
    case SDL_QUIT:
    case kCloseRequestEvent:
      EngineOf(player_).CloseMedia();
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
        player_.SetScreenWidth(event.window.data1);
        player_.SetScreenHeight(event.window.data2);
        is->Display.Width.store(event.window.data1, std::memory_order_relaxed);
        is->Display.Height.store(event.window.data2, std::memory_order_relaxed);
        EngineOf(player_).Output().DisplayResized();
        is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      }
      return true;
    case kRedisplayEvent:
      is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      return true;
    case kAllocatePictureEvent:
      EngineOf(player_).Output().AllocatePicture(is);
      return true;
    default:
      return true;
  }
}

bool TPlayThread::WaitForCommand(SDL_Event& event) {
  double remainingTime = 0.0;
  while (!EngineOf(player_).Commands().PopEvent(event)) {
    if (remainingTime > 0.0)
      slot::av_usleep(static_cast<unsigned>(std::llround(remainingTime * 1000000.0)));
    remainingTime = 0.01;
    // The video state is read and used under the play lock: the stop wait
    // may close the media from its own thread while it holds that lock.
    TPlayLockHolder lock(player_);
    if (!lock.Locked()) return false;
    TVideoState* is = EngineOf(player_).CurrentVideoState();
    if (!is) return false;
    // Only while paused: playing, the next picture comes soon anyway, and
    // the look would wait for a decoder thread blending text.
    if (is->Control.Paused.load(std::memory_order_relaxed) && TextOnScreenChanged(*is))
      is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
    if (NeedsRefresh(*is)) EngineOf(player_).Output().RefreshVideo(is, remainingTime);
    // After the refresh: a window it has just made has its events read
    // even when a command ends the loop next.
    EngineOf(player_).Output().PumpWindowEvents();
  }
  return true;
}
