#pragma once
// TBackEndHost: what an output back end (TOutputBackEnd, output_back_end.h)
// may use of the engine that drives it. The engine (TPlayerEngine,
// player_engine.h) implements it; a back end holds a reference to it next
// to its published player (for the properties and the events) and reaches
// nothing else of the engine.
//
// Threads and locks: each operation runs on the thread its comment (or the
// engine member of the same name) gives. The shared state below:
// - picture_lock_ guards displayed_picture_ and the back end's picture
//   state. Lock order: play lock (engine), the back end's display locks,
//   picture_lock_.
// - options_ and the converters are used by one thread at a time as their
//   owners' comments say (the open, the decoder threads' graph builds, the
//   display on the play thread, GetCurrentFrame on the application's).
// - display_rect_ is guarded by the SDL back end's own rectangle lock.
// - The scalars are relaxed atomics, read and written by any thread.
//
// Ownership: the engine owns all of it; a back end never outlives it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include "engine/player/playback_stats.h"
#include "ffhelpers/ff_options.h"
#include "ffhelpers/format_converter.h"
#include "platform/bitmap.h"
#include "platform/event.h"
#include "platform/locks.h"

struct TVideoState;
struct TFrameSlot;
struct TFrameQueue;
class TEventQueue;

class TBackEndHost {
 public:
  // ---- Reports, commands and the playback ----
  // Logs text at llError with the player as sender; when remember, also
  // stores it as LastErrorMessage. Any thread.
  virtual void LogError(const std::string& text, bool remember) = 0;
  // The option dictionaries (SwsDict and SwrOpts shape the filter graphs).
  // Used by one thread at a time: the open, the decoder set-up and the
  // decoder threads' graph builds; the application changes them only while
  // nothing plays.
  TFFOptions& Options() { return options_; }
  // The command queue read by the play thread. Any thread.
  virtual TEventQueue& Commands() = 0;
  // The current video state (nil when nothing is open). Any thread.
  virtual TVideoState* CurrentVideoState() const = 0;
  // The video state the decoders work for: the current one, else the one
  // being opened (decoders may queue pictures before the open has made it
  // current); nil when there is neither. Any thread.
  virtual TVideoState* DecodingVideoState() const = 0;
  // Posts the close request, or a redisplay command, for `is`. Any thread.
  virtual void RequestClose(TVideoState* is) = 0;
  virtual void RequestRedisplay(TVideoState* is) = 0;
  // Closes the current playback (play thread, play lock held, or the stop
  // wait).
  virtual void CloseMedia() = 0;
  // Set when the play thread has ended (and before any started).
  virtual TEvent& PlayThreadDone() = 0;
  // Calls OnFrameHook (FrameHook True) on the calling thread with an
  // AVPicture of the three planes; pts in seconds.
  virtual void FireFrameHook(uint8_t* const planes[3], const int lineSizes[3], AVPixelFormat pixFmt,
                             int width, int height, double pts) = 0;
  // Position tracking after a refresh (play thread).
  virtual void UpdatePosition() = 0;
  // Display refresh, after it showed a picture (play thread).
  virtual void NotePictureShown(TVideoState* is) = 0;
  // The calling thread took a step of the start.
  virtual void NoteStartupStep(TStartupStep step) = 0;
  // Default display size from a picture size (decoder/open threads).
  virtual void SetDefaultWindowSize(int width, int height, AVRational sampleAspectRatio) = 0;
  // The destructor's steps (application's thread): stop the engine so that
  // no engine thread calls the back end any more; then, last, let SDL go.
  virtual void StopForDestruction() = 0;
  virtual void ReleaseSDLForDestruction() = 0;

  // ---- The display work (TPictureOutput, engine/video/picture_output.h,
  // gives each step, its thread and its locks). ----
  virtual int QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration,
                                int64_t pos, int serial,
                                const std::function<void(TFrameSlot& slot)>& beforeQueue) = 0;
  static void FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts, double duration,
                              int64_t pos, int serial);
  virtual void CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame) = 0;
  virtual void DecodeSubtitleLoop(TVideoState* is,
                                  const std::function<bool(TFrameSlot& slot)>& prepare) = 0;
  // SetShowMode's common steps (engine/player/player_engine.h).
  virtual TVideoState* ApplyShowMode(int32_t mode) = 0;
  virtual TBitmap* CurrentFrame(
      int64_t& pts, const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill) = 0;
  // The picture timing of a display refresh (engine/video/picture_timing.h).
  virtual bool AdvancePictures(TVideoState* is, double& remainingTime) = 0;
  virtual void NextPicture(TFrameQueue& queue) = 0;
  // The engine's part of expiring subtitles (a back end that drew one clears
  // it first).
  static void ExpireSubtitles(TVideoState* is);
  static bool SubtitleIsCurrent(TVideoState* is, double videoPts);

  // ---- Shared values ----
  uint32_t SDLWindowId() const { return sdl_window_id_.load(std::memory_order_relaxed); }
  void SetSDLWindowId(uint32_t id) { sdl_window_id_.store(id, std::memory_order_relaxed); }
  int64_t AudioCallbackTime() const { return audio_callback_time_.load(std::memory_order_relaxed); }
  int32_t LastPictureWidth() const { return last_picture_width_.load(std::memory_order_relaxed); }
  int32_t LastPictureHeight() const { return last_picture_height_.load(std::memory_order_relaxed); }
  void SetLastPictureSize(int32_t width, int32_t height) {
    last_picture_width_.store(width, std::memory_order_relaxed);
    last_picture_height_.store(height, std::memory_order_relaxed);
  }
  int32_t DefaultWidth() const { return default_width_.load(std::memory_order_relaxed); }
  int32_t DefaultHeight() const { return default_height_.load(std::memory_order_relaxed); }
  // The output pixel format (the video graph is rebuilt when it changes).
  AVPixelFormat OutputPixelFormat() const {
    return static_cast<AVPixelFormat>(output_pix_fmt_.load(std::memory_order_relaxed));
  }

  // The picture lock and the picture on screen it guards.
  TCriticalSection picture_lock_;
  TFrameSlot* displayed_picture_ SUITE_GUARDED_BY(picture_lock_) = nullptr;
  // Option dictionaries and the back ends' converters.
  TFFOptions options_;
  TFormatConverter converter_;
  TFormatConverter converter2_;
  // Window handle given to the open; default display size.
  std::atomic<uintptr_t> window_handle_{0};
  std::atomic<int32_t> default_width_{0};
  std::atomic<int32_t> default_height_{0};
  // Where the SDL back end last drew (window pixels); its own lock guards it.
  TRect display_rect_{};
  std::atomic<bool> keep_settings_{false};
  // An earlier open started threads: the next open first lets what they
  // handed to the main thread run.
  std::atomic<bool> opened_before_{false};

 protected:
  TBackEndHost() = default;
  ~TBackEndHost() = default;

  std::atomic<int32_t> output_pix_fmt_{AV_PIX_FMT_YUV420P};
  std::atomic<int64_t> audio_callback_time_{0};
  std::atomic<uint32_t> sdl_window_id_{0};
  std::atomic<int32_t> last_picture_width_{0};
  std::atomic<int32_t> last_picture_height_{0};
};
