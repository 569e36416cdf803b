#pragma once
// The player's notification queue: a ring of 10 entries (at most 9 pending)
// between the engine's threads and the notification thread (TFFEventThread),
// which raises OnPosition and OnState.
//
// Threads: any engine thread posts (play thread, decoder threads, read
// thread, application thread); the notification thread takes and waits; the
// application's thread clears. lock_ guards entries_, read_ and write_.
// signal_ (manual reset) is set by every post and by Clear, and reset by a
// take that finds or leaves the queue empty; it is only changed under lock_.
//
// Collapsing: a position posted while the newest pending entry is a
// position replaces that entry, so a burst of positions collapses into its
// last value. States and the finish mark are never collapsed (a state
// change posted right after another, such as psEnd and the end action's
// psPause, must reach the application). A full queue drops its oldest
// entry.

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/event.h"
#include "platform/lock.h"

enum TNotificationKind : int32_t { nkNone = 0, nkPosition = 1, nkState = 2, nkFinished = 3 };

struct TPlayerNotification {
  int32_t Kind = nkNone;  // TNotificationKind
  int64_t Value = 0;      // position (µs) or a TPlayState ordinal
};

class TNotificationQueue {
 public:
  static constexpr int kCapacity = 10;

  TNotificationQueue() = default;
  TNotificationQueue(const TNotificationQueue&) = delete;
  TNotificationQueue& operator=(const TNotificationQueue&) = delete;

  void Post(const TPlayerNotification& notification);
  // The oldest pending entry, or Kind nkNone when the queue is empty.
  TPlayerNotification Take();
  // Empties the queue and sets the signal.
  void Clear();
  // Waits up to timeoutMs for the signal.
  TWaitResult Wait(uint32_t timeoutMs) { return signal_.WaitFor(timeoutMs); }
  // Wakes a waiter without posting (used to end the notification thread).
  void Wake() { signal_.SetEvent(); }
  int Count() const;

 private:
  mutable TLock lock_;
  std::array<TPlayerNotification, kCapacity> entries_ SUITE_GUARDED_BY(lock_){};
  int read_ SUITE_GUARDED_BY(lock_) = 0;
  int write_ SUITE_GUARDED_BY(lock_) = 0;
  TEvent signal_{false};
};
