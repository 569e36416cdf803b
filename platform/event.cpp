/*
 * Implements the event as a flag under a lock plus a condition variable; a successful wait leaves
 * the flag set.
 */
#include "platform/event.h"

#include <chrono>
#include "platform/lock.h"

void TEvent::SetEvent() {
  {
    TLockGuard lock(lock_);
    state_ = true;
  }
  changed_.notify_all();
}

void TEvent::ResetEvent() {
  TLockGuard lock(lock_);
  state_ = false;
}

bool TEvent::IsSet() const {
  TLockGuard lock(lock_);
  return state_;
}

TWaitResult TEvent::WaitFor(uint32_t timeoutMs) {
  TUniqueLock lock(lock_);
  if (timeoutMs == kInfinite) {
    changed_.wait(lock.Std(), [this]() SUITE_REQUIRES(lock_) { return state_; });
    return TWaitResult::wrSignaled;
  }
  // wait_for returns the predicate's final value, so an event set right at the deadline still
  // counts as signalled.
  const bool signaled =
      changed_.wait_for(lock.Std(), std::chrono::milliseconds(timeoutMs), [this]() SUITE_REQUIRES(lock_) { return state_; });
  return signaled ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}
