#pragma once
// Hand-off of calls to the application's main thread.
//
// Threads: any thread calls CallInMainThread. The main thread serves the
// queue: from the application's event loop (the wake-up hook asks the loop to
// call ServeMainThreadCalls), from PumpMessages, and from every wait of the
// main thread for a worker (WaitWhileServing). The queue, its condition and
// the switch are process-wide; the queue is guarded by one internal lock, the
// hooks by another. No hook and no queued call runs while either lock is held.
//
// The main thread is the process's initial thread unless InitMainThread
// names another one.

#include <functional>
#include <sys/types.h>

#include "platform/event.h"
#include "platform/export.h"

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

// Turns the switch off for the lifetime of the guard and restores the
// previous value afterwards.
class TMainThreadCallsOff {
 public:
  TMainThreadCallsOff() : previous_(MainThreadCallsEnabled()) { SetMainThreadCallsEnabled(false); }
  ~TMainThreadCallsOff() { SetMainThreadCallsEnabled(previous_); }
  TMainThreadCallsOff(const TMainThreadCallsOff&) = delete;
  TMainThreadCallsOff& operator=(const TMainThreadCallsOff&) = delete;

 private:
  bool previous_;
};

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
