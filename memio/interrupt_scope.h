#pragma once
// The interrupt check of the memory-protocol operation running on this
// thread. MemoryOpen, MemoryRead, MemoryWrite and MemorySeek install their
// connection's check for the length of the stream call, so a stream that
// waits (for the main thread) can give up when the reader is told to stop.
//
// Threads: per thread (thread_local); nothing is shared.

struct TInterruptCheck {
  bool (*Check)(void* context) = nullptr;  // non-zero answer: give up
  void* Context = nullptr;

  bool Assigned() const { return Check != nullptr; }
  bool Interrupted() const { return Check && Check(Context); }
};

// Installs check for this thread until destroyed, then restores the previous.
class TInterruptScope {
 public:
  explicit TInterruptScope(TInterruptCheck check);
  ~TInterruptScope();
  TInterruptScope(const TInterruptScope&) = delete;
  TInterruptScope& operator=(const TInterruptScope&) = delete;

 private:
  TInterruptCheck previous_;
};

// The check in force on this thread (unassigned when none).
TInterruptCheck CurrentInterruptCheck();
