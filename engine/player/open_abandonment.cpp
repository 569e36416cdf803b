// A player destroyed inside a handler of its own running open
// (OnBeforeFindStreamInfo, OnFileOpen): the destruction cannot wait for the
// open, which waits for that very handler. Instead it ends what runs beside
// the open while the published player is still there, the open's threads
// leave with TOpenAbandoned once the handler returned, and the last of them
// to leave its open frame frees the open's video state and the engine (see
// player_engine.h, Destruction).
//
// Threads: AbandonOpenForDestruction runs on the thread that destroys the
// player, inside the handler; the open's thread is blocked in that handler
// (or is this thread) until it returns. The frames enter and leave on the
// threads of the open and on any thread calling OpenMedia.

#include <atomic>
#include <thread>

#include "binding/sdl2_slots.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/memory_io_context.h"
#include "engine/open/open_cancel.h"
#include "engine/open/stream_component.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/threads/raiser_scope.h"
#include "info/ff_decoder.h"
#include "platform/locks.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void TPlayerEngine::AbandonOpenForDestruction() {
  TVideoState* is = CurrentVideoState();
  if (!is) is = Opener().OpeningVideoState();
  // OnFileOpen of a waited open runs on the opener after the open phase: the
  // read thread is already reading then, and is not the thread waiting here.
  const bool readThreadBeside =
      is && is->OpenPlan.Waited() && TRaiserScope::DeliveringHere(this);
  {
    TLockGuard guard(open_frames_lock_);
    abandoned_video_state_ = is;
  }
  // Release: the open's threads see everything done here once they see it.
  player_gone_.store(true, std::memory_order_release);
  CancelPendingOpen(Opener());
  if (!is) return;
  is->Control.AbortRequest.store(true, kRelaxed);

  // The threads beside the open read the player: they end now, while it is
  // still there. A helper ends them, so that this thread serves the
  // main-thread calls they may be waiting for meanwhile.
  std::atomic<bool> ended{false};
  std::thread ender([this, is, readThreadBeside, &ended] {
    if (readThreadBeside && is->ReadThread) {
      slot::SDL_WaitThread(is->ReadThread, nullptr);
      is->ReadThread = nullptr;
    }
    for (std::atomic<int>* index : {&is->Streams.AudioStreamIndex, &is->Streams.VideoStreamIndex,
                                    &is->Streams.SubtitleStreamIndex})
      if (const int stream = index->load(kRelaxed); stream >= 0)
        CloseStreamComponent(*this, is, stream);
    ended.store(true);
  });
  WaitWhileServing([&ended] { return ended.load(); }, kInfinite, 1, true);
  ender.join();
  if (CurrentVideoState() == is) ReleasePlaybackOutput();
  // The player's later steps of the destruction find no playback and no
  // pending open.
  ForgetVideoState(is);
}

bool TPlayerEngine::HandOverToOpen() {
  {
    TLockGuard guard(open_frames_lock_);
    // Also a handler that an Open call raised directly (OnOpenFailed of a
    // refusal) may destroy the player: that call's frame is still below.
    handed_over_ = open_frames_ > 0;
    if (handed_over_) {
      player_gone_.store(true, std::memory_order_release);
      return true;
    }
  }
  // No thread is left in an open: the published player deletes the engine.
  FreeAbandonedVideoState();
  return false;
}

void TPlayerEngine::EnterOpenFrame() {
  TLockGuard guard(open_frames_lock_);
  ++open_frames_;
}

void TPlayerEngine::LeaveOpenFrame() {
  {
    TLockGuard guard(open_frames_lock_);
    if (--open_frames_ > 0 || !handed_over_) return;
  }
  FreeAbandonedVideoState();
  delete this;
}

void TPlayerEngine::FreeAbandonedVideoState() {
  TVideoState* is;
  {
    TLockGuard guard(open_frames_lock_);
    is = abandoned_video_state_;
    abandoned_video_state_ = nullptr;
  }
  if (!is) return;
  // The read thread, if any, has left its frame: it ends by itself.
  if (is->ReadThread) {
    slot::SDL_DetachThread(is->ReadThread);
    is->ReadThread = nullptr;
  }
  if (AVFormatContext* ic = is->Read.FormatContext.exchange(nullptr, kRelaxed)) {
    // The interrupt callback reads the player's time-out.
    ic->interrupt_callback.callback = nullptr;
    ic->interrupt_callback.opaque = nullptr;
    if (MediaInfo().FormatContext() == ic) MediaInfo().AttachFormatContext(nullptr);
    CloseFormatInput(&ic);
  }
  DestroyVideoStateQueues(*is);
  delete is;
}
