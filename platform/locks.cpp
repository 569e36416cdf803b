/*
 * Builds a re-entrant, timed mutex from an owner, a depth count and a condition variable; the
 * inner lock protects only this bookkeeping.
 */
#include "platform/locks.h"

#include <cassert>
#include <chrono>

TWaitResult TMutex::WaitFor(uint32_t timeoutMs) {
  const std::thread::id me = std::this_thread::get_id();
  TUniqueLock lock(lock_);
  // Without this branch an owner entering again would wait for itself.
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return TWaitResult::wrSignaled;
  }
  const auto free = [this]() SUITE_REQUIRES(lock_) { return depth_ == 0; };
  if (timeoutMs == kInfinite) {
    released_.wait(lock.Std(), free);
  } else if (!released_.wait_for(lock.Std(), std::chrono::milliseconds(timeoutMs), free)) {
    return TWaitResult::wrTimeout;
  }
  owner_ = me;
  depth_ = 1;
  return TWaitResult::wrSignaled;
}

void TMutex::Release() {
  {
    TLockGuard lock(lock_);
    assert(depth_ > 0 && owner_ == std::this_thread::get_id());
    if (--depth_ > 0) return;
    owner_ = std::thread::id();
  }
  // Waking one waiter is enough, since only one can become the owner.
  released_.notify_one();
}
