#pragma once
// TInputOpener: the open phase of a playback and what bounds it. It owns the
// I/O timer that limits each blocking library call (Timeout ms), the reason
// the interrupt callback last ended a call, and the reference to the video
// state being opened (the one a canceller may abort). The player owns one,
// created with it; cancelling an open is open_cancel.h, starting one is
// stream_open.h.
//
// The open phase's steps (probe, choose streams, open components, report)
// are TOpenPhase (engine/open/open_phase.h). Both reach the player's engine
// only through its open host (open_host.h); the published player gives the
// properties and the media information.
//
// Threads and locks:
// - OpenInput: the thread the video state's open plan names (the read
//   thread, or the opener with OpenInCallerThread).
// - FinishOpenPhase: where the open phase ended on the opener's thread, and
//   the read thread at its end.
// - DecodeInterrupt: any library thread blocked in a call on an input of
//   this player (it reads only atomics).
// - The I/O timer and the reason are atomics: any thread.
// - opening_lock_ guards the life of the opening video state as a canceller
//   sees it: a canceller dereferences OpeningVideoState only under it, and
//   the reference is cleared under it (ForgetOpening) before anyone may free
//   the record. StreamOpen also holds it while it stores the read thread's
//   handle. No application handler runs under it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include "engine/open/open_host.h"
#include "platform/locks.h"

class TFFBasePlayer;
struct TVideoState;

class TInputOpener {
 public:
  // host: the player's engine, which owns the opener.
  TInputOpener(TFFBasePlayer& player, TOpenHost& host) : player_(player), host_(host) {}
  TInputOpener(const TInputOpener&) = delete;
  TInputOpener& operator=(const TInputOpener&) = delete;

  // The open phase: open and probe the input, apply StartTime, choose and
  // open the streams, report the outcome. 0, or a negative error after the
  // failure was logged. When the open phase takes the outcome (a background
  // open) a success makes `is` current and runs the player's StartPlayback.
  // An open phase run on the opener's thread also ends here
  // (FinishOpenPhase); on the read thread it ends with the read thread.
  int OpenInput(TVideoState* is);
  // Ends the open phase of `is` (result: the open phase's or the read
  // thread's; readingEnded: the read thread is done with the input):
  // stops the I/O timer, forgets the opening reference, and hands a failure
  // to the fail thread.
  void FinishOpenPhase(TVideoState* is, int result, bool readingEnded);

  // The format contexts' interrupt callback (opaque = this opener). 1 ends
  // the blocking call: abort of the video state being opened or of the
  // current one, the I/O timer past Timeout, or the timer cancelled by
  // CancelIOTimer.
  static int DecodeInterrupt(void* opaque);
  // The I/O timer bounding each blocking library call. Start: now; stop: no
  // limit; cancel (Stop during an open): the pending call ends with
  // "connecting/reading canceled".
  void StartIOTimer();
  void StopIOTimer() { io_timer_start_.store(INT64_MAX, std::memory_order_relaxed); }
  void CancelIOTimer() { io_timer_start_.store(0, std::memory_order_relaxed); }
  // The text of a failed library call: "<prefix>: " and what the interrupt
  // callback said when it ended a call since the last StartIOTimer (the
  // library often reports an interrupted read as the end of the file or an
  // I/O error), else ErrorText(prefix, code).
  std::string LibraryFailureText(const std::string& prefix, int code) const;
  // Whether the time-out (not a cancel or an abort) ended a blocking call
  // since the last StartIOTimer, whatever the library made of it (a packet
  // cut short, the end of the file, invalid data).
  bool TimedOut() const;

  // The video state being opened (nil when none). Any thread; dereference
  // it only under OpeningLock or from the thread that owns the record.
  TVideoState* OpeningVideoState() const {
    return opening_video_state_.load(std::memory_order_acquire);
  }
  // Publishes `is` as the video state being opened (takes opening_lock_).
  void PublishOpening(TVideoState* is);
  // Clears the opening reference when it points at `is` (takes
  // opening_lock_).
  void ForgetOpening(TVideoState* is);
  TLock& OpeningLock() { return opening_lock_; }

 private:
  // One run of the open phase (engine/open/open_phase.h): a member, so that
  // it reaches the player as the opener does.
  class TOpenPhase;

  // The last step of a failed open phase: hands the failure of `is` to the
  // fail thread, once (TOpenState kFailed -> kFailureHandedOff).
  void HandOffFailure(TVideoState* is);

  TFFBasePlayer& player_;
  TOpenHost& host_;
  std::atomic<int64_t> io_timer_start_{INT64_MAX};
  // What the interrupt callback logged when it last ended a blocking call
  // (a static text, nil = nothing since the last StartIOTimer).
  std::atomic<const char*> interrupt_reason_{nullptr};
  std::atomic<TVideoState*> opening_video_state_{nullptr};
  TLock opening_lock_;
};
