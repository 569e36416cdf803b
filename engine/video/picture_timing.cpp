// The picture timing of the display refresh, shared by the back ends (see
// TFFBasePlayer::AdvancePictures). Play thread, play lock held.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "binding/sdl2_slots.h"
#include "engine/sync/clock.h"
#include "engine/player/ff_base_player.h"
#include "engine/decode/frame_queue.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

bool TFFBasePlayer::AdvancePictures(TVideoState* is, double& remainingTime) {
  TFrameQueue& queue = is->PictureQueue;
  bool catchUp = is->AfterSeek.load(kRelaxed) != 0;
  bool advanced = false;
  for (;;) {
    if (is->AfterSeek.load(kRelaxed)) catchUp = true;
    if (FrameQueueRemaining(queue) == 0) break;

    TFrameSlot* last = FrameQueuePeekLast(queue);
    TFrameSlot* vp = FrameQueuePeek(queue);
    // Until the first picture after a paused seek is decoded, what waits is
    // from before the seek.
    if (is->PausedSeek.load(kRelaxed) == 1) vp->Serial = -1;
    if (vp->Serial != is->VideoQueue.Serial.load(kRelaxed)) {
      NextPicture(queue);
      continue;
    }
    if (last->Serial != vp->Serial) is->FrameTimer.store(ClockNow(), kRelaxed);
    if (is->Paused.load(kRelaxed) && !is->OpenPausedFrames.load(kRelaxed) &&
        !is->PausedSeek.load(kRelaxed)) {
      slot::SDL_LockMutex(queue.Mutex);
      UpdateVideoPTS(*is, vp->Pts, vp->Serial);
      slot::SDL_UnlockMutex(queue.Mutex);
      break;
    }

    const double delay = ComputeTargetDelay(*is, FrameDuration(*is, *last, *vp));
    const double time = ClockNow();
    double frameTimer = is->FrameTimer.load(kRelaxed);
    if (time < frameTimer + delay) {
      remainingTime = std::min(remainingTime, frameTimer + delay - time);
      break;
    }
    frameTimer += delay;
    if (delay > 0 && time - frameTimer > kSyncThresholdMax) frameTimer = time;
    is->FrameTimer.store(frameTimer, kRelaxed);

    slot::SDL_LockMutex(queue.Mutex);
    if (!std::isnan(vp->Pts)) UpdateVideoPTS(*is, vp->Pts, vp->Serial);
    slot::SDL_UnlockMutex(queue.Mutex);

    if (FrameQueueRemaining(queue) > 1 && !is->Step.load(kRelaxed)) {
      TFrameSlot* next = FrameQueuePeekNext(queue);
      const double duration = FrameDuration(*is, *vp, *next);
      const int frameDrop = FrameDrop();
      const bool lateDrop =
          (frameDrop > 0 || (frameDrop && GetMasterSyncType(*is) != kSyncVideoMaster)) &&
          time > frameTimer + duration && !is->CaptureDevice.load(kRelaxed);
      if (lateDrop || catchUp) {
        is->FrameDropsLate.fetch_add(1, kRelaxed);
        NextPicture(queue);
        continue;
      }
    }

    if (is->SubtitleStream.load(kRelaxed)) ExpireSubtitles(is);

    NextPicture(queue);
    advanced = true;
    if (is->Step.load(kRelaxed) && !is->Paused.load(kRelaxed) && !is->ForceRefresh.load(kRelaxed))
      ToggleStreamPause(MakePauseLink(), *is);
    is->ForceRefresh.store(1, kRelaxed);
    break;
  }

  // Only a picture shown by this refresh ends an open-paused or paused-seek
  // wait: the one on screen may be from before the seek.
  if (advanced) {
    is->OpenPausedFrames.store(0, kRelaxed);
    is->PausedSeek.store(0, kRelaxed);
  }
  return advanced;
}

void TFFBasePlayer::NextPicture(TFrameQueue& queue) {
  // Advancing releases the frame of the picture shown so far, which may
  // still be the displayed picture GetCurrentFrame reads.
  std::lock_guard<TCriticalSection> guard(picture_lock_);
  FrameQueueNext(queue);
}

void TFFBasePlayer::ExpireSubtitles(TVideoState* is) {
  TFrameQueue& queue = is->SubtitleFrameQueue;
  const double videoPts = is->VideoClk.Pts.load(kRelaxed);
  while (FrameQueueRemaining(queue) > 0) {
    if (SubtitleIsCurrent(is, videoPts)) break;
    FrameQueueNext(queue);
  }
}

bool TFFBasePlayer::SubtitleIsCurrent(TVideoState* is, double videoPts) {
  TFrameQueue& queue = is->SubtitleFrameQueue;
  TFrameSlot* sp = FrameQueuePeek(queue);
  TFrameSlot* sp2 = FrameQueueRemaining(queue) > 1 ? FrameQueuePeekNext(queue) : nullptr;
  return sp->Serial == is->SubtitleQueue.Serial.load(kRelaxed) &&
         sp->Pts + sp->Subtitle.end_display_time / 1000.0 >= videoPts &&
         (!sp2 || sp2->Pts + sp2->Subtitle.start_display_time / 1000.0 >= videoPts);
}
