#include "engine/video/picture_timing.h"

#include <atomic>
#include <cmath>

#include "binding/sdl2_slots.h"
#include "binding/sdl_mutex_guard.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/sync/clock.h"
#include "engine/sync/sync.h"
#include "engine/video/picture_host.h"
#include "engine/video/picture_scheduler.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The scheduler's view of the refresh at `now`; the queue holds a picture.
TPictureSchedulerInput GatherSchedulerInput(TVideoState& is, bool catchUp, int frameDrop,
                                            double remainingTime, double now) {
  TFrameQueue& queue = is.PictureQueue;
  TPictureSchedulerInput in;
  in.Shown = PictureTimeOf(*FrameQueuePeekLast(queue));
  in.Head = PictureTimeOf(*FrameQueuePeek(queue));
  in.HasNext = FrameQueueRemaining(queue) > 1;
  if (in.HasNext) in.Next = PictureTimeOf(*FrameQueuePeekNext(queue));
  in.QueueSerial = is.VideoQueue.Serial.load(kRelaxed);
  in.Paused = is.Control.Paused.load(kRelaxed);
  in.OpenPausedWait = is.Control.OpenPausedFrames.load(kRelaxed) != 0;
  in.PausedSeek = is.Seek.WhilePaused.load(kRelaxed);
  in.Step = is.Control.Step.load(kRelaxed) == TFrameStep::kStepping;
  in.ForceRefresh = is.Control.ForceRefresh.load(kRelaxed);
  in.CatchUp = catchUp;
  in.CaptureDevice = is.Read.CaptureDevice.load(kRelaxed);
  in.SubtitleStream = is.Streams.SubtitleStream.load(kRelaxed) != nullptr;
  in.FrameDrop = frameDrop;
  in.FrameTimer = is.Play.FrameTimer.load(kRelaxed);
  in.Sync = TakeSyncSnapshot(is, now);
  in.Now = now;
  in.RemainingTime = remainingTime;
  in.PresentLead = is.Play.PresentCost.load(kRelaxed);
  return in;
}

}  // namespace

bool TPictureTiming::AdvancePictures(TPictureTimingHost& host, TCriticalSection& pictureLock,
                                     TVideoState* is, double& remainingTime) {
  TFrameQueue& queue = is->PictureQueue;
  bool catchUp = is->Seek.Served.load(kRelaxed);
  for (;;) {
    if (is->Seek.Served.load(kRelaxed)) catchUp = true;
    if (FrameQueueRemaining(queue) == 0) return false;

    TFrameSlot* vp = FrameQueuePeek(queue);
    // An exact seek's decoder queued nothing before its target: none of its
    // pictures is there to be caught up with.
    const bool exactSerial =
        vp->Serial.load(kRelaxed) == is->Seek.VideoExactSerial.load(kRelaxed) &&
        vp->Serial.load(kRelaxed) >= 0;
    const double now = ClockNow();
    const TPictureDecision decision = SchedulePicture(GatherSchedulerInput(
        *is, catchUp && !exactSerial, host.FrameDrop(), remainingTime, now));
    if (decision.MarkHeadStale) vp->Serial = -1;
    if (decision.FrameTimerChanged) is->Play.FrameTimer.store(decision.FrameTimer, kRelaxed);
    if (decision.UpdateVideoClock) {
      TSDLMutexGuard guard(queue.Mutex);
      UpdateVideoPTS(*is, vp->Pts, vp->Serial);
      is->Play.ClockPictureDuration.store(vp->Duration, kRelaxed);
    }
    remainingTime = decision.RemainingTime;

    switch (decision.Action) {
      case TPictureAction::kSkipStale:
        NextPicture(pictureLock, queue);
        continue;
      case TPictureAction::kDropLate:
        is->Play.FrameDropsLate.fetch_add(1, kRelaxed);
        NextPicture(pictureLock, queue);
        continue;
      case TPictureAction::kHoldPaused:
      case TPictureAction::kWaitUntilDue:
        return false;
      case TPictureAction::kShow:
        break;
    }

    is->Play.ShowChosenAt.store(now, kRelaxed);
    if (decision.ExpireSubtitles) host.ExpireOutputSubtitles(is);
    NextPicture(pictureLock, queue);
    if (decision.PauseAfterStep) ToggleStreamPause(host.MakePauseLink(), *is);
    is->Control.ForceRefresh.store(true, kRelaxed);
    // Only a picture shown by this refresh ends an open-paused or paused-seek
    // wait: the one on screen may be from before the seek.
    is->Control.OpenPausedFrames.store(0, kRelaxed);
    is->Seek.WhilePaused.store(TPausedSeek::kNone, kRelaxed);
    return true;
  }
}

void TPictureTiming::NotePresented(TVideoState* is) {
  const double chosen = is->Play.ShowChosenAt.exchange(NAN, kRelaxed);
  if (std::isnan(chosen)) return;
  is->Play.PresentCost.store(
      NextPresentCost(is->Play.PresentCost.load(kRelaxed), ClockNow() - chosen), kRelaxed);
}

void TPictureTiming::NextPicture(TCriticalSection& pictureLock, TFrameQueue& queue) {
  // Advancing releases the frame of the picture shown so far, which may
  // still be the displayed picture GetCurrentFrame reads.
  TLockGuard guard(pictureLock);
  FrameQueueNext(queue);
}

void TPictureTiming::ExpireSubtitles(TVideoState* is) {
  TFrameQueue& queue = is->SubtitleFrameQueue;
  const double videoPts = is->VideoClk.Pts.load(kRelaxed);
  while (FrameQueueRemaining(queue) > 0) {
    if (SubtitleIsCurrent(is, videoPts)) break;
    FrameQueueNext(queue);
  }
}

bool TPictureTiming::SubtitleIsCurrent(TVideoState* is, double videoPts) {
  TFrameQueue& queue = is->SubtitleFrameQueue;
  auto timeOf = [](const TFrameSlot& slot) {
    return TSubtitleTime{slot.Pts, slot.Subtitle.start_display_time / 1000.0,
                         slot.Subtitle.end_display_time / 1000.0, slot.Serial.load(kRelaxed)};
  };
  const TSubtitleTime first = timeOf(*FrameQueuePeek(queue));
  TSubtitleTime after;
  const bool hasAfter = FrameQueueRemaining(queue) > 1;
  if (hasAfter) after = timeOf(*FrameQueuePeekNext(queue));
  // Without a follower the pointer must be null: the default after would count as a subtitle
  // starting at 0 and expire the first one.
  return SubtitleStays(first, hasAfter ? &after : nullptr,
                       is->SubtitleQueue.Serial.load(kRelaxed), videoPts);
}
