#include "logging/log_queue.h"
#include "platform/lock.h"

TLogQueue::TLogQueue() : slots_(new TLogEntry[kSlots]) {}

TLogQueue::~TLogQueue() {
  Clear();
  // A thread still inside an operation finishes before the ring goes away.
  TLockGuard lock(lock_);
}

void TLogQueue::Push(TLogEntry&& entry) {
  TLockGuard lock(lock_);
  const bool wasEmpty = head_ == tail_;
  const int slot = tail_;
  tail_ = Next(tail_);
  if (tail_ == head_) {
    // Full: drop the oldest entry to make room.
    slots_[head_].Clear();
    head_ = Next(head_);
  }
  slots_[slot] = std::move(entry);
  // A non-empty ring always has the event set (Pop resets it only when it
  // leaves the ring empty), so only the first entry needs to signal.
  if (wasEmpty) ready_.SetEvent();
}

bool TLogQueue::Pop(TLogEntry& out) {
  TLockGuard lock(lock_);
  bool taken = false;
  if (head_ != tail_) {
    out = std::move(slots_[head_]);
    slots_[head_].Clear();
    head_ = Next(head_);
    taken = true;
  }
  if (head_ == tail_) ready_.ResetEvent();
  return taken;
}

bool TLogQueue::TakeByThread(TLogEntry& out, uint32_t threadId) {
  TLockGuard lock(lock_);
  for (int i = head_; i != tail_; i = Next(i)) {
    if (slots_[i].ThreadID == threadId) {
      out = std::move(slots_[i]);
      RemoveAt(i);
      return true;
    }
  }
  return false;
}

void TLogQueue::RemoveAt(int index) {
  TLockGuard lock(lock_);
  slots_[index].Clear();
  if (index == head_) {
    head_ = Next(head_);
  } else if (Next(index) == tail_) {
    tail_ = index;
  } else {
    tail_ = tail_ == 0 ? kSlots - 1 : tail_ - 1;
    for (int e = index; e != tail_; e = Next(e)) slots_[e] = std::move(slots_[Next(e)]);
    slots_[tail_].Clear();
  }
}

void TLogQueue::Clear() {
  TLockGuard lock(lock_);
  head_ = 0;
  tail_ = 0;
  for (int i = 0; i < kSlots; ++i) slots_[i].Clear();
  ready_.SetEvent();
}

int TLogQueue::Count() const {
  TLockGuard lock(lock_);
  return (tail_ - head_ + kSlots) % kSlots;
}
