#pragma once
// Hand-off of calls to the application's main thread: the calls are public
// (mediasuite/base.h, which says which thread calls what); this adds the
// guard the suite's own shutdown paths use.
//
// Threads: the guard is made and dropped on one thread (the one that stops a
// worker which may still wait for the main thread); the switch it turns is
// process-wide.

#include "mediasuite/base.h"

// Turns the switch off for the lifetime of the guard and restores the
// previous value afterwards.
class TMainThreadCallsOff {
 public:
  TMainThreadCallsOff() : previous_(MainThreadCallsEnabled()) { SetMainThreadCallsEnabled(false); }
  ~TMainThreadCallsOff() { SetMainThreadCallsEnabled(previous_); }
  TMainThreadCallsOff(const TMainThreadCallsOff&) = delete;
  TMainThreadCallsOff& operator=(const TMainThreadCallsOff&) = delete;

 private:
  bool previous_;
};
