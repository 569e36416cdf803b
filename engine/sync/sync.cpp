#include "engine/sync/sync.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/error.h>
}

#include "engine/open/video_state.h"
#include "platform/event.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint32_t kPauseWaitMs = 250;

bool HasVideo(const TVideoState& is) { return is.Streams.VideoStream.load(kRelaxed) != nullptr; }
bool HasAudio(const TVideoState& is) { return is.Streams.AudioStream.load(kRelaxed) != nullptr; }

// Waits for a manual-reset signal; a timed-out wait sets it so later waiters
// do not hang on a thread that will never set it.
void WaitOrSet(TEvent* signal) {
  if (signal && signal->WaitFor(kPauseWaitMs) == TWaitResult::wrTimeout) signal->SetEvent();
}

// A link without the callback counts as current. This is asked again after each wait, because the
// video state may have been given up meanwhile and must then not be touched.
bool StillCurrent(const TPauseLink& link) { return !link.HasVideoState || link.HasVideoState(); }

void TogglePause(const TPauseLink& link, TVideoState& is, const std::function<double()>& now) {
  WaitOrSet(link.SeekDone);
  if (!StillCurrent(link)) return;
  if (is.Control.Paused.load(kRelaxed)) {
    double t = now();
    is.Play.FrameTimer.store(
        is.Play.FrameTimer.load(kRelaxed) + t - is.VideoClk.LastUpdated.load(kRelaxed), kRelaxed);
    if (link.UnpauseVideoClock && is.Read.PauseReturn.load(kRelaxed) != AVERROR(ENOSYS))
      is.VideoClk.Paused.store(0, kRelaxed);
    SetClockAt(is.VideoClk, GetClockAt(is.VideoClk, t), is.VideoClk.Serial.load(kRelaxed), t);
    is.Control.Paused.store(false, kRelaxed);
  } else {
    if (HasVideo(is)) {
      WaitOrSet(link.VideoFrame);
      if (!StillCurrent(link)) return;
    }
    is.Control.Paused.store(true, kRelaxed);
  }
  double t = now();
  SetClockAt(is.ExternalClk, GetClockAt(is.ExternalClk, t), is.ExternalClk.Serial.load(kRelaxed), t);
  const bool paused = is.Control.Paused.load(kRelaxed);
  is.AudioClk.Paused.store(paused, kRelaxed);
  is.VideoClk.Paused.store(paused, kRelaxed);
  is.ExternalClk.Paused.store(paused, kRelaxed);
}

}  // namespace

int GetMasterSyncType(TVideoState& is) {
  if (is.Sync.MasterCacheValid.load(std::memory_order_acquire))
    return is.Sync.MasterTypeCache.load(kRelaxed);
  TSyncType type;
  switch (is.Sync.Type.load(kRelaxed)) {
    case kSyncVideoMaster:
      type = HasVideo(is) ? kSyncVideoMaster : HasAudio(is) ? kSyncAudioMaster : kSyncExternalClock;
      break;
    case kSyncAudioMaster:
      type = HasAudio(is) ? kSyncAudioMaster : HasVideo(is) ? kSyncVideoMaster : kSyncExternalClock;
      break;
    default:
      type = kSyncExternalClock;
  }
  is.Sync.MasterTypeCache.store(type, kRelaxed);
  is.Sync.MasterCacheValid.store(true, std::memory_order_release);
  return type;
}

void DropMasterSyncCache(TVideoState& is) {
  is.Sync.MasterCacheValid.store(false, std::memory_order_release);
}

double GetMasterClockAt(TVideoState& is, double now) {
  switch (GetMasterSyncType(is)) {
    case kSyncVideoMaster:
      return GetClockAt(is.VideoClk, now);
    case kSyncAudioMaster:
      return GetClockAt(is.AudioClk, now);
    default:
      return GetClockAt(is.ExternalClk, now);
  }
}

double GetMasterClock(TVideoState& is) { return GetMasterClockAt(is, ClockNow()); }

void CheckExternalClockSpeedAt(TVideoState& is, double now) {
  int videoPackets = is.VideoQueue.PacketCount.load(kRelaxed);
  int audioPackets = is.AudioQueue.PacketCount.load(kRelaxed);
  double speed = is.ExternalClk.Speed.load(kRelaxed);
  // One open stream with 2 packets or fewer is enough to slow the clock, while speeding up needs
  // more than 10 in every open stream. Video at 2 and audio at 50 therefore takes the speed from
  // 1.000 to 0.999.
  if ((HasVideo(is) && videoPackets <= kExternalClockMinFrames) ||
      (HasAudio(is) && audioPackets <= kExternalClockMinFrames)) {
    SetClockSpeedAt(is.ExternalClk,
                    std::max(kExternalClockSpeedMin, speed - kExternalClockSpeedStep), now);
  } else if ((!HasVideo(is) || videoPackets > kExternalClockMaxFrames) &&
             (!HasAudio(is) || audioPackets > kExternalClockMaxFrames)) {
    SetClockSpeedAt(is.ExternalClk,
                    std::min(kExternalClockSpeedMax, speed + kExternalClockSpeedStep), now);
  } else if (speed != 1.0) {
    // Step toward 1.0, landing on it instead of stepping across it: the
    // steps do not add up to 1.0 exactly, and stepping across would make the
    // speed swing around 1.0 for ever.
    double distance = 1.0 - speed;
    // The quotient is only the sign of the distance: 1.004 steps to 1.003. The 1e-9 lets a
    // distance that rounding left slightly above one step still land on 1.0.
    double next = std::fabs(distance) <= kExternalClockSpeedStep + 1e-9
                      ? 1.0
                      : speed + kExternalClockSpeedStep * distance / std::fabs(distance);
    SetClockSpeedAt(is.ExternalClk, next, now);
  }
}

void CheckExternalClockSpeed(TVideoState& is) { CheckExternalClockSpeedAt(is, ClockNow()); }

void FollowRealtimeInput(TVideoState& is) {
  if (!is.Control.Paused.load(std::memory_order_relaxed) &&
      GetMasterSyncType(is) == kSyncExternalClock &&
      is.Read.Realtime.load(std::memory_order_relaxed))
    CheckExternalClockSpeed(is);
}

TSyncSnapshot TakeSyncSnapshot(TVideoState& is, double now) {
  TSyncSnapshot sync;
  sync.MasterSyncType = GetMasterSyncType(is);
  sync.VideoClock = GetClockAt(is.VideoClk, now);
  sync.MasterClock = GetMasterClockAt(is, now);
  sync.ExternalClockSpeed = is.ExternalClk.Speed.load(kRelaxed);
  sync.MaxFrameDuration = is.Read.MaxFrameDuration.load(kRelaxed);
  return sync;
}

double TargetDelay(double delay, const TSyncSnapshot& sync) {
  if (sync.MasterSyncType == kSyncVideoMaster) return delay;
  double diff = sync.VideoClock - sync.MasterClock;
  // The tolerated gap is the delay itself, held within 0.04 to 0.1 s: a 0.02 s delay tolerates
  // 0.04, a 0.2 s delay 0.1.
  double threshold = std::max(kSyncThresholdMin, std::min(kSyncThresholdMax, delay));
  // Without a value in either clock, or with a gap of MaxFrameDuration or more, the delay stays
  // nominal.
  if (!std::isnan(diff) && std::fabs(diff) < sync.MaxFrameDuration) {
    if (diff <= -threshold) {
      // Video is behind: with a delay of 0.04 and a diff of -0.06 the sum is -0.02, so the next
      // picture is due at once.
      delay = std::max(0.0, delay + diff);
    } else if (diff >= threshold && delay > kSyncFrameDupThreshold) {
      // Video is ahead on a long picture, which absorbs the whole gap: 0.2 with a diff of 0.15
      // becomes 0.35. Shorter pictures are doubled instead, 0.04 to 0.08, which spreads a large
      // gap over several pictures.
      delay = delay + diff;
    } else if (diff >= threshold) {
      if (sync.MasterSyncType == kSyncExternalClock && sync.ExternalClockSpeed != 1.0)
        delay = delay / sync.ExternalClockSpeed;
      else
        delay = 2 * delay;
    }
  }
  return delay;
}

double ComputeTargetDelayAt(TVideoState& is, double delay, double now) {
  return TargetDelay(delay, TakeSyncSnapshot(is, now));
}

double ComputeTargetDelay(TVideoState& is, double delay) {
  return ComputeTargetDelayAt(is, delay, ClockNow());
}

double PictureDuration(const TPictureTime& picture, const TPictureTime& next,
                       double maxFrameDuration) {
  if (picture.Serial != next.Serial) return 0.0;
  double duration = next.Pts - picture.Pts;
  // An unknown pts makes the difference NaN, and both comparisons are false for NaN, hence the
  // separate test. Pts 1.00 then 1.04 give 0.04; 1.04 then 1.00 fall back to the picture's own
  // duration.
  if (std::isnan(duration) || duration <= 0 || duration > maxFrameDuration)
    return picture.Duration;
  return duration;
}

TPictureTime PictureTimeOf(const TFrameSlot& slot) {
  return TPictureTime{slot.Pts, slot.Duration, slot.Serial.load(kRelaxed)};
}

double FrameDuration(const TVideoState& is, const TFrameSlot& slot, const TFrameSlot& next) {
  return PictureDuration(PictureTimeOf(slot), PictureTimeOf(next),
                         is.Read.MaxFrameDuration.load(kRelaxed));
}

void UpdateVideoPTSAt(TVideoState& is, double pts, int serial, double now) {
  // The video clock has to be set first, since the next call reads it as the slave.
  SetClockAt(is.VideoClk, pts, serial, now);
  SyncClockToSlaveAt(is.ExternalClk, is.VideoClk, now);
}

void UpdateVideoPTS(TVideoState& is, double pts, int serial) {
  UpdateVideoPTSAt(is, pts, serial, ClockNow());
}

void ToggleStreamPause(const TPauseLink& link, TVideoState& is) {
  TogglePause(link, is, [] { return ClockNow(); });
}

void ToggleStreamPauseAt(const TPauseLink& link, TVideoState& is, double now) {
  TogglePause(link, is, [now] { return now; });
}
