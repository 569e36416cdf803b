#pragma once
// A worker thread with the class library's shape: Start, Terminate and
// Terminated, WaitFor, ThreadId.
//
// Threads: the owner starts, terminates and waits; Execute runs on the new
// thread and polls Terminated(). terminated_ and finished_ are atomics;
// tid_ is written once before Start returns; failure_ is written by the new
// thread before finished_ is set and read after it. join_lock_ serialises
// joining when several threads wait.
//
// Ownership: the owner deletes the object. The destructor terminates and
// waits when the thread still runs, but a subclass that overrides Execute
// must do that in its own destructor, because its members are gone by the
// time the base destructor runs.

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include "platform/lock.h"

class TThread {
 public:
  using Body = std::function<void(TThread& self)>;

  // For subclasses that override Execute.
  TThread() = default;
  // Runs body(*this) as Execute.
  explicit TThread(Body body) : body_(std::move(body)) {}
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts the thread, once. Returns when ThreadId is known.
  void Start();

  // Asks Execute to finish: sets the flag, then calls TerminatedSet.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }

  bool Started() const { return started_.load(); }
  // True once Execute has returned (or thrown).
  bool Finished() const { return finished_.load(); }

  // Waits until the thread has ended and joins it. On the main thread the
  // wait serves main-thread calls every 10 ms (it does not pump messages),
  // so the thread may hand calls to the main thread meanwhile. Calling it from the
  // thread itself throws std::logic_error. Returns at once when the thread
  // never started or was already joined.
  void WaitFor();

  // Kernel thread id (gettid) of the running thread; 0 before Start.
  pid_t ThreadId() const { return tid_.load(); }

  // The exception that ended Execute, if any; valid once Finished.
  std::exception_ptr FatalException() const;

 protected:
  // The thread's work; the default runs the body given to the constructor.
  virtual void Execute();
  // Called by Terminate on the terminating thread, after the flag is set:
  // a subclass wakes up whatever Execute waits on.
  virtual void TerminatedSet() {}

 private:
  void Run();

  Body body_;
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<pid_t> tid_{0};
  std::exception_ptr failure_;
  TLock join_lock_;
};
