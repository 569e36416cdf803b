#pragma once
// TLogQueue: a fixed ring of 128 log entries (at most 127 stored).
//
// Threads: any thread pushes; takers are the library log callback (the
// pending-lines ring) or the output thread (the output ring). Every
// operation runs under lock_, a recursive mutex that guards slots_, head_ and
// tail_. ready_ is set by Push and Clear and reset by Pop once the ring is
// empty; consumers wait on it.
//
// Ownership: the ring owns the entries it stores, with their LongText blocks;
// an entry taken out belongs to the taker.

#include <memory>
#include <mutex>

#include "logging/log_entry.h"
#include "platform/event.h"
#include "platform/locks.h"

class TLogQueue {
 public:
  static constexpr int kSlots = 128;

  TLogQueue();
  ~TLogQueue();
  TLogQueue(const TLogQueue&) = delete;
  TLogQueue& operator=(const TLogQueue&) = delete;

  // Appends the entry. When the ring is full the oldest entry is dropped.
  void Push(TLogEntry&& entry);
  // Takes the oldest entry; false when the ring is empty.
  bool Pop(TLogEntry& out);
  // Takes the oldest entry whose ThreadID is threadId; false when none.
  bool TakeByThread(TLogEntry& out, uint32_t threadId);
  // Removes the entry at ring index `index`, keeping the others in order.
  void RemoveAt(int index);
  // Drops every entry.
  void Clear();

  // Number of stored entries.
  int Count() const;
  // Set while entries may be waiting (see the class comment).
  TEvent& Ready() { return ready_; }

 private:
  static int Next(int index) { return (index + 1) % kSlots; }

  mutable TCriticalSection lock_;
  std::unique_ptr<TLogEntry[]> slots_ SUITE_GUARDED_BY(lock_);
  int head_ = 0;                        // guarded by lock_: oldest entry
  int tail_ = 0;                        // guarded by lock_: next free slot
  TEvent ready_;
};
