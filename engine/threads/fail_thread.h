#pragma once
// TFailThread: reports a failed background open. Created by the read thread
// through TWorkerThreads::StartFailThread; the player joins and frees it
// later.
//
// Built from the player's thread host (thread_host.h); the published player
// is the log lines' sender.
//
// Execute: when the open phase takes the outcome (a background open), free
// the half-opened video state; clear the player's opening flag; then FireOpenFailed through
// TriggerEvent (main thread when TriggerEventInMainThread), which raises
// OnOpenFailed. A handler's exception is logged
// ("Error occurs OnOpenFailed: "). The handler may open again or destroy the
// player: the player then does not wait for this thread (TWorkerThreads),
// which touches the player no more after the handler.

#include "engine/open/open_plan.h"
#include "engine/threads/thread_host.h"
#include "platform/thread.h"

class TFFBasePlayer;
struct TVideoState;

class TFailThread : public TThread {
 public:
  TFailThread(TFFBasePlayer& player, TPlaybackThreadHost& host, TVideoState* is,
              TOpenOutcomeTaker taker);
  ~TFailThread() override;

 protected:
  void Execute() override;

 private:
  TFFBasePlayer& player_;
  TPlaybackThreadHost& host_;
  TVideoState* const video_state_;
  const TOpenOutcomeTaker taker_;
};
