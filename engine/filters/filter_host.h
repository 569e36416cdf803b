#pragma once
// TFilterHost: what building the filter graphs and sending them commands
// asks of the player that owns the playback. The player's stage hosts
// (engine/player/stage_hosts.h) implement it.
//
// Threads: the thread that builds or commands the graph calls it (the
// video decoder thread, the audio decoder thread, the stream open, the
// application's thread for a command); a graph is never built by two
// threads at once. Nothing here takes an engine lock or calls back.

#include <string>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/pixfmt.h>
}

class TFFBaseComponent;

// The most entries an output pixel format list has (the player's list).
inline constexpr int kFilterOutputFormatLimit = 20;

class TFilterHost {
 public:
  // The component the log lines are sent for (the player).
  virtual const TFFBaseComponent* LogSender() const = 0;
  // Logs `text` at llError; remember: also kept as LastErrorMessage.
  virtual void LogError(const std::string& text, bool remember) = 0;

  // The option dictionaries that shape the graphs (the player's SwsDict and
  // SwrOpts; borrowed for the call, nil when empty).
  virtual const AVDictionary* ScalerOptions() const = 0;
  virtual const AVDictionary* ResamplerOptions() const = 0;
  // The pixel formats the output back end takes, ended by AV_PIX_FMT_NONE
  // unless all kFilterOutputFormatLimit entries are used.
  virtual const AVPixelFormat* OutputPixelFormats() const = 0;
  // The settings the video graph follows (the player's properties now).
  virtual bool AutoRotate() const = 0;
  virtual bool VerticalFlip() const = 0;

 protected:
  ~TFilterHost() = default;
};
