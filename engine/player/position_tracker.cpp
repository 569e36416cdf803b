#include "engine/player/position_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "binding/av_format_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/sync/sync.h"
#include "engine/threads/notification_queue.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The playback waits for pictures the input has not delivered yet: none is
// queued, the input has not ended and nothing holds the clock. (At the end
// of the input the clock runs on to the media's end.)
bool VideoStarved(const TVideoState& is) {
  return FrameQueueRemaining(is.PictureQueue) == 0 && !is.Read.Eof.load(kRelaxed) &&
         !is.Control.Paused.load(kRelaxed) && !is.Seek.Request.load(kRelaxed);
}

// The clock the position is read from.
enum class TPositionClock { kNone, kVideo, kAudio };

// The picture's clock when there is video and (with sound too) two pictures
// were shown since the last seek and the sound is not preferred (or the
// external clock runs at another speed); the sound's clock otherwise. None
// while neither has a value yet.
TPositionClock PositionClock(TVideoState& is, bool preferAudio, bool videoStarved) {
  const bool hasVideo = is.Streams.VideoStream.load(kRelaxed) != nullptr;
  const bool hasAudio = is.Streams.AudioStream.load(kRelaxed) != nullptr;
  bool useVideo = false;
  if (hasVideo) {
    if (!hasAudio) {
      useVideo = true;
    } else if (is.Seek.PicturesShown.load(kRelaxed) >= 2) {
      useVideo = !preferAudio || (GetMasterSyncType(is) == kSyncExternalClock &&
                                  is.ExternalClk.Speed.load(kRelaxed) != 1.0);
    }
  }
  // While the input delivers nothing (a stalled network stream) the video
  // clock runs on past the last picture; the sound's clock holds where the
  // sound stopped.
  const auto audioDelivered = [&is] {
    return is.AudioOut.ClockValid.load(kRelaxed) == TAudioClockState::kDelivered;
  };
  if (useVideo && hasAudio && videoStarved && audioDelivered()) useVideo = false;
  if (!useVideo && !audioDelivered()) {
    // A seek made while paused ends when its picture is shown, and the
    // audio side decodes only until then: when the picture came first the
    // audio clock stays unknown until playback resumes. The picture on
    // screen gives the position meanwhile.
    if (!hasVideo || std::isnan(GetClock(is.VideoClk))) return TPositionClock::kNone;
    useVideo = true;
  }
  return useVideo ? TPositionClock::kVideo : TPositionClock::kAudio;
}

// The byte position of the last frame of the clock's stream, else of the
// other stream, else the input's read position; -1 unknown.
int64_t PlaybackBytePosition(TVideoState& is, bool useVideo, bool hasAudio, bool hasVideo) {
  int64_t bytePos = FrameQueueLastPos(useVideo ? is.PictureQueue : is.SampleQueue);
  if (bytePos == -1 && (useVideo ? hasAudio : hasVideo))
    bytePos = FrameQueueLastPos(useVideo ? is.SampleQueue : is.PictureQueue);
  if (bytePos == -1) {
    AVFormatContext* ic = is.Read.FormatContext.load(kRelaxed);
    if (ic && ic->pb) bytePos = slot::avio_seek(ic->pb, 0, SEEK_CUR);
  }
  return bytePos;
}

}  // namespace

void TPositionTracker::UpdatePosition() {
  TVideoState* is = EngineOf(player_).CurrentVideoState();
  if (!is || is->Read.ImageSequence.load(kRelaxed)) return;

  const bool hasVideo = is->Streams.VideoStream.load(kRelaxed) != nullptr;
  const bool hasAudio = is->Streams.AudioStream.load(kRelaxed) != nullptr;
  const bool videoStarved = hasVideo && VideoStarved(*is);
  const TPositionClock source = PositionClock(*is, player_.PreferAudioPosition(), videoStarved);
  if (source == TPositionClock::kNone) return;
  const bool useVideo = source == TPositionClock::kVideo;
  TClock& clock = useVideo ? is->VideoClk : is->AudioClk;

  const double t = GetClock(clock);
  double v = GetClockIgnoringSerial(clock);
  // Without sound the position holds at the end of the last picture.
  if (useVideo && videoStarved)
    v = std::min(v, clock.Pts.load(kRelaxed) + is->Play.ClockPictureDuration.load(kRelaxed));
  const int64_t mediaStart = is->Read.MediaStartTime.load(kRelaxed);
  const int64_t mediaDuration = is->Read.MediaDuration.load(kRelaxed);
  // The audio decoder marks its clock valid when it hands over the first
  // frame; the callback sets the clock itself only after it has played the
  // frame's bytes. Until a clock has a value there is no position to report
  // (0 would be wrong for any playback that does not start at the start).
  if (std::isnan(v)) return;
  int64_t pos = std::llround(v * 1000000.0) - mediaStart;
  // The audio clock runs the device's buffer behind the decoded samples, so
  // right after the start or a seek to the start it reads a few
  // milliseconds before the first sample.
  if (pos < 0) pos = 0;

  if (!useVideo) {
    // The audio stream may end before the container does.
    const int64_t audioDuration = is->Streams.AudioStreamDuration.load(kRelaxed);
    if (audioDuration > 0 && pos >= audioDuration && mediaDuration > pos) pos = mediaDuration;
  }

  EngineOf(player_).SetCurrentBytePosition(PlaybackBytePosition(*is, useVideo, hasAudio, hasVideo));
  EngineOf(player_).SetCurrentPTS(pos);

  if (mediaDuration > 0 && pos >= mediaDuration) {
    pos = mediaDuration;
    // The end is always reported, however close the last position was.
    if (pos != last_posted_position_.load(kRelaxed)) last_posted_position_.store(0, kRelaxed);
  }
  const int64_t lastPosted = last_posted_position_.load(kRelaxed);
  if (lastPosted == AV_NOPTS_VALUE || std::llabs(pos - lastPosted) > player_.PositionInterval()) {
    last_posted_position_.store(pos, kRelaxed);
    if (player_.OnPosition.Assigned()) EngineOf(player_).PostNotification({nkPosition, pos});
  }

  StoreDrops(*is);

  const int64_t playDuration = player_.PlayDuration();
  if (playDuration != AV_NOPTS_VALUE && !std::isnan(t)) {
    const int64_t startTime = player_.StartTime();
    const int64_t end = startTime != AV_NOPTS_VALUE ? startTime + playDuration : playDuration;
    if (pos >= end) DoEndAction();
  }
}

void TPositionTracker::DoEndAction() {
  TFFBasePlayer& player = player_;
  auto rewind = [&player] {
    const int64_t startTime = player.StartTime();
    if (startTime != AV_NOPTS_VALUE)
      player.Seek(startTime, player.ExactStartTime() ? TSeekFlags{sfExact} : TSeekFlags{0}, false);
    else
      player.Seek(0, sfAny, false);
  };
  switch (player.EndAction()) {
    case 1:
      player.Stop(false);
      break;
    case 2:
      rewind();
      break;
    case 3:
      player.Pause();
      break;
    case 4:
      player.Pause();
      rewind();
      break;
    case 5:
      // Reached through PlayDuration, which is checked at every refresh:
      // report the end once, not once per refresh.
      if (player.PlayState() != psEnd) EngineOf(player).PostPlayState(psEnd);
      break;
    default:
      break;
  }
}

void TPositionTracker::NotePictureShown(TVideoState* is) {
  is->AudioOut.HeldForPicture.store(false, kRelaxed);
  const double video = GetClock(is->VideoClk);
  const double master = GetMasterClock(*is);
  stats_.NotePictureShown(video - master);
  StoreDrops(*is);
}

void TPositionTracker::StoreDrops(const TVideoState& is) {
  stats_.StoreDrops(is.VideoDecoding.FrameDropsEarly.load(kRelaxed),
                    is.Play.FrameDropsLate.load(kRelaxed));
  stats_.StorePaceCounters(is.VideoDecoding.QualityLowered.load(kRelaxed),
                           is.VideoDecoding.QualityRestored.load(kRelaxed),
                           is.AudioOut.Starved.load(kRelaxed));
}

