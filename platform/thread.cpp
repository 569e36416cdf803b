/*
 * Takes a worker from the handshake in Start, through Run, which captures an exception from
 * Execute, to the join in WaitFor. Terminate only sets a flag and calls TerminatedSet, so Execute
 * has to notice and return.
 */
#include "platform/thread.h"

#include <future>
#include <stdexcept>

#include "platform/lock.h"
#include "platform/main_thread.h"
#include "platform/thread_id.h"

TThread::~TThread() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  if (started_.exchange(true)) throw std::logic_error("Thread already started");
  std::promise<void> started;
  std::future<void> known = started.get_future();
  thread_ = std::thread([this, started = std::move(started)]() mutable {
    tid_.store(CurrentThreadId());  // before Execute, which may ask for it
    started.set_value();
    Run();
  });
  // Until tid_ is stored, WaitFor's self-wait check would compare against 0.
  known.wait();
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    failure_ = std::current_exception();
  }
  finished_.store(true);
}

void TThread::Execute() {
  if (body_) body_(*this);
}

void TThread::Terminate() {
  terminated_.store(true);
  TerminatedSet();
}

void TThread::WaitFor() {
  if (!started_) return;
  if (CurrentThreadId() == tid_.load()) throw std::logic_error("Thread cannot wait for itself");
  // Joining directly would deadlock if the worker were blocked in CallInMainThread.
  if (IsMainThread()) WaitWhileServing([this] { return Finished(); }, kInfinite, 10, false);
  // A second waiter finds the thread no longer joinable and returns.
  TLockGuard lock(join_lock_);
  if (thread_.joinable()) thread_.join();
}

std::exception_ptr TThread::FatalException() const {
  return finished_.load() ? failure_ : nullptr;
}
