#pragma once
// What every component of the suite shares: the export mark of the shared
// library, the lock idiom and its annotations, the manual-reset event, the
// log levels, the base class of the components (TFFBaseComponent), their
// event slots (TEventHandler), the hand-off of calls to the application's
// main thread, and the running program's folder and file sizes.
//
// Threads: each class and function below says which threads may call it.
// The main-thread hand-off: any thread calls CallInMainThread and
// PostToMainThread; the main thread serves the queue, from the
// application's event loop (the wake-up hook asks the loop to call
// ServeMainThreadCalls), from PumpMessages, and from every wait of the main
// thread for a worker (WaitWhileServing). The queue, its condition and the
// switch are process-wide; the queue is guarded by one internal lock, the
// hooks by another. No hook and no queued call runs while either lock is
// held. The main thread is the process's initial thread unless
// InitMainThread names another one.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

/// SUITE_API marks what the suite's shared library exports: the classes and
/// functions the public headers (include/mediasuite/) give an application.
/// Everything else stays inside the library (built with hidden visibility).
#define SUITE_API __attribute__((visibility("default")))

// Annotations for clang's thread-safety analysis (-Wthread-safety). Other
// compilers see nothing. A lock type is a capability; a field names the lock
// that guards it (SUITE_GUARDED_BY); a function that expects a lock held says
// so (SUITE_REQUIRES) and, by the naming rule, ends in _Locked.
#if defined(__clang__)
/// One annotation: an attribute for clang.
#define SUITE_THREAD_ANNOTATION(x) __attribute__((x))
#else
/// One annotation: nothing for other compilers.
#define SUITE_THREAD_ANNOTATION(x)
#endif

/// A lock type (the analysis' capability).
#define SUITE_CAPABILITY(name) SUITE_THREAD_ANNOTATION(capability(name))
/// A guard that holds a lock for its scope.
#define SUITE_SCOPED_CAPABILITY SUITE_THREAD_ANNOTATION(scoped_lockable)
/// The field is read and written only while `lock` is held.
#define SUITE_GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(guarded_by(lock))
/// What the pointer points to is touched only while `lock` is held.
#define SUITE_PT_GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(pt_guarded_by(lock))
/// The function expects the locks held.
#define SUITE_REQUIRES(...) SUITE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// The function takes the locks and returns holding them.
#define SUITE_ACQUIRE(...) SUITE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
/// The function takes the lock when it returns the given value.
#define SUITE_TRY_ACQUIRE(...) SUITE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
/// The function releases the locks.
#define SUITE_RELEASE(...) SUITE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
/// The function must be called without the locks (it takes them itself).
#define SUITE_EXCLUDES(...) SUITE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
/// The function returns a reference to `lock`.
#define SUITE_RETURN_CAPABILITY(lock) SUITE_THREAD_ANNOTATION(lock_returned(lock))
/// The analysis does not look into the function.
#define SUITE_NO_THREAD_SAFETY_ANALYSIS SUITE_THREAD_ANNOTATION(no_thread_safety_analysis)

// The suite's one locking idiom: a lock type that clang's thread-safety
// analysis knows (TLock, and the re-entrant TCriticalSection), taken only
// through a scoped guard (TLockGuard, or TUniqueLock where a condition
// variable waits), never by hand-paired lock/unlock calls. Each lock's
// declaration says what it guards, and each guarded field names its lock
// (SUITE_GUARDED_BY).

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

// A re-entrant lock with the class library's names: the owning thread may
// enter again and must leave as often as it entered. It meets the standard
// Lockable requirements; take it with TLockGuard, which the thread-safety
// analysis understands. Any thread.
class SUITE_CAPABILITY("mutex") SUITE_API TCriticalSection {
 public:
  // Takes the lock, waiting as long as it takes.
  void Enter() SUITE_ACQUIRE() { mutex_.lock(); }
  // Leaves it once (the owner only).
  void Leave() SUITE_RELEASE() { mutex_.unlock(); }
  // Takes the lock when it is free; whether it did.
  bool TryEnter() SUITE_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

  // Enter, Leave and TryEnter under the standard names.
  void lock() SUITE_ACQUIRE() { Enter(); }
  // @copydoc lock()
  void unlock() SUITE_RELEASE() { Leave(); }
  // @copydoc lock()
  bool try_lock() SUITE_TRY_ACQUIRE(true) { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
};

// Wait time meaning "no time-out".
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// How a wait ended: the event was signalled, or the time ran out.
enum class TWaitResult { wrSignaled, wrTimeout };

// A manual-reset event with timed waits; the players' waits take one
// (WaitWhileServing). Any thread sets, resets and waits. state_ is guarded
// by lock_; changed_ is notified on every SetEvent.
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

// Log levels, most severe first; a logger passes the messages up to its
// LogLevel. The library's numeric level is (ordinal - 1) x 8.
enum TLogLevel {
  llQuiet,
  llPanic,
  llFatal,
  llError,
  llWarning,
  llInfo,
  llVerbose,
  llDebug,
  llTrace,
};

// Library log flags (TFFLogger::Flags), one bit each: repeats collapsed
// (the library's AV_LOG_SKIP_REPEATED) and the level tag in each line
// (AV_LOG_PRINT_LEVEL).
enum TLogFlag : int { lfSkipRepeated = 1, lfPrintLevel = 2 };
// A set of TLogFlag bits.
using TLogFlags = int;

// The library's numeric level of a TLogLevel: (ordinal - 1) * 8.
constexpr int LibraryLogLevel(TLogLevel level) { return (static_cast<int>(level) - 1) * 8; }

// The base of every component (players, logger, media information,
// memory-access adapter): its name, the two settings and the version text.
//
// Threads: About, Version and the two settings are set by the application's
// thread (normally the main thread). Timeout is read by worker threads while
// they wait for I/O, so both settings are atomics. Name is read by the log
// output thread for line prefixes while the application may rename the
// component, so it is guarded by name_lock_.
class SUITE_API TFFBaseComponent {
 public:
  // Timeout and SecondaryTimeout at creation (milliseconds).
  static constexpr int32_t kDefaultSetting = 30000;

  TFFBaseComponent() = default;
  virtual ~TFFBaseComponent() = default;
  TFFBaseComponent(const TFFBaseComponent&) = delete;
  TFFBaseComponent& operator=(const TFFBaseComponent&) = delete;

  // Free text for the application; empty at creation.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& value) { about_ = value; }

  // The suite's version, "7.0".
  std::string Version() const { return "7.0"; }

  // I/O time-out in milliseconds (30000 at creation). The player bounds every
  // blocking library call by it: an open whose input delivers nothing for
  // that long fails, and a playback whose input stops delivering ends on a
  // read error once one read has waited that long, its position held where
  // the data stopped. Both texts (LastErrorMessage and the log) end in
  // "connecting/reading timeout".
  int32_t Timeout() const { return timeout_.load(std::memory_order_relaxed); }
  virtual void SetTimeout(int32_t value) { timeout_.store(value, std::memory_order_relaxed); }

  // Second 32-bit setting of every component (30000 at creation). Derived
  // components may give it a meaning; nothing in the suite reads it.
  int32_t SecondaryTimeout() const { return secondary_timeout_.load(std::memory_order_relaxed); }
  virtual void SetSecondaryTimeout(int32_t value) {
    secondary_timeout_.store(value, std::memory_order_relaxed);
  }

  // The component's name as the application gave it ("RIZovedi").
  std::string Name() const;
  void SetName(const std::string& value);

  // The class name used in log prefixes ("[TRIZovedi.RIZovedi] ").
  virtual std::string ClassName() const { return "TFFBaseComponent"; }

  // On its first call only: sets the x87 control word to 0x133F (all six
  // exceptions masked, extended precision, round to nearest) and masks every
  // SSE exception in MXCSR. Later calls do nothing. Both registers are per
  // thread: the programs call this on their main thread at start-up.
  static void MaskFPUExceptions();

 private:
  std::string about_;
  std::atomic<int32_t> timeout_{kDefaultSetting};
  std::atomic<int32_t> secondary_timeout_{kDefaultSetting};
  mutable TLock name_lock_;
  std::string name_ SUITE_GUARDED_BY(name_lock_);
};

// An event of a component (OnState, OnRead, ...): assign a handler (a
// lambda or any callable of the event's signature; an empty one clears
// it).
//
// Threads: the application assigns (usually the main thread; the player's
// destructor also clears the slots while its notification thread may still
// run). Any engine thread reads it. handler_ is guarded by lock_; a raise
// copies the handler under the lock and calls the copy after releasing it, so
// no handler runs under the lock and a handler may reassign its own slot.
template <typename Signature>
class TEventHandler {
 public:
  // The handler's type.
  using Function = std::function<Signature>;

  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;

  // Assigns a handler; an empty function (or nullptr) clears the slot.
  template <typename F>
  TEventHandler& operator=(F&& handler) {
    Function next(std::forward<F>(handler));
    TLockGuard guard(lock_);
    handler_.swap(next);
    return *this;
  }

  // Whether a handler is assigned ("if OnState is assigned").
  bool Assigned() const {
    TLockGuard guard(lock_);
    return static_cast<bool>(handler_);
  }
  // @copydoc Assigned()
  explicit operator bool() const { return Assigned(); }

  // A copy of the current handler (empty when none is assigned).
  Function Get() const {
    TLockGuard guard(lock_);
    return handler_;
  }

  // Calls the handler, if assigned, on the calling thread. Returns whether a
  // handler ran. Exceptions from the handler pass through.
  template <typename... Args>
  bool operator()(Args&&... args) const {
    Function handler = Get();
    if (!handler) return false;
    handler(std::forward<Args>(args)...);
    return true;
  }

 private:
  mutable TLock lock_;
  Function handler_;
};

// Records the calling thread as the main thread.
SUITE_API void InitMainThread();
// Whether the calling thread is the main thread (the process's initial
// thread unless InitMainThread named another).
SUITE_API bool IsMainThread();
// Kernel thread id of the main thread.
SUITE_API pid_t MainThreadId();

// The process-wide switch, true at start. False means the main thread will
// not serve calls any more (it is shutting down): CallInMainThread then drops
// the call (it never runs a call on another thread than the main thread), a
// call still waiting in the queue is taken back and dropped, and posted calls
// stay queued. Waits of the main thread need not turn it off: they serve the
// queue (WaitWhileServing).
SUITE_API bool MainThreadCallsEnabled();
// @copydoc MainThreadCallsEnabled()
SUITE_API void SetMainThreadCallsEnabled(bool enabled);

// Runs call on the main thread and returns once it has run: true. On the main
// thread the call runs at once. Otherwise the call is queued, the wake-up
// hook is called, and the caller blocks until the main thread has served it.
// An exception thrown by the call is rethrown here, on the caller's thread.
// The call never runs on another thread than the main thread: while
// MainThreadCallsEnabled is false (or once it turns false while the call
// still waits in the queue) the call is dropped and the result is false.
// The caller must not hold anything the main thread may be waiting for.
SUITE_API bool CallInMainThread(std::function<void()> call);
// The same, but while the call still waits in the queue abandon() is asked
// every 10 ms (on the calling thread); when it answers true the call is taken
// back and dropped (false). Once the main thread has started the call, the
// caller waits for its end.
SUITE_API bool CallInMainThread(std::function<void()> call, const std::function<bool()>& abandon);

// Queues call for the main thread and returns at once (any thread, the main
// thread too: the call then runs at its next serving, never inside this
// function). Posted and waited-for calls are served in queue order. owner
// names who the call belongs to (for CancelMainThreadPosts). An exception
// thrown by a posted call is dropped. A posted call is never run on another
// thread; it stays queued while the main thread does not serve.
SUITE_API void PostToMainThread(const void* owner, std::function<void()> call);
// Removes the owner's posted calls that have not started. When one of them
// is running on the main thread and the caller is another thread, waits until
// it has returned.
SUITE_API void CancelMainThreadPosts(const void* owner);

// Main thread only (elsewhere it does nothing and returns false): runs every
// queued call, in queue order. Returns whether any call ran. Safe to call
// again from inside a call it runs.
SUITE_API bool ServeMainThreadCalls();

// Number of calls waiting in the queue.
SUITE_API int PendingMainThreadCalls();

// Installed by the application: called on a worker thread right after it has
// queued a call, to make the main thread's event loop call
// ServeMainThreadCalls soon (Qt: post a queued invocation). Empty = none.
SUITE_API void SetMainThreadWakeUpHook(std::function<void()> hook);

// Installed by the application: processes the main thread's pending window
// messages until none is left (Qt: process pending events; a quit request is
// consumed without acting on it). Empty = none.
SUITE_API void SetPumpMessagesHook(std::function<void()> hook);

// Main thread only (elsewhere it does nothing): calls the pump hook, then
// serves queued calls.
SUITE_API void PumpMessages();

// Waits until done() is true, at most timeoutMs (kInfinite: no limit).
// On the main thread, between steps of at most stepMs it serves queued calls
// (and with pumpMessages also calls the pump hook), so a worker that hands it
// a call is served while it waits; a newly queued call ends the step early.
// On other threads it only polls. Returns done()'s last value.
SUITE_API bool WaitWhileServing(const std::function<bool()>& done,
                                uint32_t timeoutMs = kInfinite, uint32_t stepMs = 10,
                                bool pumpMessages = true);

// Waits for event the same way: it waits on the event for up to stepMs at a
// time and serves (and pumps) on the main thread between steps.
SUITE_API TWaitResult WaitWhileServing(TEvent& event, uint32_t timeoutMs = kInfinite,
                                       uint32_t stepMs = 10, bool pumpMessages = true);

// Size in bytes of the file `name`; -1 when it does not exist, is a folder or
// cannot be looked up. Any thread.
SUITE_API int64_t FileSizeOf(const std::string& name);

// Folder of the running program, with a trailing "/" (where the players
// look for their "LibAV" folder). Any thread.
SUITE_API std::string AppPath();
