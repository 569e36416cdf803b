#include "engine/threads/fail_thread.h"

#include "engine/open/close_video_state.h"
#include "engine/player/player_engine.h"
#include "engine/player/handler_error.h"
#include "engine/threads/raiser_scope.h"

TFailThread::TFailThread(TFFBasePlayer& player, TVideoState* is, TOpenOutcomeTaker taker)
    : player_(player), video_state_(is), taker_(taker) {
  Start();
}

TFailThread::~TFailThread() {
  Terminate();
  WaitFor();
}

void TFailThread::Execute() {
  if (taker_ == TOpenOutcomeTaker::kOpenPhase && video_state_)
    FreeVideoState(player_, video_state_);
  // Cleared here, not in the hand-off: a report the main thread never takes
  // must not leave the player opening.
  EngineOf(player_).SetOpening(false);
  try {
    EngineOf(player_).TriggerEvent([this] {
      TRaiserScope scope(this);
      EngineOf(player_).FireOpenFailed();
    });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnOpenFailed: ");
  }
}
