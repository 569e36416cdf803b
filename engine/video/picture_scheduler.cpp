#include "engine/video/picture_scheduler.h"

#include <algorithm>
#include <cmath>

#include "mediasuite/player.h"

namespace {

// A head whose successor became due less than this long ago is still shown:
// its duration, at most kLateDropGraceMax. A refresh that wakes or draws a
// few ms late (a busy core) shows both pictures in turn instead of losing
// one; a display that stays behind still drops.
double LateDropGrace(double headDuration) {
  return std::min(headDuration, kLateDropGraceMax);
}

// The late drop: the picture after the head has been due for longer than
// the grace, and FrameDrop allows dropping (always when positive; when
// negative, unless the video clock is the master), never for a capture
// device.
bool LateDropAllowed(const TPictureSchedulerInput& in, double frameTimer, double headDuration) {
  const bool dropAllowed =
      in.FrameDrop > 0 || (in.FrameDrop != 0 && in.Sync.MasterSyncType != kSyncVideoMaster);
  return dropAllowed && in.Now > frameTimer + headDuration + LateDropGrace(headDuration) &&
         !in.CaptureDevice;
}

}  // namespace

TPictureDecision SchedulePicture(const TPictureSchedulerInput& in) {
  TPictureDecision out;
  out.RemainingTime = in.RemainingTime;

  // Until the first picture after a paused seek is decoded, what waits is
  // from before the seek.
  TPictureTime head = in.Head;
  if (in.PausedSeek == TPausedSeek::kRequested) {
    head.Serial = -1;
    out.MarkHeadStale = true;
  }
  if (head.Serial != in.QueueSerial) {
    out.Action = TPictureAction::kSkipStale;
    return out;
  }

  double frameTimer = in.FrameTimer;
  if (in.Shown.Serial != head.Serial) {
    frameTimer = in.Now;
    out.FrameTimerChanged = true;
    out.FrameTimer = frameTimer;
  }
  if (in.Paused && !in.OpenPausedWait && in.PausedSeek == TPausedSeek::kNone) {
    out.Action = TPictureAction::kHoldPaused;
    out.UpdateVideoClock = true;
    return out;
  }

  const double delay =
      TargetDelay(PictureDuration(in.Shown, head, in.Sync.MaxFrameDuration), in.Sync);
  // Chosen ahead by what drawing it takes.
  const double drawnAt = in.Now + std::clamp(in.PresentLead, 0.0, delay);
  if (drawnAt < frameTimer + delay) {
    out.Action = TPictureAction::kWaitUntilDue;
    out.RemainingTime = std::min(in.RemainingTime, frameTimer + delay - drawnAt);
    return out;
  }

  frameTimer += delay;
  if (delay > 0 && in.Now - frameTimer > kSyncThresholdMax) frameTimer = in.Now;
  out.FrameTimerChanged = true;
  out.FrameTimer = frameTimer;
  out.UpdateVideoClock = !std::isnan(head.Pts);

  if (in.HasNext && !in.Step) {
    const double headDuration = PictureDuration(head, in.Next, in.Sync.MaxFrameDuration);
    if (in.CatchUp || LateDropAllowed(in, frameTimer, headDuration)) {
      out.Action = TPictureAction::kDropLate;
      return out;
    }
  }

  out.Action = TPictureAction::kShow;
  out.ExpireSubtitles = in.SubtitleStream;
  out.PauseAfterStep = in.Step && !in.Paused && !in.ForceRefresh;
  return out;
}

double NextPresentCost(double smoothed, double cost) {
  return smoothed + (std::clamp(cost, 0.0, kMaxPresentCost) - smoothed) / 8;
}

bool SubtitleStays(const TSubtitleTime& first, const TSubtitleTime* after, int queueSerial,
                   double videoPts) {
  return first.Serial == queueSerial && first.Pts + first.EndDisplay >= videoPts &&
         (!after || after->Pts + after->StartDisplay >= videoPts);
}
