#include "platform/event.h"

#include <chrono>

void TEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    state_ = true;
  }
  changed_.notify_all();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(lock_);
  state_ = false;
}

bool TEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(lock_);
  return state_;
}

TWaitResult TEvent::WaitFor(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(lock_);
  if (timeoutMs == kInfinite) {
    changed_.wait(lock, [this] { return state_; });
    return TWaitResult::wrSignaled;
  }
  const bool signaled =
      changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_; });
  return signaled ? TWaitResult::wrSignaled : TWaitResult::wrTimeout;
}
