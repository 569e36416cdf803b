#pragma once
// The suite's one locking idiom: a lock type that clang's thread-safety
// analysis knows (TLock, and the re-entrant TCriticalSection and TMutex in
// platform/locks.h), taken only through a scoped guard (TLockGuard, or
// TUniqueLock where a condition variable waits), never by hand-paired
// lock/unlock calls. Each lock's declaration says what it guards, and each
// guarded field names its lock (SUITE_GUARDED_BY).

#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

// A plain (not re-entrant) mutex. Native() is for condition variables only,
// through TUniqueLock.
class SUITE_CAPABILITY("mutex") TLock {
 public:
  void lock() SUITE_ACQUIRE() { mutex_.lock(); }
  void unlock() SUITE_RELEASE() { mutex_.unlock(); }
  bool try_lock() SUITE_TRY_ACQUIRE(true) { return mutex_.try_lock(); }
  std::mutex& Native() { return mutex_; }

 private:
  std::mutex mutex_;
};

// Holds a lock for its scope: TLock, TCriticalSection, TMutex, or any type
// with lock() and unlock().
template <class Lock>
class SUITE_SCOPED_CAPABILITY TLockGuard {
 public:
  explicit TLockGuard(Lock& lock) SUITE_ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
  ~TLockGuard() SUITE_RELEASE() { lock_.unlock(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  Lock& lock_;
};

// Holds a TLock for its scope and lends it to a condition variable's wait
// (Std()); the wait gives the lock up while it sleeps and has it again when
// it returns, so the analysis may take it as held throughout.
class SUITE_SCOPED_CAPABILITY TUniqueLock {
 public:
  explicit TUniqueLock(TLock& lock) SUITE_ACQUIRE(lock) : lock_(lock.Native()) {}
  ~TUniqueLock() SUITE_RELEASE() {}
  TUniqueLock(const TUniqueLock&) = delete;
  TUniqueLock& operator=(const TUniqueLock&) = delete;
  std::unique_lock<std::mutex>& Std() { return lock_; }
  // Gives the lock up for a call that must not run under it, and takes it
  // again.
  void unlock() SUITE_RELEASE() { lock_.unlock(); }
  void lock() SUITE_ACQUIRE() { lock_.lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};
