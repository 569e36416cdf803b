/*
 * Runs calls on the main thread through a helper thread, so that the caller can stop waiting. Run
 * queues a job and polls, while Carry takes jobs in order, makes the blocking call and marks each
 * one done under lock_.
 */
#include "memio/main_thread_courier.h"

#include <chrono>

#include "platform/lock.h"
#include "platform/main_thread.h"

namespace {

// How often a waiting caller asks its interrupt check.
constexpr std::chrono::milliseconds kPollStep(10);

}  // namespace

TMainThreadCourier::~TMainThreadCourier() {
  {
    TLockGuard hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (!thread_.joinable()) return;
  // A plain join here could deadlock, since Carry may be blocked in CallInMainThread waiting for
  // this very thread.
  if (IsMainThread()) {
    WaitWhileServing(
        [this] {
          TLockGuard hold(lock_);
          return carrier_done_;
        },
        kInfinite, 10, false);
  }
  thread_.join();
}

bool TMainThreadCourier::Run(std::function<void()> call, TInterruptCheck interrupt) {
  if (!interrupt.Assigned() || IsMainThread() || !MainThreadCallsEnabled()) {
    CallInMainThread(std::move(call));
    return true;
  }
  if (interrupt.Interrupted()) return false;

  // Shared between the caller and the courier thread, so the job survives whichever lets go first.
  auto job = std::make_shared<TJob>();
  job->call = std::move(call);
  TUniqueLock lock(lock_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Carry(); });
  jobs_.push_back(job);
  changed_.notify_all();
  while (!job->done) {
    changed_.wait_for(lock.Std(), kPollStep);
    if (job->done) break;
    // The check calls into the player: not under the lock.
    lock.unlock();
    const bool interrupted = interrupt.Interrupted();
    lock.lock();
    // A job that finished while the check ran counts as done, so its result or exception is not
    // lost.
    if (interrupted && !job->done) return false;
  }
  if (job->failure) std::rethrow_exception(job->failure);
  return true;
}

void TMainThreadCourier::Carry() {
  TUniqueLock lock(lock_);
  for (;;) {
    changed_.wait(lock.Std(), [this]() SUITE_REQUIRES(lock_) { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping, nothing left
    std::shared_ptr<TJob> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Released for the blocking call, so that the caller can go on polling and give up.
    lock.unlock();
    std::exception_ptr failure;
    try {
      CallInMainThread(std::move(job->call));
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    job->failure = failure;
    job->done = true;
    changed_.notify_all();
  }
  carrier_done_ = true;
}
