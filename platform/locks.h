#pragma once
// Lock classes with the class library's names. Both are re-entrant: the
// owning thread may enter again and must leave as often as it entered. Both
// meet the standard Lockable requirements, so std::lock_guard and
// std::unique_lock work on them.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/event.h"
#include "platform/export.h"

class SUITE_API TCriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }

  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
};

// A lock that can be waited for with a time-out.
//
// Built on a plain mutex and a condition variable instead of
// std::recursive_timed_mutex: the timed lock of the latter goes through
// pthread_mutex_clocklock, which ThreadSanitizer does not see, so it would
// lose track of who holds the lock. owner_ and depth_ are guarded by lock_;
// released_ is notified when depth_ drops to 0.
class SUITE_API TMutex {
 public:
  // Takes the lock, giving up after timeoutMs milliseconds (kInfinite: waits
  // as long as it takes).
  TWaitResult WaitFor(uint32_t timeoutMs = kInfinite);
  void Acquire() { WaitFor(kInfinite); }
  // The owner only, once per successful acquire.
  void Release();

  void lock() { Acquire(); }
  void unlock() { Release(); }
  bool try_lock() { return WaitFor(0) == TWaitResult::wrSignaled; }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  std::thread::id owner_;  // guarded by lock_
  int depth_ = 0;          // guarded by lock_
};
