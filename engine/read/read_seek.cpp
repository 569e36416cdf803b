// The seek request handed to the read thread and the range the read thread
// searches in.

#include "engine/read/read_seek.h"

#include <SDL2/SDL.h>

#include <climits>

#include "binding/sdl2_slots.h"
#include "engine/open/video_state.h"
#include "engine/read/exact_seek.h"
#include "engine/read/read_host.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint32_t kSeekPollMs = 10;

}  // namespace

TSeekRange SeekRange(int64_t target, int64_t relative) {
  return {relative > 0 ? target - relative + 2 : INT64_MIN, target,
          relative < 0 ? target - relative - 2 : INT64_MAX};
}

void RequestSeek(const TReadHost& host, const TSeekSignals& signals, TVideoState* is,
                 int seekFlags, bool wait, int64_t relative, int64_t target) {
  TEvent& seekDone = signals.SeekDone;
  // Nothing serves a seek once the read loop has ended (a read error under
  // StopOnReadError): a waiting caller would never return.
  if (is->Seek.Request.load(kRelaxed) || is->Read.LoopEnded.load(kRelaxed)) return;
  signals.Seeking.store(true, kRelaxed);
  is->Seek.WhilePaused.store(is->Control.Paused.load(kRelaxed) ? TPausedSeek::kRequested : TPausedSeek::kNone,
                       kRelaxed);
  is->Control.Step.store(TFrameStep::kNone, kRelaxed);
  is->Seek.Pos.store(target, kRelaxed);
  is->Seek.Rel.store(relative, kRelaxed);
  is->Seek.Flags.store(seekFlags & (kLibrarySeekFlagBits | kExactSeekFlag), kRelaxed);
  seekDone.ResetEvent();
  is->Seek.Request.store(true, kRelaxed);
  slot::SDL_CondSignal(is->ContinueReadCond);
  if (!wait) return;

  // Each wait also ends when the playback is closed or its read loop ends.
  const auto waitFor = [&host, is](TEvent& event) {
    WaitWhileServing(
        [&host, is, &event] {
          return event.IsSet() || !host.IsCurrentPlayback(is) ||
                 is->Read.LoopEnded.load(kRelaxed);
        },
        kInfinite, kSeekPollMs, true);
  };
  waitFor(seekDone);
  if (host.IsCurrentPlayback(is) && is->Streams.VideoStream.load(kRelaxed)) waitFor(signals.VideoFrame);
}
