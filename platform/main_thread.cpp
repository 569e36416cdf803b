#include "platform/main_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/lock.h"
#include "platform/thread_id.h"

namespace {

// One call handed to the main thread. A waited-for call lives on the stack
// of the worker that waits for it; the queue holds pointers only while state
// is kQueued. A posted call (owner set, posted true) belongs to the queue
// until it is served or cancelled, then to the server.
struct PendingCall {
  enum State { kQueued, kRunning, kDone };
  std::function<void()> call;
  State state = kQueued;       // guarded by QueueLock()
  std::exception_ptr failure;  // written by the runner before kDone
  bool posted = false;
  const void* owner = nullptr;
};

// Function-local statics: usable from other units' static initialisation.
TLock& QueueLock() {
  static TLock lock;
  return lock;
}
// Notified when a call is queued or done and when the switch changes.
std::condition_variable& QueueChanged() {
  static std::condition_variable changed;
  return changed;
}
std::deque<PendingCall*>& Queue() {  // guarded by QueueLock()
  static std::deque<PendingCall*> queue;
  return queue;
}

TLock& HookLock() {
  static TLock lock;
  return lock;
}
std::function<void()>& WakeUpHook() {  // guarded by HookLock()
  static std::function<void()> hook;
  return hook;
}
std::function<void()>& PumpHook() {  // guarded by HookLock()
  static std::function<void()> hook;
  return hook;
}

std::function<void()> CopyHook(std::function<void()>& hook) {
  TLockGuard lock(HookLock());
  return hook;
}

// Owner of the posted call the main thread runs now (nullptr: none).
const void* running_owner = nullptr;  // guarded by QueueLock()

std::atomic<bool> calls_enabled{true};
std::atomic<pid_t> main_thread_id{0};  // 0 = the process's initial thread

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, capped at step (deadline max = none).
std::chrono::milliseconds NextStep(Clock::time_point deadline, uint32_t stepMs) {
  const std::chrono::milliseconds step(stepMs);
  if (deadline == Clock::time_point::max()) return step;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::clamp(left, std::chrono::milliseconds(0), step);
}

Clock::time_point DeadlineAfter(uint32_t timeoutMs) {
  if (timeoutMs == kInfinite) return Clock::time_point::max();
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

void ServeStep(bool pumpMessages) {
  if (pumpMessages)
    PumpMessages();
  else
    ServeMainThreadCalls();
}

}  // namespace

void InitMainThread() { main_thread_id.store(CurrentThreadId()); }

// The process's initial thread, read once at start-up: getpid() is a system
// call and the log output asks for the main thread once per line.
const pid_t initial_thread_id = getpid();

pid_t MainThreadId() {
  const pid_t id = main_thread_id.load();
  return id != 0 ? id : initial_thread_id;
}

bool IsMainThread() { return CurrentThreadId() == MainThreadId(); }

bool MainThreadCallsEnabled() { return calls_enabled.load(); }

void SetMainThreadCallsEnabled(bool enabled) {
  {
    // Under the queue lock, so a waiting caller cannot miss the change
    // between testing the switch and going to sleep.
    TLockGuard lock(QueueLock());
    calls_enabled.store(enabled);
  }
  QueueChanged().notify_all();
}

bool CallInMainThread(std::function<void()> call) {
  return CallInMainThread(std::move(call), nullptr);
}

bool CallInMainThread(std::function<void()> call, const std::function<bool()>& abandon) {
  if (IsMainThread()) {
    call();
    return true;
  }
  if (!calls_enabled.load()) return false;
  PendingCall pending;
  pending.call = std::move(call);
  {
    TLockGuard lock(QueueLock());
    Queue().push_back(&pending);
  }
  QueueChanged().notify_all();
  if (auto wake = CopyHook(WakeUpHook())) wake();

  TUniqueLock lock(QueueLock());
  for (;;) {
    if (pending.state == PendingCall::kDone) break;
    if (pending.state == PendingCall::kQueued) {
      bool dropIt = !calls_enabled.load();
      if (!dropIt && abandon) {
        // The check may call into its owner: not under the queue lock.
        lock.unlock();
        dropIt = abandon();
        lock.lock();
        dropIt = dropIt && pending.state == PendingCall::kQueued;
      }
      if (dropIt) {
        auto& queue = Queue();
        queue.erase(std::find(queue.begin(), queue.end(), &pending));
        return false;
      }
    }
    if (abandon)
      QueueChanged().wait_for(lock.Std(), std::chrono::milliseconds(10));
    else
      QueueChanged().wait(lock.Std());
  }
  if (pending.failure) std::rethrow_exception(pending.failure);
  return true;
}

void PostToMainThread(const void* owner, std::function<void()> call) {
  auto* pending = new PendingCall;
  pending->call = std::move(call);
  pending->posted = true;
  pending->owner = owner;
  {
    TLockGuard lock(QueueLock());
    Queue().push_back(pending);
  }
  QueueChanged().notify_all();
  if (auto wake = CopyHook(WakeUpHook())) wake();
}

void CancelMainThreadPosts(const void* owner) {
  const bool onMain = IsMainThread();
  TUniqueLock lock(QueueLock());
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if ((*it)->posted && (*it)->owner == owner) {
      delete *it;
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
  if (onMain) return;  // a running post of the owner is further up this stack
  while (running_owner == owner) QueueChanged().wait(lock.Std());
}

bool ServeMainThreadCalls() {
  if (!IsMainThread()) return false;
  bool served = false;
  for (;;) {
    PendingCall* pending;
    const void* outerOwner;
    {
      TLockGuard lock(QueueLock());
      if (Queue().empty()) break;
      pending = Queue().front();
      Queue().pop_front();
      pending->state = PendingCall::kRunning;
      outerOwner = running_owner;
      if (pending->posted) running_owner = pending->owner;
    }
    if (pending->posted) {
      try {
        pending->call();
      } catch (...) {
      }
      delete pending;
      {
        TLockGuard lock(QueueLock());
        running_owner = outerOwner;
      }
      QueueChanged().notify_all();
      served = true;
      continue;
    }
    try {
      pending->call();
    } catch (...) {
      pending->failure = std::current_exception();
    }
    {
      TLockGuard lock(QueueLock());
      pending->state = PendingCall::kDone;  // pending may be gone after this
    }
    QueueChanged().notify_all();
    served = true;
  }
  return served;
}

int PendingMainThreadCalls() {
  TLockGuard lock(QueueLock());
  return static_cast<int>(Queue().size());
}

void SetMainThreadWakeUpHook(std::function<void()> hook) {
  TLockGuard lock(HookLock());
  WakeUpHook() = std::move(hook);
}

void SetPumpMessagesHook(std::function<void()> hook) {
  TLockGuard lock(HookLock());
  PumpHook() = std::move(hook);
}

void PumpMessages() {
  if (!IsMainThread()) return;
  if (auto pump = CopyHook(PumpHook())) pump();
  ServeMainThreadCalls();
}

bool WaitWhileServing(const std::function<bool()>& done, uint32_t timeoutMs, uint32_t stepMs,
                      bool pumpMessages) {
  const bool on_main = IsMainThread();
  const auto deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    if (on_main) ServeStep(pumpMessages);
    const auto step = NextStep(deadline, stepMs);
    if (on_main) {
      TUniqueLock lock(QueueLock());
      QueueChanged().wait_for(lock.Std(), step, [] { return !Queue().empty(); });
    } else {
      std::this_thread::sleep_for(step);
    }
  }
}

TWaitResult WaitWhileServing(TEvent& event, uint32_t timeoutMs, uint32_t stepMs,
                             bool pumpMessages) {
  const bool on_main = IsMainThread();
  const auto deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    const auto step = NextStep(deadline, stepMs);
    if (event.WaitFor(static_cast<uint32_t>(step.count())) == TWaitResult::wrSignaled)
      return TWaitResult::wrSignaled;
    if (Clock::now() >= deadline) return TWaitResult::wrTimeout;
    if (on_main) ServeStep(pumpMessages);
  }
}
