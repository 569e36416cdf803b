#include "engine/threads/worker_threads.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/threads/raiser_scope.h"
#include "engine/threads/fail_thread.h"
#include "engine/threads/ff_event_thread.h"
#include "engine/threads/play_thread.h"
#include "platform/locks.h"
#include "platform/main_thread.h"
#include "platform/thread.h"
#include "platform/thread_id.h"

namespace {

// Threads of destroyed players that were still delivering a handler when
// their player went: joined once they have ended. Never destroyed (a thread
// may end during process exit).
TLock& OrphansLock() {
  static TLock lock;
  return lock;
}
std::vector<std::shared_ptr<TThread>>& Orphans() {  // guarded by OrphansLock()
  static auto* orphans = new std::vector<std::shared_ptr<TThread>>;
  return *orphans;
}

// At process exit: waits for each orphan to end (its handler returns, then
// the thread ends on its own) and joins it, so no thread of a destroyed
// player outlives the program. Left to the system: the exiting thread itself
// (exit called from inside a handler) and an orphan still running after
// kExitWaitMs (a handler that does not return).
constexpr uint32_t kExitWaitMs = 5000;

void JoinOrphansAtExit() {
  std::vector<std::shared_ptr<TThread>> orphans;
  {
    TLockGuard guard(OrphansLock());
    orphans.swap(Orphans());
  }
  std::vector<std::shared_ptr<TThread>> left;
  for (auto& thread : orphans) {
    // Polled without serving the main-thread queue: an orphan needs the main
    // thread no more once its handler has returned, and calls still queued
    // at exit belong to objects that may be gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
    while (thread->ThreadId() != CurrentThreadId() && !thread->Finished() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (thread->Finished())
      thread->WaitFor();
    else
      left.push_back(std::move(thread));
  }
  TLockGuard guard(OrphansLock());
  for (auto& thread : left) Orphans().push_back(std::move(thread));
}

// Hands `thread` (still delivering a handler of a player being destroyed)
// to the orphans, terminating it unless it was already; they are joined at
// process exit at the latest.
void Orphan(std::shared_ptr<TThread> thread, bool terminate) {
  if (auto* events = dynamic_cast<TFFEventThread*>(thread.get())) events->Orphan();
  if (terminate) thread->Terminate();
  // The lock is made before the exit join is registered, so it is
  // destroyed after the join has run.
  TLock& lock = OrphansLock();
  static std::once_flag exitJoinRegistered;
  std::call_once(exitJoinRegistered, [] { std::atexit(&JoinOrphansAtExit); });
  TLockGuard guard(lock);
  Orphans().push_back(std::move(thread));
}

void JoinEndedOrphans() {
  std::vector<std::shared_ptr<TThread>> ended;
  {
    TLockGuard guard(OrphansLock());
    auto& orphans = Orphans();
    for (auto it = orphans.begin(); it != orphans.end();) {
      if ((*it)->Finished()) {
        ended.push_back(std::move(*it));
        it = orphans.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The joins happen here, outside the lock, as the pointers go.
}

}  // namespace

TWorkerThreads::TWorkerThreads(TFFBasePlayer& player, TPlaybackThreadHost& host,
                               const TPlaybackThreadShared& shared)
    : player_(player), host_(host), shared_(shared) {
  JoinEndedOrphans();
}

TWorkerThreads::~TWorkerThreads() {
  StopEventThread();
  JoinPlaybackThreads();
}

void TWorkerThreads::Dispose(std::shared_ptr<TThread> thread, bool joinUnfinished) {
  if (!thread) return;
  if (TRaiserScope::DeliveringHere(thread.get())) {
    if (destroying_) {
      Orphan(std::move(thread), true);
      return;
    }
    thread->Terminate();
    TLockGuard guard(threads_lock_);
    retired_.push_back(std::move(thread));
    return;
  }
  if (!joinUnfinished && !thread->Finished()) {
    TLockGuard guard(threads_lock_);
    retired_.push_back(std::move(thread));
    return;
  }
  thread->Terminate();
  thread->WaitFor();
}

void TWorkerThreads::JoinRetired(bool waitForAll) {
  std::vector<std::shared_ptr<TThread>> joining;
  {
    TLockGuard guard(threads_lock_);
    for (auto it = retired_.begin(); it != retired_.end();) {
      const bool take = (*it)->Finished() ||
                        (waitForAll && !TRaiserScope::DeliveringHere(it->get()));
      if (take) {
        joining.push_back(std::move(*it));
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& thread : joining) {
    thread->Terminate();
    thread->WaitFor();
  }
  if (newest_retired_event_ && newest_retired_event_->Finished()) newest_retired_event_.reset();
  if (destroying_) {
    // What is left delivers a handler up this stack: it outlives the player.
    std::vector<std::shared_ptr<TThread>> left;
    {
      TLockGuard guard(threads_lock_);
      left.swap(retired_);
    }
    for (auto& thread : left) Orphan(std::move(thread), false);
    newest_retired_event_.reset();
  }
  JoinEndedOrphans();
}

void TWorkerThreads::StartEventThread() {
  StopEventThread();
  // The newest retired notification thread may still be inside a handler:
  // the new one delivers after it.
  event_thread_ = std::make_shared<TFFEventThread>(player_, host_, shared_.Notifications,
                                                   newest_retired_event_);
  newest_retired_event_.reset();
}

void TWorkerThreads::StopEventThread() {
  if (event_thread_) {
    std::shared_ptr<TFFEventThread> thread = std::move(event_thread_);
    if (TRaiserScope::DeliveringHere(thread.get()) && !destroying_) newest_retired_event_ = thread;
    Dispose(std::move(thread), true);
  }
  JoinRetired(IsMainThread() || destroying_);
}

void TWorkerThreads::StartPlayThread() {
  std::atomic<bool>& loopStarted = shared_.LoopStarted;
  std::shared_ptr<TPlayThread> previous;
  loopStarted.store(false);
  {
    TLockGuard guard(threads_lock_);
    previous = std::move(play_thread_);
  }
  Dispose(std::move(previous), false);  // a finished play thread: joined at once
  auto thread = std::make_shared<TPlayThread>(player_, host_, shared_);
  {
    TLockGuard guard(threads_lock_);
    play_thread_ = std::move(thread);
  }
  // The opener (often the read thread, whose next packets the first picture
  // waits for) looks again every millisecond: the loop starts within one or
  // two.
  WaitWhileServing([&loopStarted] { return loopStarted.load(); }, kInfinite, 1, true);
}

void TWorkerThreads::StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) {
  std::shared_ptr<TFailThread> previous;
  {
    TLockGuard guard(threads_lock_);
    previous = std::move(fail_thread_);
  }
  Dispose(std::move(previous), false);
  auto thread = std::make_shared<TFailThread>(player_, host_, is, taker);
  TLockGuard guard(threads_lock_);
  fail_thread_ = std::move(thread);
}

void TWorkerThreads::JoinPlaybackThreads() {
  std::shared_ptr<TPlayThread> playThread;
  std::shared_ptr<TFailThread> failThread;
  {
    TLockGuard guard(threads_lock_);
    playThread = std::move(play_thread_);
    failThread = std::move(fail_thread_);
  }
  Dispose(std::move(playThread), true);
  Dispose(std::move(failThread), true);
  JoinRetired(true);
}

void TWorkerThreads::PrepareForDestruction() { destroying_ = true; }
