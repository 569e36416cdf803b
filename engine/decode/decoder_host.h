#pragma once
// TDecoderHost: what the decoder threads report to or ask of the player that
// owns the playback: the settings they follow, the output back end's
// picture queueing and subtitle loop, the position and state reports. The
// player's stage hosts (engine/player/stage_hosts.h) implement it; the
// decoder threads only see this interface.
//
// Threads: each operation names the decoder thread that calls it. None is
// called with an engine lock held except where noted; the settings are the
// player's properties as they are at the call (relaxed atomics, copies for
// the strings).

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "engine/player/playback_stats.h"
#include "mediasuite/player.h"
#include "engine/read/failure_report.h"

class TFFBaseComponent;
struct TVideoState;

class TDecoderHost : public TFailureReport {
 public:
  // The component the log lines are sent for (the player). Any thread.
  virtual const TFFBaseComponent* LogSender() const = 0;

  // ---- Settings ----
  // Video decoder thread: which time stamp a picture takes, late-picture
  // dropping, whether filters are skipped, the application's description.
  virtual int32_t DecoderReorderPTS() const = 0;
  virtual int32_t FrameDrop() const = 0;
  virtual bool DisableVideoFilter() const = 0;
  virtual std::string VideoFilters() const = 0;
  // Audio decoder thread.
  virtual bool DisableAudioFilter() const = 0;
  virtual std::string AudioFilters() const = 0;
  // Both: rebuild the graph at every new serial (seek).
  virtual bool ReconfigureFiltersOnSeek() const = 0;

  // ---- Reports (any decoder thread) ----
  // Whether `is` is the player's current playback.
  virtual bool IsCurrentPlayback(const TVideoState* is) const = 0;
  // Publishes the playback position (the end of a stream's packets).
  virtual void UpdatePosition() = 0;

  // ---- The video decoder thread ----
  // The back end's preferred pixel format now; a change rebuilds the graph.
  virtual AVPixelFormat OutputPixelFormat() const = 0;
  // Whether the graph must be rebuilt (a property the graph follows
  // changed); cleared by the video decoder thread once it is rebuilt.
  virtual bool VideoFiltersChanged() const = 0;
  virtual void ClearVideoFiltersChanged() = 0;
  // Asks the player to close `is` (a graph that cannot be built).
  virtual void RequestClose(TVideoState* is) = 0;
  // The output back end's QueuePicture: 0, or -1 when the picture queue was
  // aborted. It takes the picture lock itself.
  virtual int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                           int64_t pos, int serial) = 0;
  virtual void NoteStartupStep(TStartupStep step) = 0;
  virtual void PostPlayState(TPlayState state) = 0;

  // ---- The subtitle decoder thread ----
  // The output back end's DecodeSubtitles loop, the thread's whole body.
  virtual void DecodeSubtitles(TVideoState* is) = 0;

 protected:
  ~TDecoderHost() = default;
};
