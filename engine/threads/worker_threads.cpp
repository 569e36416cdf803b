#include "engine/threads/worker_threads.h"

#include "engine/player/ff_base_player.h"
#include "engine/player/player_internals.h"
#include "engine/threads/raiser_scope.h"
#include "engine/threads/fail_thread.h"
#include "engine/threads/ff_event_thread.h"
#include "engine/threads/play_thread.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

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

TWorkerThreads::TWorkerThreads(TFFBasePlayer& player) : player_(player) { JoinEndedOrphans(); }

TWorkerThreads::~TWorkerThreads() {
  StopEventThread();
  JoinPlaybackThreads();
}

void TWorkerThreads::Dispose(std::shared_ptr<TThread> thread, bool joinUnfinished) {
  if (!thread) return;
  if (TRaiserScope::DeliveringHere(thread.get())) {
    if (destroying_) {
      if (auto* events = dynamic_cast<TFFEventThread*>(thread.get())) events->Orphan();
      thread->Terminate();
      TLockGuard guard(OrphansLock());
      Orphans().push_back(std::move(thread));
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
    for (auto& thread : left) {
      if (auto* events = dynamic_cast<TFFEventThread*>(thread.get())) events->Orphan();
      TLockGuard guard(OrphansLock());
      Orphans().push_back(std::move(thread));
    }
    newest_retired_event_.reset();
  }
  JoinEndedOrphans();
}

void TWorkerThreads::StartEventThread() {
  StopEventThread();
  // The newest retired notification thread may still be inside a handler:
  // the new one delivers after it.
  event_thread_ = std::make_shared<TFFEventThread>(player_, newest_retired_event_);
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
  std::atomic<bool>& loopStarted = Internals(player_).LoopStarted();
  std::shared_ptr<TPlayThread> previous;
  loopStarted.store(false);
  {
    TLockGuard guard(threads_lock_);
    previous = std::move(play_thread_);
  }
  Dispose(std::move(previous), false);  // a finished play thread: joined at once
  auto thread = std::make_shared<TPlayThread>(player_);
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
  auto thread = std::make_shared<TFailThread>(player_, is, taker);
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
