// TPlayerEngine::StepToPreviousFrame: the step back, an exact seek to the
// picture before the one on screen (application's thread; reads the shown
// picture under the picture lock).

#include <cmath>
#include <cstdint>

#include "binding/av_util_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/read/exact_seek.h"
#include "engine/read/read_seek.h"
#include "platform/locks.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void TPlayerEngine::StepToPreviousFrame() {
  TVideoState* is = CurrentVideoState();
  if (!is || !is->Streams.VideoStream.load(kRelaxed) || is->Seek.Request.load(kRelaxed)) return;
  if (!is->Control.Paused.load(kRelaxed)) Pause();
  double shownPts = NAN;
  int shownSerial = -1;
  {
    // The display advances the picture queue under the picture lock.
    TLockGuard guard(picture_lock_);
    TFrameQueue& queue = is->PictureQueue;
    if (!queue.Shown.load(kRelaxed)) return;
    const TFrameSlot* shown = FrameQueuePeekLast(queue);
    shownPts = shown->Pts;
    shownSerial = shown->Serial.load(kRelaxed);
  }
  // The picture of an earlier seek or step back is not shown yet.
  if (std::isnan(shownPts) || shownSerial != is->VideoQueue.Serial.load(kRelaxed)) return;
  const int64_t shown = std::llround(shownPts * 1000000.0);
  // Nothing comes before the stream's first picture.
  const AVStream* video = is->Streams.VideoStream.load(kRelaxed);
  const AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  int64_t first = INT64_MIN;
  if (video->start_time != AV_NOPTS_VALUE)
    first = slot::av_rescale_q(video->start_time, video->time_base, AVRational{1, 1000000});
  else if (ic && ic->start_time != AV_NOPTS_VALUE)
    first = ic->start_time;
  if (shown <= first) return;
  // Pictures are at least a microsecond apart: the picture before the shown
  // one is the last not after shown - 1 µs.
  RequestSeek(player_, is, AVSEEK_FLAG_BACKWARD | kExactSeekFlag, false, 0, shown - 1);
  PostPlayState(psStep);
}
