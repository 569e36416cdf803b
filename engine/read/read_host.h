#pragma once
// TReadHost: what the read thread and the seek request report to or ask of
// the player that owns the playback. The player's stage hosts
// (engine/player/stage_hosts.h) implement it; the read loop and RequestSeek
// only see this interface.
//
// Threads: each operation names the thread that calls it. None is called
// with an engine lock held, and none calls back into the read loop. The
// settings are the player's properties as they are at the call (relaxed
// atomics; the application may change them during the playback).

#include <string>

#include "mediasuite/player.h"
#include "engine/read/failure_report.h"

class TFFBaseComponent;
struct TVideoState;

class TReadHost : public TFailureReport {
 public:
  // The component the log lines are sent for (the player). Any thread.
  virtual const TFFBaseComponent* LogSender() const = 0;

  // ---- Settings (read thread) ----
  // InfiniteBuffer: >= 1 reads ahead without a limit.
  virtual int32_t InfiniteBuffer() const = 0;
  virtual bool StopOnReadError() const = 0;
  virtual bool EOFAsEnd() const = 0;
  virtual bool ErrorAsEnd() const = 0;
  virtual TEndAction EndAction() const = 0;

  // ---- The open phase (read thread) ----
  // Runs the open phase of `is` on the read thread: 0, or a negative error
  // after the failure was logged.
  virtual int OpenInput(TVideoState* is) = 0;
  // Ends the open phase of `is` once the read thread is done with the input
  // (result: the open phase's or the read loop's); a failure goes to the
  // fail thread, which may then own `is`.
  virtual void FinishOpenPhase(TVideoState* is, int result) = 0;

  // ---- The I/O timer bounding each blocking library call (read thread) ----
  virtual void StartIOTimer() = 0;
  virtual void StopIOTimer() = 0;
  // Whether the time-out ended a blocking call since the last StartIOTimer.
  virtual bool IOTimedOut() const = 0;
  // "<prefix>: " and why a blocking call was ended, else the library's text
  // for `code`.
  virtual std::string LibraryFailureText(const std::string& prefix, int code) const = 0;

  // ---- The end of the media (read thread) ----
  virtual void PostPlayState(TPlayState state) = 0;
  // Runs the player's EndAction (stop, rewind, pause ...).
  virtual void DoEndAction() = 0;

  // ---- The seek request (application's thread) ----
  // Whether `is` is still the player's current playback.
  virtual bool IsCurrentPlayback(const TVideoState* is) const = 0;

 protected:
  ~TReadHost() = default;
};
