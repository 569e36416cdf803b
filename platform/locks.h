#pragma once
// TMutex, the re-entrant lock with timed waits, with the class library's
// name. The owning thread may enter again and must leave as often as it
// entered. It meets the standard Lockable requirements; take it with
// TLockGuard, which the thread-safety analysis understands. Its sibling
// without timed waits, TCriticalSection, is public (mediasuite/base.h).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "mediasuite/base.h"

// A lock that can be waited for with a time-out.
//
// Built on a plain mutex and a condition variable instead of
// std::recursive_timed_mutex: the timed lock of the latter goes through
// pthread_mutex_clocklock, which ThreadSanitizer does not see, so it would
// lose track of who holds the lock. owner_ and depth_ are guarded by lock_;
// released_ is notified when depth_ drops to 0.
class SUITE_CAPABILITY("mutex") SUITE_API TMutex {
 public:
  // Takes the lock, giving up after timeoutMs milliseconds (kInfinite: waits
  // as long as it takes).
  // (The analysis cannot follow a result of that kind: callers that keep
  // the lock on wrSignaled say so on their own function.)
  TWaitResult WaitFor(uint32_t timeoutMs = kInfinite) SUITE_NO_THREAD_SAFETY_ANALYSIS;
  void Acquire() SUITE_ACQUIRE() { WaitFor(kInfinite); }
  // The owner only, once per successful acquire.
  void Release() SUITE_RELEASE();

  void lock() SUITE_ACQUIRE() { Acquire(); }
  void unlock() SUITE_RELEASE() { Release(); }
  bool try_lock() SUITE_TRY_ACQUIRE(true) { return WaitFor(0) == TWaitResult::wrSignaled; }

 private:
  TLock lock_;
  std::condition_variable released_;
  std::thread::id owner_ SUITE_GUARDED_BY(lock_);
  int depth_ SUITE_GUARDED_BY(lock_) = 0;
};
