#include "engine/threads/play_thread.h"

#include <cmath>
#include <cstring>

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/threads/event_queue.h"
#include "engine/player/handler_error.h"
#include "mediasuite/player.h"
#include "engine/open/video_state.h"

namespace {

// Holds the play lock (waiting without limit) for one scope.
class TPlayLockHolder {
 public:
  explicit TPlayLockHolder(TMutex& playLock) SUITE_NO_THREAD_SAFETY_ANALYSIS
      : play_lock_(playLock) {
    locked_ = play_lock_.WaitFor(kInfinite) == TWaitResult::wrSignaled;
  }
  ~TPlayLockHolder() SUITE_NO_THREAD_SAFETY_ANALYSIS {
    if (locked_) play_lock_.Release();
  }
  TPlayLockHolder(const TPlayLockHolder&) = delete;
  TPlayLockHolder& operator=(const TPlayLockHolder&) = delete;
  bool Locked() const { return locked_; }

 private:
  TMutex& play_lock_;
  bool locked_;
};

bool NeedsRefresh(const TVideoState& is) {
  return !is.Control.Paused.load(std::memory_order_relaxed) ||
         is.Control.ForceRefresh.load(std::memory_order_relaxed) ||
         is.Control.OpenPausedFrames.load(std::memory_order_relaxed) ||
         is.Seek.WhilePaused.load(std::memory_order_relaxed) != TPausedSeek::kNone;
}

}  // namespace

TPlayThread::TPlayThread(TFFBasePlayer& player, TPlaybackThreadHost& host,
                         const TPlaybackThreadShared& shared)
    : player_(player), host_(host), shared_(shared) {
  shared_.PlayThreadDone.ResetEvent();
  Start();
}

TPlayThread::~TPlayThread() {
  Terminate();
  WaitFor();
}

void TPlayThread::Execute() {
  try {
    host_.PostPlayState(psPlay);
    RepeatPauseOfAnEarlyFirstPicture();
    try {
      RunEventLoop();
    } catch (...) {
      LogCurrentException(&player_, llFatal, "PlayThread Exception: ");
      try {
        host_.CloseMedia();
      } catch (...) {
        LogCurrentException(&player_, llFatal, "PlayThread Exception: ");
      }
    }
    host_.PostPlayState(psStop);
  } catch (...) {
    shared_.PlayThreadDone.SetEvent();
    throw;
  }
  shared_.PlayThreadDone.SetEvent();
}

void TPlayThread::RepeatPauseOfAnEarlyFirstPicture() {
  // The decoder counts the pictures of a paused open from 1 and posts
  // psPause at the first; a count above 1 means that happened already.
  const TVideoState* is = host_.CurrentVideoState();
  if (is && is->Control.OpenPausedFrames.load(std::memory_order_relaxed) > 1)
    host_.PostPlayState(psPause);
}

void TPlayThread::RunEventLoop() {
  shared_.LoopStarted.store(true);
  for (;;) {
    SDL_Event event;
    if (!WaitForCommand(event)) return;
    TPlayLockHolder lock(shared_.PlayLock);
    if (!lock.Locked()) return;
    if (!HandleCommand_Locked(event)) return;
    if (!host_.CurrentVideoState()) return;
  }
}

bool TPlayThread::HandleCommand_Locked(const SDL_Event& event) {
  TVideoState* is = host_.CurrentVideoState();
  if (!is) {
    host_.CloseMedia();
    return false;
  }
  switch (event.type) {
    case SDL_QUIT:
    case kCloseRequestEvent:
      host_.CloseMedia();
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
        player_.SetScreenWidth(event.window.data1);
        player_.SetScreenHeight(event.window.data2);
        is->Display.Width.store(event.window.data1, std::memory_order_relaxed);
        is->Display.Height.store(event.window.data2, std::memory_order_relaxed);
        host_.Output().DisplayResized();
        is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      }
      return true;
    case kRedisplayEvent:
      is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
      return true;
    case kAllocatePictureEvent:
      host_.Output().AllocatePicture(is);
      return true;
    default:
      return true;
  }
}

bool TPlayThread::WaitForCommand(SDL_Event& event) {
  double remainingTime = 0.0;
  while (!shared_.Commands.PopEvent(event)) {
    if (remainingTime > 0.0)
      slot::av_usleep(static_cast<unsigned>(std::llround(remainingTime * 1000000.0)));
    remainingTime = 0.01;
    // The video state is read and used under the play lock: the stop wait
    // may close the media from its own thread while it holds that lock.
    TPlayLockHolder lock(shared_.PlayLock);
    if (!lock.Locked()) return false;
    TVideoState* is = host_.CurrentVideoState();
    if (!is) return false;
    // Only while paused: playing, the next picture comes soon anyway, and
    // the look would wait for a decoder thread blending text.
    if (is->Control.Paused.load(std::memory_order_relaxed) && TextOnScreenChanged(*is))
      is->Control.ForceRefresh.store(true, std::memory_order_relaxed);
    if (NeedsRefresh(*is)) host_.Output().RefreshVideo(is, remainingTime);
    // After the refresh: a window it has just made has its events read
    // even when a command ends the loop next.
    host_.Output().PumpWindowEvents();
  }
  return true;
}
