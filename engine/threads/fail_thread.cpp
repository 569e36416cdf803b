#include "engine/threads/fail_thread.h"

#include "engine/open/close_video_state.h"
#include "engine/player/ff_base_player.h"
#include "engine/player/handler_error.h"

TFailThread::TFailThread(TFFBasePlayer& player, TVideoState* is, bool waitForOpen)
    : player_(player), video_state_(is), wait_for_open_(waitForOpen) {
  Start();
}

TFailThread::~TFailThread() {
  Terminate();
  WaitFor();
}

void TFailThread::Execute() {
  if (!wait_for_open_ && video_state_) FreeVideoState(player_, video_state_);
  try {
    player_.TriggerEvent([this] { player_.FireOpenFailed(); });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnOpenFailed: ");
  }
}
