#pragma once
// TOpenHost: what the open of a playback reports to or asks of the player:
// the open phase (TInputOpener and its TOpenPhase, input_opener.h and
// open_phase.h), the stream open and close (stream_open.h,
// close_video_state.h), the stream components and their switch
// (stream_component.h, stream_switch.h, channel_thread.h) and the audio
// device's adapter (player_audio_host.h). The engine
// (engine/player/player_engine.h) implements it, gives it to the opener it
// owns and to each of those calls, and links every video state to it
// (TVideoState::Host); this folder reaches the engine only through it. The
// published player gives the properties and is the log lines' sender.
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

class TInputOpener;
struct TVideoState;

class TOpenHost {
 public:
  // ---- Any thread ----
  // The published player: its properties, its events and the log lines'
  // sender (the video state's Owner).
  virtual TFFBasePlayer& Player() = 0;
  // The published player was destroyed inside OnBeforeFindStreamInfo or
  // OnFileOpen: the open's thread must leave without touching it (throw
  // TOpenAbandoned, engine/open/open_abandoned.h). Player() is gone then.
  virtual bool PlayerGone() const = 0;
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
  // A waited open's opener (the application's thread) also takes its
  // successful video state with SetCurrentVideoState.
  virtual void SetCurrentVideoState(TVideoState* is) = 0;
  virtual void StartPlayback() = 0;

  // ---- The end of the open phase (the open phase's thread, or the read
  // thread at its end) ----
  // Starts the fail thread that reports the failed open of `is` (and frees
  // it when the open phase takes the outcome).
  virtual void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) = 0;

  // ---- The stream open (the application's thread, StreamOpen) ----
  // The opener the engine owns: its opening lock and the published opening
  // video state.
  virtual TInputOpener& Opener() = 0;
  // Raises OnOpenFailed for a refusal before any thread of the open started.
  virtual void FireOpenFailed() = 0;

  // ---- The close of a video state (the thread that frees it: the opener's,
  // the play thread or the fail thread) ----
  // `is` is about to be deleted: the engine drops every pointer to it.
  virtual void ForgetVideoState(TVideoState* is) = 0;
  // The output back end drops what it keeps for the shown playback.
  virtual void ReleasePlaybackOutput() = 0;

  // ---- The audio device (the component's open and close; the device
  // callback on SDL's audio thread); relaxed atomics in the engine ----
  virtual uint32_t AudioDeviceId() const = 0;
  virtual void SetAudioDeviceId(uint32_t id) = 0;
  virtual int64_t AudioCallbackTime() const = 0;
  virtual void SetAudioCallbackTime(int64_t value) = 0;
  // The video state being opened (nil outside an open).
  virtual TVideoState* OpeningVideoState() const = 0;

 protected:
  ~TOpenHost() = default;
};
