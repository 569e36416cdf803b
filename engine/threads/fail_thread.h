#pragma once
// TFailThread: reports a failed background open. Created by the read thread
// through TWorkerThreads::StartFailThread; the player joins and frees it
// later.
//
// Execute: when the open was not waited for, free the half-opened video
// state; clear the player's opening flag; then FireOpenFailed through
// TriggerEvent (main thread when TriggerEventInMainThread), which raises
// OnOpenFailed. A handler's exception is logged
// ("Error occurs OnOpenFailed: "). The handler may open again or destroy the
// player: the player then does not wait for this thread (TWorkerThreads),
// which touches the player no more after the handler.

#include "platform/thread.h"

class TFFBasePlayer;
struct TVideoState;

class TFailThread : public TThread {
 public:
  TFailThread(TFFBasePlayer& player, TVideoState* is, bool waitForOpen);
  ~TFailThread() override;

 protected:
  void Execute() override;

 private:
  TFFBasePlayer& player_;
  TVideoState* const video_state_;
  const bool wait_for_open_;
};
