#pragma once
// A manual-reset event with timed waits.
//
// Threads: any thread sets, resets and waits. state_ is guarded by lock_;
// changed_ is notified on every SetEvent.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/export.h"
#include "platform/lock.h"

// Wait time meaning "no time-out".
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// How a wait ended: the event was signalled, or the time ran out.
enum class TWaitResult { wrSignaled, wrTimeout };

// A manual-reset event with timed waits (see the top of this file); the
// players' waits take one (WaitWhileServing).
class SUITE_API TEvent {
 public:
  // An event, signalled or not.
  explicit TEvent(bool initialState = false) : state_(initialState) {}
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  // Signals the event and releases every waiter; it stays signalled until
  // ResetEvent.
  void SetEvent();
  // Makes the event unsignalled.
  void ResetEvent();
  // Whether the event is signalled.
  bool IsSet() const;

  // Waits until the event is signalled or timeoutMs milliseconds have passed
  // (kInfinite: no limit; 0: only tests the state).
  TWaitResult WaitFor(uint32_t timeoutMs = kInfinite);

 private:
  mutable TLock lock_;
  std::condition_variable changed_;
  bool state_ SUITE_GUARDED_BY(lock_);
};
