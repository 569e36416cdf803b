#pragma once
// TFFEventThread: the notification thread of one playback. Takes the
// player's notifications and raises OnPosition and OnState.
//
// Built from the player's thread host (thread_host.h) and the notification
// queue it waits on; the published player gives the handlers and the log
// lines' sender.
//
// Threads: started by the start step; Execute runs on the notification
// thread; the player terminates and frees it from the application's thread
// (TWorkerThreads::StopEventThread). Each raise goes through
// the host's TriggerEvent (main thread when TriggerEventInMainThread).
// The delivered value is stored in the player (LastDeliveredPosition /
// LastDeliveredState) before the raise; since the raise blocks this thread,
// the handler sees it stable.
//
// Ends after delivering psStop, on nkFinished, or when terminated. Unless
// psStop was delivered, it raises OnState(psStop) once on the way out.
// A handler's exception is logged ("Error occurs OnPosition: " /
// "Error occurs OnState: ") and delivery goes on.
//
// Replaced from inside its own handler (an Open or a destruction there), the
// thread is retired instead of joined (TWorkerThreads): it is terminated and
// ends after the handler returns. Its successor delivers nothing before it
// has ended, so the old playback's psStop still comes before the new one's
// events. Orphan (the player is being destroyed) makes it end without
// touching the player again; a raise still queued for the main thread is
// then dropped.

#include <atomic>
#include <memory>

#include "engine/threads/notification_queue.h"
#include "engine/threads/thread_host.h"
#include "platform/thread.h"

class TFFBasePlayer;

class TFFEventThread : public TThread {
 public:
  // predecessor: a retired notification thread that may still deliver
  // (nil: none); this thread waits for its end before its first raise.
  TFFEventThread(TFFBasePlayer& player, TPlaybackThreadHost& host,
                 TNotificationQueue& notifications,
                 std::shared_ptr<TFFEventThread> predecessor = nullptr);
  ~TFFEventThread() override;

  // The player is going away: end without touching it again. Any thread.
  void Orphan() {
    orphaned_.store(true);
    Terminate();
  }

 protected:
  void Execute() override;

 private:
  void RaisePosition();
  void RaiseState();

  // Runs raise (the handler's call) through the host's TriggerEvent,
  // marked as delivered by this thread; dropped once orphaned.
  void Raise(const std::function<void()>& raise);
  void AwaitPredecessor();

  TFFBasePlayer& player_;
  TPlaybackThreadHost& host_;
  TNotificationQueue& notifications_;
  std::shared_ptr<TFFEventThread> predecessor_;  // this thread only, after construction
  std::atomic<bool> orphaned_{false};
};
