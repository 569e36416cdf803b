#pragma once
// TSeekSignals: the player's signals a seek passes between the application's
// thread (RequestSeek), the read thread and the video decoder thread. The
// player owns them; a TSeekSignals only refers to them and lives no longer
// than the playback that uses it.
//
// Threads: SeekDone is reset by RequestSeek and set by the read loop when
// the seek is done (or the loop ended); VideoFrame is reset by the read loop
// at a seek and set by the video decoder after each picture (and by the read
// loop when there will be none); Seeking is set by RequestSeek and cleared
// by the video decoder at the first picture after it (by the read loop
// without video). TEvent is thread-safe, Seeking is a relaxed atomic.

#include <atomic>

#include "platform/event.h"

struct TSeekSignals {
  TEvent& SeekDone;
  TEvent& VideoFrame;
  std::atomic<bool>& Seeking;
};
