#include "engine/threads/worker_threads.h"

#include "engine/player/ff_base_player.h"
#include "engine/player/player_internals.h"
#include "engine/threads/fail_thread.h"
#include "engine/threads/ff_event_thread.h"
#include "engine/threads/play_thread.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

TWorkerThreads::TWorkerThreads(TFFBasePlayer& player) : player_(player) {}

TWorkerThreads::~TWorkerThreads() {
  StopEventThread();
  JoinPlaybackThreads();
}

void TWorkerThreads::StartEventThread() {
  StopEventThread();
  event_thread_ = std::make_unique<TFFEventThread>(player_);
}

void TWorkerThreads::StopEventThread() {
  if (!event_thread_) return;
  event_thread_->Terminate();
  event_thread_->WaitFor();
  event_thread_.reset();
}

void TWorkerThreads::StartPlayThread() {
  std::atomic<bool>& loopStarted = Internals(player_).LoopStarted();
  std::unique_ptr<TPlayThread> previous;
  loopStarted.store(false);
  {
    TLockGuard guard(threads_lock_);
    previous = std::move(play_thread_);
  }
  previous.reset();  // a finished play thread: joined at once
  auto thread = std::make_unique<TPlayThread>(player_);
  {
    TLockGuard guard(threads_lock_);
    play_thread_ = std::move(thread);
  }
  // The opener (often the read thread, whose next packets the first picture
  // waits for) looks again every millisecond: the loop starts within one or
  // two.
  WaitWhileServing([&loopStarted] { return loopStarted.load(); }, kInfinite, 1, true);
}

void TWorkerThreads::StartFailThread(TVideoState* is, bool waitForOpen) {
  std::unique_ptr<TFailThread> previous;
  {
    TLockGuard guard(threads_lock_);
    previous = std::move(fail_thread_);
  }
  previous.reset();
  auto thread = std::make_unique<TFailThread>(player_, is, waitForOpen);
  TLockGuard guard(threads_lock_);
  fail_thread_ = std::move(thread);
}

void TWorkerThreads::JoinPlaybackThreads() {
  std::unique_ptr<TPlayThread> playThread;
  std::unique_ptr<TFailThread> failThread;
  {
    TLockGuard guard(threads_lock_);
    playThread = std::move(play_thread_);
    failThread = std::move(fail_thread_);
  }
  playThread.reset();
  failThread.reset();
}
