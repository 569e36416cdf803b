// StreamOpen: creates the video state of one open and starts its read
// thread (see stream_open.h).

#include "engine/open/stream_open.h"

#include <SDL2/SDL.h>

#include <new>
#include <string>

#include "binding/sdl2_slots.h"
#include "engine/open/close_video_state.h"
#include "engine/open/file_name_field.h"
#include "engine/open/input_opener.h"
#include "engine/open/open_abandoned.h"
#include "engine/open/open_host.h"
#include "engine/open/video_state.h"
#include "engine/player/stage_hosts.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr uint32_t kOpenPollMs = 10;

// A new video state for the open of `fileName`, not yet published; nil after
// the failure was logged.
TVideoState* NewVideoState(TOpenHost& host, const std::string& fileName,
                           const AVInputFormat* inputFormat, const TOpenPlan& plan,
                           bool openPaused) {
  TOpenHost& engine = host;
  TVideoState* is = new (std::nothrow) TVideoState;
  if (!is) {
    engine.LogError("av_mallocz() failed.", true);
    return nullptr;
  }
  is->Owner = &host.Player();
  is->Host = &host;
  is->OpenPlan = plan;
  if (openPaused) {
    is->Control.Paused.store(true, kRelaxed);
    is->Control.OpenPausedFrames.store(1, kRelaxed);
    is->Control.Step.store(TFrameStep::kNone, kRelaxed);
  }
  // A longer name is refused rather than cut: a cut name opens another file.
  if (!StoreFileName(is->FileName, kFileNameUnits, fileName)) {
    engine.LogError("The file name is too long.", true);
    FreeVideoState(host, is);
    return nullptr;
  }
  is->InputFormat = inputFormat;
  return is;
}

// The queues, the continue-read signal and the clocks of a published video
// state: false (the failure logged) when one cannot be made.
bool PrepareVideoState(TOpenHost& host, TVideoState& is) {
  TFFBasePlayer& player = host.Player();
  TPlayerStageHosts hosts(player);
  if (CreateVideoStateQueues(is, &hosts.Failures()) < 0) return false;
  is.ContinueReadCond = slot::SDL_CreateCond();
  if (!is.ContinueReadCond) {
    GetLogger()->LogFmt(&player, llFatal, "SDL_CreateCond(): %s", slot::SDL_GetError());
    return false;
  }
  InitVideoStateClocks(is, player.SyncType(), player.PlaybackSpeed());
  is.AudioOut.Pitch.store(player.AudioPitch(), kRelaxed);
  return true;
}

// The video state of the open, published to cancellers and ready for its
// threads; nil after the failure was logged.
TVideoState* CreateOpeningVideoState(TOpenHost& host, const std::string& fileName,
                                     const AVInputFormat* inputFormat, const TOpenPlan& plan,
                                     bool openPaused) {
  TVideoState* is = NewVideoState(host, fileName, inputFormat, plan, openPaused);
  if (!is) return nullptr;
  // Published once the name is in place: a canceller reads it.
  host.Opener().PublishOpening(is);
  if (!PrepareVideoState(host, *is)) {
    FreeVideoState(host, is);
    return nullptr;
  }
  return is;
}

// Starts the read thread of `is`: false (logged) when it cannot start.
bool StartReadThread(TOpenHost& host, TVideoState* is) {
  SDL_Thread* readThread;
  {
    // A failing open hands the video state to the fail thread, which joins
    // the read thread through this handle: the read thread's end of the
    // open phase takes the opening lock, so the handle is stored before it.
    // From then on the video state may be gone: only the local copy is read.
    TLockGuard guard(host.Opener().OpeningLock());
    readThread = slot::SDL_CreateThread(&PlayerReadThread, "read_thread", is);
    is->ReadThread = readThread;
  }
  if (readThread) return true;
  GetLogger()->LogFmt(&host.Player(), llFatal, "SDL_CreateThread(): %s", slot::SDL_GetError());
  return false;
}

// The waiting opener's part of the outcome: waits (serving marshalled calls
// on the main thread) until the open phase decided. A success becomes the
// current video state; a failed one is freed once the fail thread has the
// report.
bool TakeOpenOutcome(TOpenHost& host, TVideoState* is) {
  // Acquire pairs with the open phase's release of its result.
  // A handler of the open may destroy the player meanwhile: then the open's
  // own thread frees the video state, and nothing here touches the player.
  WaitWhileServing(
      [is, &host] {
        return is->OpenState.load(kAcquire) != TOpenState::kPending || host.PlayerGone();
      },
      kInfinite, kOpenPollMs, true);
  if (host.PlayerGone()) throw TOpenAbandoned{};
  if (is->OpenState.load(kAcquire) == TOpenState::kSucceeded) {
    host.SetCurrentVideoState(is);
    return true;
  }
  WaitWhileServing([is] { return is->OpenState.load(kAcquire) != TOpenState::kFailed; },
                   kInfinite, kOpenPollMs, true);
  FreeVideoState(host, is);
  return false;
}

}  // namespace

bool StreamOpen(TOpenHost& host, const std::string& fileName,
                const AVInputFormat* inputFormat, bool waitForOpen, bool openPaused) {
  TOpenHost& engine = host;
  // The threads of a previous playback were stopped by the open's stop step.
  if (TVideoState* previous = engine.CurrentVideoState()) FreeVideoState(host, previous);

  const TOpenPlan plan{
      waitForOpen ? TOpenOutcomeTaker::kWaitingOpener : TOpenOutcomeTaker::kOpenPhase,
      host.Player().OpenInCallerThread() ? TOpenPhaseThread::kOpener
                                         : TOpenPhaseThread::kReadThread};
  // A refusal here, before any thread of the open started, is reported to
  // OnOpenFailed by the opener itself.
  TVideoState* is = CreateOpeningVideoState(host, fileName, inputFormat, plan, openPaused);
  if (!is) {
    engine.FireOpenFailed();
    return false;
  }
  if (plan.PhaseInOpener() && engine.Opener().OpenInput(is) < 0) {
    // Reported by the open phase; in a background open the fail thread owns
    // the video state now.
    if (plan.Waited()) FreeVideoState(host, is);
    return false;
  }
  if (!StartReadThread(host, is)) {
    FreeVideoState(host, is);
    engine.FireOpenFailed();
    return false;
  }
  return plan.Waited() ? TakeOpenOutcome(host, is) : true;
}
