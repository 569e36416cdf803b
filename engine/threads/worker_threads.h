#pragma once
// TWorkerThreads: the worker threads of one player's playbacks: the
// notification thread (TFFEventThread), the play thread (TPlayThread) and the
// fail thread (TFailThread). The player owns one, created with it.
//
// Threads:
// - StartEventThread and StartPlayThread run on the start step's thread
//   (the opener for a waited open, else the read thread); StartPlayThread
//   returns once the play loop has started (serving marshalled calls on the
//   main thread meanwhile).
// - StopEventThread: the application's thread or the start step's thread;
//   it terminates and frees the notification thread (on the main thread it
//   serves marshalled calls while it waits).
// - StartFailThread: the read thread (or the opener with OpenInCallerThread)
//   after an open failed.
// - JoinPlaybackThreads, PrepareForDestruction: the application's thread
//   (stop, destruction), which may be inside one of the player's handlers.
// Locks: threads_lock_ guards play_thread_, fail_thread_ and retired_ (held
// only to move the owning pointers, never while a thread is joined).
// event_thread_ and newest_retired_event_ are used by one thread at a time:
// the start step creates the thread, the stop and the destructor end it
// after the start step is done.
//
// Retiring: a thread is never waited for from inside a handler it waits for
// itself (TRaiserScope::DeliveringHere): an Open or a destruction from
// OnState, OnPosition or OnOpenFailed would wait for ever (or, on the
// raising thread, for itself). Such a thread is terminated and kept in
// retired_; it ends once the handler returns and is joined by a later call
// (every operation joins the retired threads that have ended; the main
// thread and the destruction wait for the others unless they are still
// delivering here). During destruction (PrepareForDestruction) a
// notification thread still delivering is orphaned and handed to a
// process-wide list that joins it after it ended (when a player is made or
// destroyed, and at process exit, which waits for it). A replaced play or fail
// thread that has not ended is retired too, so no start step waits for a
// thread that may be waiting for the main thread.
//
// Built from the player's thread host (thread_host.h) and the objects the
// threads share with the player (TPlaybackThreadShared), which it hands to
// the threads it starts; the published player is the threads' sender.
//
// Ownership: owns the thread objects (shared with a successor notification
// thread, which waits for its retired predecessor).

#include <memory>
#include <mutex>
#include <vector>

#include "engine/open/open_plan.h"
#include "engine/threads/thread_host.h"
#include "platform/locks.h"

class TFFBasePlayer;
class TFFEventThread;
class TPlayThread;
class TFailThread;
class TThread;
struct TVideoState;

class TWorkerThreads {
 public:
  // host and shared belong to the player and outlive this object.
  TWorkerThreads(TFFBasePlayer& player, TPlaybackThreadHost& host,
                 const TPlaybackThreadShared& shared);
  ~TWorkerThreads();
  TWorkerThreads(const TWorkerThreads&) = delete;
  TWorkerThreads& operator=(const TWorkerThreads&) = delete;

  // Replaces the notification thread by a new one.
  void StartEventThread();
  void StopEventThread();
  // Joins a finished play thread, starts a new one and waits until its loop
  // has started (the shared LoopStarted flag).
  void StartPlayThread();
  // Starts a fail thread that reports the failed open of `is` (and frees it
  // when the open phase takes the outcome); the previous one is joined or
  // retired.
  void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker);
  // Joins the play and fail threads and the retired ones (except those
  // delivering a handler on the calling thread's stack).
  void JoinPlaybackThreads();
  // From here on, threads that cannot be joined are orphaned instead of
  // retired. First step of the player's destruction.
  void PrepareForDestruction();

 private:
  // Ends `thread`: joins it, or retires (orphans) it when it delivers a
  // handler on this thread's stack. With joinUnfinished false an unfinished
  // thread is retired as well.
  void Dispose(std::shared_ptr<TThread> thread, bool joinUnfinished);
  // Joins the retired threads that have ended; with waitForAll (main thread,
  // destruction) also the others that do not deliver here.
  void JoinRetired(bool waitForAll);

  TFFBasePlayer& player_;
  TPlaybackThreadHost& host_;
  const TPlaybackThreadShared shared_;
  std::shared_ptr<TFFEventThread> event_thread_;
  std::shared_ptr<TFFEventThread> newest_retired_event_;
  bool destroying_ = false;
  TLock threads_lock_;
  std::shared_ptr<TPlayThread> play_thread_ SUITE_GUARDED_BY(threads_lock_);
  std::shared_ptr<TFailThread> fail_thread_ SUITE_GUARDED_BY(threads_lock_);
  std::vector<std::shared_ptr<TThread>> retired_ SUITE_GUARDED_BY(threads_lock_);
};
