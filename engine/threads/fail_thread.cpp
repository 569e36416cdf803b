#include "engine/threads/fail_thread.h"

#include "engine/player/handler_error.h"
#include "mediasuite/player.h"
#include "engine/threads/raiser_scope.h"

TFailThread::TFailThread(TFFBasePlayer& player, TPlaybackThreadHost& host, TVideoState* is,
                         TOpenOutcomeTaker taker)
    : player_(player), host_(host), video_state_(is), taker_(taker) {
  Start();
}

TFailThread::~TFailThread() {
  Terminate();
  WaitFor();
}

void TFailThread::Execute() {
  if (taker_ == TOpenOutcomeTaker::kOpenPhase && video_state_)
    host_.FreeFailedVideoState(video_state_);
  // Cleared here, not in the hand-off: a report the main thread never takes
  // must not leave the player opening.
  host_.SetOpening(false);
  try {
    host_.TriggerEvent([this] {
      TRaiserScope scope(this);
      host_.FireOpenFailed();
    });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnOpenFailed: ");
  }
}
