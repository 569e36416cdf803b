#pragma once
// TPositionTracker: the player's position reports and end handling. It
// computes CurrentPTS and CurrentBytePosition from the clocks and queues,
// posts OnPosition's notifications (bursts below PositionInterval collapse),
// runs EndAction when PlayDuration is reached or the read thread reaches the
// end, and keeps the playback counters (PlaybackStats).
//
// Threads: UpdatePosition runs on the play thread (after every refresh) and
// on a decoder thread that takes its end-of-stream packet, possibly at the
// same time: everything it writes is a relaxed atomic, and a position
// computed by one of them a moment late only repeats a notification.
// NotePictureShown: the display refresh (play thread). DoEndAction: the read
// thread or UpdatePosition. Reset and StoreDrops: the application's thread
// (open) and the closing thread. Takes no lock of its own; the player's
// operations it calls take theirs.
//
// Ownership: owned by the player (a member); it owns the last posted
// position and the counters. The player reference is the owner.

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/player/playback_stats.h"

class TFFBasePlayer;
struct TVideoState;

class TPositionTracker {
 public:
  explicit TPositionTracker(TFFBasePlayer& player) : player_(player) {}
  TPositionTracker(const TPositionTracker&) = delete;
  TPositionTracker& operator=(const TPositionTracker&) = delete;

  // Position tracking: CurrentPTS, CurrentBytePosition, OnPosition and the
  // PlayDuration end.
  void UpdatePosition();
  // Runs EndAction: 1 stop, 2 rewind, 3 pause, 4 pause and rewind, 5 post
  // psEnd.
  void DoEndAction();
  // After a picture was shown (the video clock just set to it): counts it,
  // records video clock - master clock and lets sound held for the first
  // picture start.
  void NotePictureShown(TVideoState* is);
  // Copies the video state's drop and pace counters into the counters.
  void StoreDrops(const TVideoState& is);
  // The next position is posted whatever its distance from the last one.
  void ForgetPostedPosition() {
    last_posted_position_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
  }
  // Counters back to zero (a new playback).
  void ResetStats() { stats_.Reset(); }
  // Open was called; later, the thread that took a step of the start.
  void NoteOpenCalled() { stats_.NoteOpenCalled(); }
  void NoteStartupStep(TStartupStep step) { stats_.NoteStartupStep(step); }
  TPlaybackStatsSnapshot Stats() const { return stats_.Snapshot(); }

 private:
  TFFBasePlayer& player_;
  std::atomic<int64_t> last_posted_position_{AV_NOPTS_VALUE};
  // Counters of the current or last playback.
  TPlaybackStats stats_;
};
