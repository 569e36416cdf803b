#pragma once
// The range a seek of the read thread searches in. Pure; any thread.

#include <cstdint>

struct TSeekRange {
  int64_t Min;
  int64_t Target;
  int64_t Max;
};

// A seek to target that moved by relative from where playback was: a
// forward move (relative > 0) never lands before the old position, a
// backward move never after it; relative 0 searches everywhere.
TSeekRange SeekRange(int64_t target, int64_t relative);
