#include "engine/threads/notification_queue.h"
#include "platform/lock.h"

namespace {
int Advance(int index) { return (index + 1) % TNotificationQueue::kCapacity; }
int Previous(int index) {
  return (index + TNotificationQueue::kCapacity - 1) % TNotificationQueue::kCapacity;
}
}  // namespace

void TNotificationQueue::Post(const TPlayerNotification& notification) {
  TLockGuard guard(lock_);
  // Only positions collapse: every state change reaches the application
  // (psEnd followed at once by the end action's psPause must show both).
  if (read_ == write_ || notification.Kind != nkPosition ||
      entries_[Previous(write_)].Kind != nkPosition) {
    write_ = Advance(write_);
    if (write_ == read_) read_ = Advance(read_);
  }
  // Serves both cases: with write_ 4, a position posted after a state advances write_ to 5 and
  // fills slot 4, and a second position overwrites slot 4.
  entries_[Previous(write_)] = notification;
  signal_.SetEvent();
}

TPlayerNotification TNotificationQueue::Take() {
  TLockGuard guard(lock_);
  // An empty take (after Clear or Wake) resets the signal too: else the
  // notification thread's wait returns at once until the next post.
  if (read_ == write_) {
    signal_.ResetEvent();
    return {};
  }
  TPlayerNotification result = entries_[read_];
  entries_[read_] = {};
  read_ = Advance(read_);
  if (read_ == write_) signal_.ResetEvent();
  return result;
}

void TNotificationQueue::Clear() {
  TLockGuard guard(lock_);
  read_ = 0;
  write_ = 0;
  entries_.fill({});
  // Wakes the waiter although nothing is pending; its next Take then returns nkNone.
  signal_.SetEvent();
}

int TNotificationQueue::Count() const {
  TLockGuard guard(lock_);
  return (write_ - read_ + kCapacity) % kCapacity;
}
