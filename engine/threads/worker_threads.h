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
// - JoinPlaybackThreads: the application's thread (stop, destruction).
// Locks: threads_lock_ guards play_thread_ and fail_thread_ (held only to
// move the owning pointers, never while a thread is joined). event_thread_
// is used by one thread at a time: the start step creates it, the stop and
// the destructor end it after the start step is done.
//
// Ownership: owns the three thread objects. A finished play or fail thread
// is joined and freed when the next one starts, by JoinPlaybackThreads and
// by the destructor.

#include <memory>
#include <mutex>
#include "platform/locks.h"

class TFFBasePlayer;
class TFFEventThread;
class TPlayThread;
class TFailThread;
struct TVideoState;

class TWorkerThreads {
 public:
  explicit TWorkerThreads(TFFBasePlayer& player);
  ~TWorkerThreads();
  TWorkerThreads(const TWorkerThreads&) = delete;
  TWorkerThreads& operator=(const TWorkerThreads&) = delete;

  // Replaces the notification thread by a new one.
  void StartEventThread();
  void StopEventThread();
  // Joins a finished play thread, starts a new one and waits until its loop
  // has started (the player's LoopStarted flag).
  void StartPlayThread();
  // Joins a finished fail thread and starts one that reports the failed
  // open of `is` (and frees it unless an opener waits for it).
  void StartFailThread(TVideoState* is, bool waitForOpen);
  // Joins the play and fail threads.
  void JoinPlaybackThreads();

 private:
  TFFBasePlayer& player_;
  std::unique_ptr<TFFEventThread> event_thread_;
  TLock threads_lock_;
  std::unique_ptr<TPlayThread> play_thread_ SUITE_GUARDED_BY(threads_lock_);
  std::unique_ptr<TFailThread> fail_thread_ SUITE_GUARDED_BY(threads_lock_);
};
