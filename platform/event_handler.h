#pragma once
// An application event slot: a std::function that one thread may assign while
// another raises it.
//
// Threads: the application assigns (usually the main thread; the player's
// destructor also clears the slots while its notification thread may still
// run). Any engine thread reads it. handler_ is guarded by lock_; a raise
// copies the handler under the lock and calls the copy after releasing it, so
// no handler runs under the lock and a handler may reassign its own slot.

#include <functional>
#include <mutex>
#include <utility>
#include "platform/lock.h"

// An event of a component (OnState, OnRead, ...): assign a handler (a
// lambda or any callable of the event's signature; an empty one clears
// it). See the top of this file for the threads.
template <typename Signature>
class TEventHandler {
 public:
  // The handler's type.
  using Function = std::function<Signature>;

  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;

  // Assigns a handler; an empty function (or nullptr) clears the slot.
  template <typename F>
  TEventHandler& operator=(F&& handler) {
    Function next(std::forward<F>(handler));
    TLockGuard guard(lock_);
    handler_.swap(next);
    return *this;
  }

  // Whether a handler is assigned ("if OnState is assigned").
  bool Assigned() const {
    TLockGuard guard(lock_);
    return static_cast<bool>(handler_);
  }
  // @copydoc Assigned()
  explicit operator bool() const { return Assigned(); }

  // A copy of the current handler (empty when none is assigned).
  Function Get() const {
    TLockGuard guard(lock_);
    return handler_;
  }

  // Calls the handler, if assigned, on the calling thread. Returns whether a
  // handler ran. Exceptions from the handler pass through.
  template <typename... Args>
  bool operator()(Args&&... args) const {
    Function handler = Get();
    if (!handler) return false;
    handler(std::forward<Args>(args)...);
    return true;
  }

 private:
  mutable TLock lock_;
  Function handler_;
};
