#pragma once
// TFFEventThread: the notification thread of one playback. Takes the
// player's notifications and raises OnPosition and OnState.
//
// Threads: started by the start step; Execute runs on the notification
// thread; the player terminates and frees it from the application's thread
// (TWorkerThreads::StopEventThread). Each raise goes through
// TFFBasePlayer::TriggerEvent (main thread when TriggerEventInMainThread).
// The delivered value is stored in the player (LastDeliveredPosition /
// LastDeliveredState) before the raise; since the raise blocks this thread,
// the handler sees it stable.
//
// Ends after delivering psStop, on nkFinished, or when terminated. Unless
// psStop was delivered, it raises OnState(psStop) once on the way out.
// A handler's exception is logged ("Error occurs OnPosition: " /
// "Error occurs OnState: ") and delivery goes on.

#include "platform/thread.h"

class TFFBasePlayer;

class TFFEventThread : public TThread {
 public:
  explicit TFFEventThread(TFFBasePlayer& player);
  ~TFFEventThread() override;

 protected:
  void Execute() override;

 private:
  void RaisePosition();
  void RaiseState();

  TFFBasePlayer& player_;
};
