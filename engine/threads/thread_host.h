#pragma once
// TPlaybackThreadHost: what the worker threads of a player's playbacks (the
// play thread, the notification thread and the fail thread, started through
// TWorkerThreads) ask of the player. The engine
// (engine/player/player_engine.h) implements it; the threads see only this
// interface, the published player (its properties, its events and the log
// lines' sender) and the shared objects of TPlaybackThreadShared.
//
// Threads: each operation names the threads that call it. The play thread
// calls its operations with the play lock held (CloseMedia, Output's
// display steps) or without any engine lock (PostPlayState); the
// notification and fail threads call theirs with no engine lock held.
//
// Ownership: the engine owns everything reached through the host and the
// shared objects; it outlives the threads (it joins them, or orphans a
// notification thread that no longer touches it).

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/player/output_back_end.h"
#include "mediasuite/player.h"
#include "engine/threads/notification_queue.h"
#include "platform/event.h"
#include "platform/locks.h"

class TEventQueue;
struct TVideoState;

class TPlaybackThreadHost {
 public:
  // ---- Any of the threads ----
  // The current video state (nil when nothing is open).
  virtual TVideoState* CurrentVideoState() const = 0;
  // Stores the state as PlayState and posts its notification.
  virtual void PostPlayState(TPlayState state) = 0;
  // Runs call on the main thread when TriggerEventInMainThread is set, else
  // on the calling thread; exceptions from call pass through. abandon (nil:
  // never) lets a wait for the main thread give up.
  virtual void TriggerEvent(const std::function<void()>& call,
                            const std::function<bool()>& abandon = nullptr) = 0;

  // ---- Play thread ----
  // Closes the current playback (play lock held).
  virtual void CloseMedia() = 0;
  // The output back end that draws (RefreshVideo, AllocatePicture,
  // DisplayResized, PumpWindowEvents; play lock held).
  virtual TOutputBackEnd& Output() const = 0;

  // ---- Notification thread ----
  // The next notification (nkNone when the queue is empty).
  virtual TPlayerNotification TakeNotification() = 0;
  // The values stored just before OnPosition and OnState are raised, read
  // back by the raise (the handler sees them stable).
  virtual int64_t LastDeliveredPosition() const = 0;
  virtual void SetLastDeliveredPosition(int64_t value) = 0;
  virtual TPlayState LastDeliveredState() const = 0;
  virtual void SetLastDeliveredState(TPlayState value) = 0;

  // ---- Fail thread ----
  // Frees the half-opened video state of a failed background open (the fail
  // thread owns it).
  virtual void FreeFailedVideoState(TVideoState* is) = 0;
  virtual void SetOpening(bool value) = 0;
  // Clears the opening flag and raises OnOpenFailed on the calling thread.
  virtual void FireOpenFailed() = 0;

 protected:
  ~TPlaybackThreadHost() = default;
};

// The player's objects the threads share with it, passed in themselves
// (each has its own lock or is atomic); all owned by the engine.
struct TPlaybackThreadShared {
  // Held by the play thread around each display refresh and each command;
  // the stop wait takes it with a time-out. Lock order: play lock first
  // (engine/player/player_engine.h).
  TMutex& PlayLock;
  // The commands the play thread serves (own lock).
  TEventQueue& Commands;
  // Signalled when a notification is posted (own lock); the notification
  // thread waits on it.
  TNotificationQueue& Notifications;
  // Reset when a play thread starts, set when it has ended.
  TEvent& PlayThreadDone;
  // Set by the play thread when its loop has started; the start step waits
  // for it.
  std::atomic<bool>& LoopStarted;
};
