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
#include "engine/open/video_state.h"
#include "engine/player/ff_base_player.h"
#include "engine/player/player_internals.h"
#include "engine/read/read_thread.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint32_t kOpenPollMs = 10;

}  // namespace

bool StreamOpen(TFFBasePlayer& player, const std::string& fileName,
                const AVInputFormat* inputFormat, bool waitForOpen, bool openPaused) {
  TPlayerInternals internals(player);
  TInputOpener& opener = internals.Opener();
  // The threads of a previous playback were stopped by the open's stop step.
  if (TVideoState* previous = internals.CurrentVideoState()) FreeVideoState(player, previous);

  // A refusal here, before any thread of the open started, is reported to
  // OnOpenFailed by the opener itself.
  TVideoState* is = new (std::nothrow) TVideoState;
  if (!is) {
    internals.LogError("av_mallocz() failed.", true);
    internals.FireOpenFailed();
    return false;
  }
  is->Owner = &player;
  if (openPaused) {
    is->Paused.store(1, kRelaxed);
    is->OpenPausedFrames.store(1, kRelaxed);
    is->Step.store(0, kRelaxed);
  }
  // A longer name is refused rather than cut: a cut name opens another file.
  if (!StoreFileName(is->FileName, kFileNameUnits, fileName)) {
    internals.LogError("The file name is too long.", true);
    FreeVideoState(player, is);
    internals.FireOpenFailed();
    return false;
  }
  is->InputFormat = inputFormat;
  // Published once the name is in place: a canceller reads it.
  opener.PublishOpening(is);

  if (CreateVideoStateQueues(*is, &player) < 0) {
    FreeVideoState(player, is);
    internals.FireOpenFailed();
    return false;
  }
  is->ContinueReadCond = slot::SDL_CreateCond();
  if (!is->ContinueReadCond) {
    GetLogger()->LogFmt(&player, llFatal, "SDL_CreateCond(): %s", slot::SDL_GetError());
    FreeVideoState(player, is);
    internals.FireOpenFailed();
    return false;
  }

  InitVideoStateClocks(*is, player.SyncType(), player.PlaybackSpeed());
  is->Pitch.store(player.AudioPitch(), kRelaxed);
  is->WaitForOpen.store(waitForOpen ? 1 : 0, kRelaxed);
  is->OpenedInCaller.store(player.OpenInCallerThread() ? 1 : 0, kRelaxed);

  if (is->OpenedInCaller.load(kRelaxed) && opener.OpenInput(is) < 0) {
    // Reported by the open phase; without a waiting opener the fail thread
    // owns the video state now.
    if (waitForOpen) FreeVideoState(player, is);
    return false;
  }

  SDL_Thread* readThread;
  {
    // A failing open hands the video state to the fail thread, which joins
    // the read thread through this handle: the read thread's end of the
    // open phase takes opening_lock_, so the handle is stored before it.
    // From then on the video state may be gone: only the local copy is read.
    TLockGuard guard(opener.OpeningLock());
    readThread = slot::SDL_CreateThread(&ReadThreadEntry, "read_thread", is);
    is->ReadThread = readThread;
  }
  if (!readThread) {
    GetLogger()->LogFmt(&player, llFatal, "SDL_CreateThread(): %s", slot::SDL_GetError());
    FreeVideoState(player, is);
    internals.FireOpenFailed();
    return false;
  }
  if (!waitForOpen) return true;

  // Acquire pairs with the open phase's release of its result.
  constexpr auto kAcquire = std::memory_order_acquire;
  WaitWhileServing([is] { return is->OpenState.load(kAcquire) != kOpenPending; }, kInfinite,
                   kOpenPollMs, true);
  if (is->OpenState.load(kAcquire) == kOpenSucceeded) {
    internals.SetCurrentVideoState(is);
    return true;
  }
  // Until the read thread has handed the failure to the fail thread.
  WaitWhileServing([is] { return is->OpenState.load(kAcquire) != kOpenFailed; }, kInfinite,
                   kOpenPollMs, true);
  FreeVideoState(player, is);
  return false;
}
