#pragma once
// TMainThreadCourier: hands calls to the main thread like CallInMainThread,
// but lets the waiting thread give up. A memory connection's reader waits
// for the main thread's handler; when the player aborts the read, the
// reader must return at once even if the main thread is busy elsewhere.
//
// The courier thread (started on the first call that can be interrupted)
// takes one call at a time and blocks in CallInMainThread for it; the caller
// waits for the result and polls the interrupt check. A call whose caller
// gave up still runs later, in order, so it must own everything it touches.
//
// Threads: Run is called by one thread at a time (a stream serves one
// connection, which issues one operation at a time); the courier thread
// runs calls through CallInMainThread; the owner destroys it. lock_ guards
// jobs_, stopping_ and every job's done/failure; changed_ is notified when
// a job is queued or done and when stopping_ is set.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "memio/interrupt_scope.h"
#include "platform/lock.h"

class TMainThreadCourier {
 public:
  TMainThreadCourier() = default;
  // Ends the courier thread after the calls still queued have run. On the
  // main thread it serves main-thread calls while it waits, so a queued call
  // cannot wait for it.
  ~TMainThreadCourier();
  TMainThreadCourier(const TMainThreadCourier&) = delete;
  TMainThreadCourier& operator=(const TMainThreadCourier&) = delete;

  // Runs call on the main thread and returns true once it has run (on the
  // main thread itself, while main-thread calls are off, or without an
  // interrupt check: exactly CallInMainThread). Returns false, without
  // waiting any longer, when interrupt answers true first; the call is then
  // carried out later and its outcome dropped. An exception thrown by the
  // call is rethrown here.
  bool Run(std::function<void()> call, TInterruptCheck interrupt);

 private:
  struct TJob {
    std::function<void()> call;
    bool done = false;             // guarded by the courier's lock_
    std::exception_ptr failure;    // guarded by the courier's lock_
  };

  void Carry();  // the courier thread

  TLock lock_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<TJob>> jobs_ SUITE_GUARDED_BY(lock_);
  bool stopping_ SUITE_GUARDED_BY(lock_) = false;
  bool carrier_done_ SUITE_GUARDED_BY(lock_) = false;
  std::thread thread_;                      // started by the first Run that needs it
};
