#pragma once
// TOpenHost: what the open phase of a playback (TInputOpener and its
// TOpenPhase, input_opener.h and open_phase.h) reports to or asks of the
// player. The engine (engine/player/player_engine.h) implements it and
// gives it to the opener it owns; the opener and the open phase reach the
// engine only through it. The published player gives the properties and is
// the log lines' sender.
//
// Threads: each operation names the threads that call it; "open phase" is
// the thread the video state's open plan names (the read thread, or the
// opener with OpenInCallerThread). None is called with the opening lock
// held.

#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
}

#include "engine/open/open_plan.h"
#include "ffhelpers/ff_options.h"
#include "mediasuite/player.h"  // TStartupStep

struct TVideoState;

class TOpenHost {
 public:
  // ---- Any thread ----
  // The current video state (nil when nothing is open).
  virtual TVideoState* CurrentVideoState() const = 0;
  // Posts the close request for `is` to the play thread.
  virtual void RequestClose(TVideoState* is) = 0;
  // Logs text at llError; when remember, also stores it as LastErrorMessage.
  virtual void LogError(const std::string& text, bool remember) = 0;
  virtual void SetLastErrorMessage(const std::string& text) = 0;
  // The calling thread took a step of the start (PlaybackStats.StartupMs).
  virtual void NoteStartupStep(TStartupStep step) = 0;

  // ---- Open phase ----
  // The option dictionaries (FormatOpts, CodecOpts); the open phase is the
  // only user while it runs.
  virtual TFFOptions& Options() = 0;
  // Runs call on the main thread when TriggerEventInMainThread is set, else
  // on the calling thread; exceptions from call pass through.
  virtual void TriggerEvent(const std::function<void()>& call,
                            const std::function<bool()>& abandon = nullptr) = 0;
  // Raises OnBeforeFindStreamInfo(player, formatContext) when assigned, on
  // the calling thread (the open phase marshals it through TriggerEvent).
  virtual void FireBeforeFindStreamInfo(AVFormatContext* formatContext) = 0;
  // Default display size from the video stream's picture size.
  virtual void SetDefaultWindowSize(int width, int height, AVRational sampleAspectRatio) = 0;
  // The output back end's show mode for what opened (smDefault resolved).
  virtual int32_t DefaultShowMode(bool videoOpen, bool audioOpen) const = 0;
  // The decoders are open: sets the player's video-frame signal.
  virtual void SignalVideoFrame() = 0;
  // A background open succeeded: `is` becomes the current video state (the
  // player owns it from here on), then the start step runs on this thread.
  virtual void SetCurrentVideoState(TVideoState* is) = 0;
  virtual void StartPlayback() = 0;

  // ---- The end of the open phase (the open phase's thread, or the read
  // thread at its end) ----
  // Starts the fail thread that reports the failed open of `is` (and frees
  // it when the open phase takes the outcome).
  virtual void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) = 0;

 protected:
  ~TOpenHost() = default;
};
