// TFFBasePlayer::StreamOpen: creates the video state of one open and starts
// its read thread (application's thread, see ff_base_player.h).

#include <SDL2/SDL.h>

#include <new>
#include <string>

#include "binding/sdl2_slots.h"
#include "engine/player/ff_base_player.h"
#include "engine/open/file_name_field.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr uint32_t kOpenPollMs = 10;

}  // namespace

bool TFFBasePlayer::StreamOpen(const std::string& fileName, const AVInputFormat* inputFormat,
                               bool waitForOpen, bool openPaused) {
  // The threads of a previous playback were stopped by the open's stop step.
  if (TVideoState* previous = CurrentVideoState()) FreeVideoState(previous);

  TVideoState* is = new (std::nothrow) TVideoState;
  if (!is) {
    LogError("av_mallocz() failed.", true);
    return false;
  }
  is->Owner = this;
  if (openPaused) {
    is->Paused.store(1, kRelaxed);
    is->OpenPausedFrames.store(1, kRelaxed);
    is->Step.store(0, kRelaxed);
  }
  // A longer name is refused rather than cut: a cut name opens another file.
  if (!StoreFileName(is->FileName, kFileNameUnits, fileName)) {
    LogError("The file name is too long.", true);
    FreeVideoState(is);
    return false;
  }
  is->InputFormat = inputFormat;
  // Published once the name is in place: a canceller reads it.
  {
    std::lock_guard<std::mutex> guard(opening_lock_);
    SetOpeningVideoState(is);
  }

  if (CreateVideoStateQueues(*is, this) < 0) {
    FreeVideoState(is);
    return false;
  }
  is->ContinueReadCond = slot::SDL_CreateCond();
  if (!is->ContinueReadCond) {
    GetLogger()->LogFmt(this, llFatal, "SDL_CreateCond(): %s", slot::SDL_GetError());
    FreeVideoState(is);
    return false;
  }

  InitVideoStateClocks(*is, SyncType(), PlaybackSpeed());
  is->Pitch.store(AudioPitch(), kRelaxed);
  is->WaitForOpen.store(waitForOpen ? 1 : 0, kRelaxed);
  is->OpenedInCaller.store(OpenInCallerThread() ? 1 : 0, kRelaxed);

  if (is->OpenedInCaller.load(kRelaxed) && OpenInput(is) < 0) {
    // Reported by the open phase; without a waiting opener the fail thread
    // owns the video state now.
    if (waitForOpen) FreeVideoState(is);
    return false;
  }

  SDL_Thread* readThread;
  {
    // A failing open hands the video state to the fail thread, which joins
    // the read thread through this handle: the read thread's end of the
    // open phase takes opening_lock_, so the handle is stored before it.
    // From then on the video state may be gone: only the local copy is read.
    std::lock_guard<std::mutex> guard(opening_lock_);
    readThread = slot::SDL_CreateThread(&TFFBasePlayer::ReadThreadEntry, "read_thread", is);
    is->ReadThread = readThread;
  }
  if (!readThread) {
    GetLogger()->LogFmt(this, llFatal, "SDL_CreateThread(): %s", slot::SDL_GetError());
    FreeVideoState(is);
    return false;
  }
  if (!waitForOpen) return true;

  // Acquire pairs with the open phase's release of its result.
  constexpr auto kAcquire = std::memory_order_acquire;
  WaitWhileServing([is] { return is->OpenState.load(kAcquire) != kOpenPending; }, kInfinite,
                   kOpenPollMs, true);
  if (is->OpenState.load(kAcquire) == kOpenSucceeded) {
    SetCurrentVideoState(is);
    return true;
  }
  // Until the read thread has handed the failure to the fail thread.
  WaitWhileServing([is] { return is->OpenState.load(kAcquire) != kOpenFailed; }, kInfinite,
                   kOpenPollMs, true);
  FreeVideoState(is);
  return false;
}
