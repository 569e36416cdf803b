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

enum class TWaitResult { wrSignaled, wrTimeout };

class SUITE_API TEvent {
 public:
  explicit TEvent(bool initialState = false) : state_(initialState) {}
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  // Signals the event and releases every waiter; it stays signalled until
  // ResetEvent.
  void SetEvent();
  void ResetEvent();
  bool IsSet() const;

  // Waits until the event is signalled or timeoutMs milliseconds have passed
  // (kInfinite: no limit; 0: only tests the state).
  TWaitResult WaitFor(uint32_t timeoutMs = kInfinite);

 private:
  mutable TLock lock_;
  std::condition_variable changed_;
  bool state_ SUITE_GUARDED_BY(lock_);
};
