#pragma once
// TFFBasePlayer: the playback engine's component. It decodes, times and
// synchronises media; an output back end derived from it draws (the
// operations of TOutputBackEnd, output_back_end.h). Its events are
// TPlayerEvents (player_events.h).
//
// Threads and locks:
// - The application's thread (normally the main thread) sets properties,
//   assigns events and calls the public operations.
// - Worker threads read the properties: the read thread, the decoder threads,
//   the audio callback, the play thread and the notification thread. Scalar
//   properties are relaxed atomics; string properties (and InputFormat) are
//   guarded by settings_lock_ and read as copies.
// - The play lock (play_lock_, a timed TMutex) is held by the play thread
//   around one display refresh or one command; outside the play thread only
//   the stop wait takes it, with a 10 ms time-out.
// - The picture lock (picture_lock_) guards displayed_picture_ and the back
//   end's picture state. Lock order: play lock, back-end display locks,
//   picture lock.
// - The command queue and the notification queue have their own locks.
// - No application handler is called while the engine holds any of its
//   locks, with one exception, documented on the event: the SDL player's
//   OnVideoRender runs in the middle of drawing a picture (play lock and
//   display lock held, so the handler sees the picture about to be
//   presented); it must not call back into the player or wait for another
//   thread. (OnVideoHook holds only the hooked bitmap's canvas lock.)
//
// Components: the published properties are the base class TPlayerProperties
// (player_properties.h); position reports and the end action are
// TPositionTracker (position_tracker.h), event raising and the notification
// queue TEventDispatch (event_dispatch.h), the back ends' picture and
// subtitle steps TPictureOutput (engine/video/picture_output.h), library and
// SDL set-up player_setup.h, display geometry engine/video/display_rect.h.
// Each header gives its threads and locks.
//
// Ownership: the player owns its command queue, its components, option
// dictionaries, format converters, the current video state and its worker
// thread objects (notification, play and fail thread; a finished play or
// fail thread is joined when the next one starts and by the destructor).
// The SDL event thread belongs to its own unit (sdl_event_thread.h).
//
// Destruction: a back end's destructor cancels a pending open and waits
// until its threads are done with the player, then stops playback (close
// request and wait) before the base destructor runs; the base destructor
// only joins threads that have already ended and frees what is left.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include "binding/av_picture.h"
#include "engine/player/event_dispatch.h"
#include "platform/event_handler.h"
#include "engine/player/output_back_end.h"
#include "engine/player/playback_stats.h"
#include "engine/player/player_events.h"
#include "engine/player/player_properties.h"
#include "engine/player/player_types.h"
#include "engine/player/position_tracker.h"
#include "engine/player/track_info.h"
#include "engine/video/picture_output.h"
#include "ffhelpers/ff_options.h"
#include "ffhelpers/format_converter.h"
#include "platform/base_component.h"
#include "platform/bitmap.h"
#include "platform/event.h"
#include "platform/export.h"
#include "platform/locks.h"

struct TVideoState;
struct TFrameSlot;
struct TFrameQueue;
class TFFEventThread;
class TPlayThread;
class TFailThread;
class TWorkerThreads;
class TInputOpener;
class TFFDecoder;
class TEventQueue;
struct TPauseLink;
struct AVSubtitle;

// Entries of the output pixel format list (the filter sink's accepted formats).
inline constexpr int kOutputPixelFormatCount = 20;

class SUITE_API TFFBasePlayer : public TPlayerProperties,
                                public TPlayerEvents,
                                public TOutputBackEnd {
 public:
  TFFBasePlayer();
  ~TFFBasePlayer() override;

  std::string ClassName() const override { return "TFFBasePlayer"; }


  // Current streams, -1 when nothing is open. (Switching streams by setting
  // them belongs to the stream-selection code.)
  int32_t VideoStreamIndex() const;
  // @copydoc VideoStreamIndex()
  int32_t AudioStreamIndex() const;
  // @copydoc VideoStreamIndex()
  int32_t SubtitleStreamIndex() const;
  /// Application's thread: the tracks of the playing media, the container's
  /// streams in index order, then the subtitle files added with
  /// AddSubtitleFile; empty when nothing is open.
  std::vector<TTrackInfo> Tracks() const;
  // True when nothing is open or playback is paused.
  bool Paused() const;
  /// Whether an open is still pending: true from Open until its outcome is
  /// decided, that is until the playback starts (OnFileOpen has been raised)
  /// or the open failed (false already while OnOpenFailed runs, so its
  /// handler may open again). Any thread.
  bool Opening() const { return opening_.load(std::memory_order_relaxed); }

  // ---- Operations. ----
  // When a video state exists, SetShowMode((current show mode mod 4) + 1):
  // 1, 2, 3, 4, 1 ...
  void CycleShowMode();
  // Application thread: sends a command to the filters of the running video
  // graph (for example target "hue", command "b", arg "1.5"; an empty arg
  // is sent as none). It waits while the video decoder thread is inside the
  // graph. False, with LastErrorMessage set, when there is no video graph
  // ("filter is not available") or the filter rejects the command. See
  // engine/filters/filter_commands.h.
  bool SendVideoFilterCommand(const std::string& target, const std::string& command,
                              const std::string& arg, int flags);

  // ---- Library and SDL set-up (engine/player/player_setup.h). Application's
  // thread. ----
  // All player libraries (SDL2 included) are loaded; when they are, the
  // option dictionaries are set up afresh.
  bool AVLibLoaded();
  // Loads the player libraries from `path` (and SoundTouch, optional); logs
  // the available SDL drivers. False with LastErrorMessage on failure.
  bool LoadAVLib(const std::string& path);
  // Attaches to SDL when it is up, else initialises it with AudioDriver and
  // VideoDriver. False with LastErrorMessage on failure.
  bool SetupSDL();
  // The names of SDL's audio output devices.
  std::vector<std::string> AudioDevices();

  // ---- Playback control. Application's thread. ----
  // Opens `fileName` and starts playback. With waitForOpen the input is open
  // (or the open failed) when it returns; without it the open goes on in the
  // background (OnFileOpen / OnOpenFailed tell the outcome). False for a
  // refusal or a failed waited open, with LastErrorMessage set; every
  // refusal raises OnOpenFailed too (on the caller's thread, before the
  // return). An open still pending is cancelled first. A successful start
  // clears LastErrorMessage. From inside an event handler see
  // player_events.h.
  bool OpenMedia(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                 bool waitForOpen);
  // Ends the playback (close request to the play thread). With waitForStop
  // it returns once the play thread has ended (closing the media itself when
  // the play thread does not react). Without a current video state it
  // cancels a pending open (see CancelPendingOpen); with waitForStop it also
  // waits until that open has given up (OnOpenFailed follows from the fail
  // thread). May be called from the player's event handlers.
  void Stop(bool waitForStop);
  void Pause();
  void TogglePause();
  // Shows one more picture, then pauses (psStep once per pending step).
  void StepToNextFrame();
  /// Moves the playback to `pts`, in microseconds from the media start
  /// (bytes with sfByte). Nothing without media or with AV_NOPTS_VALUE, and
  /// nothing while an earlier seek is still waiting for the read thread.
  ///
  /// Without sfExact (a keyframe seek) the playback goes on from the
  /// keyframe before pts (sfBackward) or near it: quick, but the picture
  /// shown may be seconds away from pts. With sfExact the engine seeks to
  /// the keyframe before pts, decodes without showing or sounding anything
  /// up to pts, then shows the picture whose display time covers pts (the
  /// largest pts, rounded to microseconds, not after it) and starts the
  /// sound at pts; a byte seek, or an input that cannot seek, logs why
  /// (llWarning) and seeks to the keyframe. Either way the clocks, CurrentPTS,
  /// OnPosition, the subtitles and the end action go on as after any seek;
  /// a seek made while paused shows its picture and stays paused.
  ///
  /// waitForSeek: returns once the seek was done and (with video) its first
  /// picture decoded, which for an exact seek is the picture at pts; on the
  /// main thread it serves the suite's main-thread calls meanwhile.
  /// Application's thread.
  void Seek(int64_t pts, TSeekFlags flags, bool waitForSeek);
  /// Shows the picture before the one on screen and pauses (psStep): an
  /// exact seek to the shown picture's time less one microsecond, in both
  /// back ends. Nothing at the stream's first picture, without video, or
  /// while the picture of an earlier seek or step back is still being
  /// decoded (call again once it is shown). Application's thread.
  void StepToPreviousFrame();
  // The back end's GetCurrentFrame without the pts.
  TBitmap* CaptureFrame();
  // Stream switches: a value equal to the current index does nothing; video
  // and subtitle switch on the caller's thread, audio on a channel thread
  // the caller waits for. A failure sets LastErrorMessage.
  void SetVideoStreamIndex(int32_t value);
  void SetAudioStreamIndex(int32_t value);
  void SetSubtitleStreamIndex(int32_t value);
  /// Application's thread: adds a subtitle file (SubRip, ASS/SSA, WebVTT) to
  /// the current playback as one more subtitle track, read completely now,
  /// and with `select` shows it instead of the current subtitles. Returns
  /// the track's index (as SubtitleStreamIndex and Tracks() give it), or -1
  /// with LastErrorMessage set (nothing open, a file that cannot be read,
  /// no text subtitles in it, libass missing).
  int32_t AddSubtitleFile(const std::string& fileName, bool select = true);
  /// The subtitle files beside `mediaFile` that share its base name
  /// ("film.mkv": "film.srt", "film.ass", "film.ssa", "film.vtt", also
  /// with a language between, as "film.en.srt"), in name order. Any thread.
  static std::vector<std::string> SubtitleFilesBeside(const std::string& mediaFile);
  /// Application's thread: adds every subtitle file beside the playing
  /// media file (SubtitleFilesBeside(FileName())); the first is shown when
  /// no subtitles are. The number of files added.
  int32_t AddSubtitleFilesBesideMedia();
  // Counters of the current or last playback (see engine/player/playback_stats.h).
  TPlaybackStatsSnapshot PlaybackStats() const { return position_.Stats(); }
  // The media-information component: describes the input while it is open.
  TFFDecoder& MediaInfo() { return *media_info_; }

 protected:
  // ---- The engine's defaults of the back-end interface (output_back_end.h). ----
  const AVPixelFormat* OutputPixelFormats() const override { return output_pix_fmts_.data(); }
  int32_t DefaultShowMode(bool videoOpen, bool audioOpen) const override;

  // ---- What the back ends use of the engine. ----
  // Logs text at llError with this player as sender; when remember, also
  // stores it as LastErrorMessage. Any thread.
  void LogError(const std::string& text, bool remember);
  // The option dictionaries (SwsDict and SwrOpts shape the filter graphs).
  // Used by one thread at a time: the open, the decoder set-up and the
  // decoder threads' graph builds; the application changes them only while
  // nothing plays.
  TFFOptions& Options() { return options_; }
  // The command queue read by the play thread.
  TEventQueue& Commands() { return *commands_; }
  // The current video state (nil when nothing is open). Set by the open
  // path, cleared by CloseMedia; read by every thread.
  TVideoState* CurrentVideoState() const { return video_state_.load(std::memory_order_acquire); }
  // Posts the close request for `is` to the play thread. Any thread.
  void RequestClose(TVideoState* is);
  // Posts a redisplay command for `is`.
  void RequestRedisplay(TVideoState* is);
  // Closes the current playback: frees the video state (FreeVideoState),
  // clears the displayed picture, CloseDisplay,
  // ResetState and one quiet library log call. Play thread (close request)
  // or the stop wait.
  void CloseMedia();
  // Set when the play thread has ended (and before any started).
  TEvent& PlayThreadDone() { return play_thread_done_; }
  // The SDL window the back end draws into (0 = none). Read by the SDL event
  // thread to route window events.
  uint32_t SDLWindowId() const { return sdl_window_id_.load(std::memory_order_relaxed); }
  // av_gettime_relative() (µs) at the start of the last audio callback, 0
  // before the first. Written by the audio callback, read by the
  // visualisation.
  int64_t AudioCallbackTime() const { return audio_callback_time_.load(std::memory_order_relaxed); }
  // Size of the last queued picture.
  int32_t LastPictureWidth() const { return last_picture_width_.load(std::memory_order_relaxed); }
  int32_t LastPictureHeight() const { return last_picture_height_.load(std::memory_order_relaxed); }
  // The output pixel format (the video graph is rebuilt when it changes).
  // Any thread.
  AVPixelFormat OutputPixelFormat() const {
    return static_cast<AVPixelFormat>(output_pix_fmt_.load(std::memory_order_relaxed));
  }
  // Calls OnFrameHook (FrameHook True) on the calling thread with an
  // AVPicture of the three planes; pts in seconds. A handler's exception is
  // logged ("Error occurs OnFrameHook: ").
  void FireFrameHook(uint8_t* const planes[3], const int lineSizes[3], AVPixelFormat pixFmt,
                     int width, int height, double pts) {
    events_.FireFrameHook(planes, lineSizes, pixFmt, width, height, pts);
  }
  // Position tracking: CurrentPTS, CurrentBytePosition, OnPosition and the
  // PlayDuration end. Display refresh (play thread) and a decoder thread
  // that takes its end-of-stream packet.
  void UpdatePosition() { position_.UpdatePosition(); }
  // Display refresh, after it showed a picture (the video clock just set to
  // it): counts it, records video clock - master clock and lets sound held
  // for the first picture start; and how long the back end took to put it on
  // screen (TPictureTiming::NotePresented).
  void NotePictureShown(TVideoState* is);
  // The calling thread took a step of the start (PlaybackStats.StartupMs).
  void NoteStartupStep(TStartupStep step) { position_.NoteStartupStep(step); }
  // Default display size from a picture size (decoder/open threads).
  void SetDefaultWindowSize(int width, int height, AVRational sampleAspectRatio);
  int32_t DefaultWidth() const { return default_width_.load(std::memory_order_relaxed); }
  int32_t DefaultHeight() const { return default_height_.load(std::memory_order_relaxed); }
  // First step of the destructor of the most derived player class
  // (application thread): leaves the player registry, waits for an open in
  // progress, detaches the application's handlers, stops playback, ends the
  // event thread and joins the play and fail threads, so no engine thread
  // calls into the player while it is taken apart (each destructor changes
  // the object's dynamic type). Back ends detach their own handlers before.
  // Later calls do nothing.
  void StopForDestruction();
  // The back end's last step: leaves the player registry and lets SDL go
  // (it quits with the last player), keeping the event pump for the others.
  void ReleaseSDLForDestruction();

  // ---- The back ends' share of the display work (engine/video/
  // picture_output.h gives each step, its thread and its locks). ----
  // The engine's part of QueuePicture: fill a writable slot, run
  // beforeQueue(slot) (the back end's hooks and additions, on this thread),
  // commit the frame under the picture lock, push and count it. 0, or -1
  // when the queue was aborted.
  int QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                        int serial, const std::function<void(TFrameSlot& slot)>& beforeQueue) {
    return pictures_.QueuePictureSteps(is, frame, pts, duration, pos, serial, beforeQueue);
  }
  // The fill and commit halves of QueuePictureSteps, for back ends that
  // prepare the slot in their own way.
  static void FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts, double duration,
                              int64_t pos, int serial) {
    TPictureOutput::FillPictureSlot(slot, frame, pts, duration, pos, serial);
  }
  void CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame) {
    pictures_.CommitPictureSlot(is, slot, frame);
  }
  // The engine's DecodeSubtitles loop; prepare(slot) (nil = nothing) may
  // end it by returning false.
  void DecodeSubtitleLoop(TVideoState* is, const std::function<bool(TFrameSlot& slot)>& prepare) {
    pictures_.DecodeSubtitleLoop(is, prepare);
  }
  // SetShowMode's common steps: stores mode as ShowMode; with a video
  // state, resolves 0 through DefaultShowMode and stores the result in the
  // video state when it differs. Returns the video state when its show mode
  // changed (the back end then makes the output reflect it), else nil.
  TVideoState* ApplyShowMode(int32_t mode);
  // What OnFileOpen reports about `is`: duration (µs) and coded size.
  static void FileOpenFacts(TVideoState* is, int64_t& duration, int& frameWidth,
                            int& frameHeight) {
    TPictureOutput::FileOpenFacts(is, duration, frameWidth, frameHeight);
  }
  // GetCurrentFrame's common steps on the first converter's bitmap;
  // fill(slot, bitmap) runs under the picture lock. Application's thread.
  TBitmap* CurrentFrame(int64_t& pts,
                        const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill) {
    return pictures_.CurrentFrame(pts, fill);
  }
  // The picture timing of a display refresh, for the back ends' RefreshVideo
  // (play thread, play lock held), and its steps: TPictureTiming
  // (engine/video/picture_timing.h). ExpireSubtitles is the engine's; back
  // ends that drew a subtitle clear it in their own version.
  bool AdvancePictures(TVideoState* is, double& remainingTime);
  void NextPicture(TFrameQueue& queue);
  virtual void ExpireSubtitles(TVideoState* is);
  static bool SubtitleIsCurrent(TVideoState* is, double videoPts);
  void SetSDLWindowId(uint32_t id) { sdl_window_id_.store(id, std::memory_order_relaxed); }
  void SetLastPictureSize(int32_t width, int32_t height) {
    last_picture_width_.store(width, std::memory_order_relaxed);
    last_picture_height_.store(height, std::memory_order_relaxed);
  }

  // The picture lock and the picture on screen it guards.
  TCriticalSection picture_lock_;
  TFrameSlot* displayed_picture_ SUITE_GUARDED_BY(picture_lock_) = nullptr;
  // Option dictionaries and the back ends' converters (owned; used by one
  // thread at a time as their owners' comments say).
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

 private:
  // The engine's own classes that reach the internals below: its thread
  // classes, and TPlayerInternals (engine/player/player_internals.h) for the free
  // functions of its units and the tests of those internals.
  friend class TPlayThread;
  friend class TFFEventThread;
  friend class TFailThread;
  friend class TPositionTracker;
  friend class TEventDispatch;
  friend class TPictureOutput;
  friend class TPlayerInternals;
  friend class TInputOpener;
  friend class TPictureTiming;

  // ---- Engine internals (the engine's threads and control code). ----
  // Set when a setting that shapes the video graph changed (VerticalFlip);
  // the video decoder thread rebuilds its graph at the next picture and
  // clears it. Any thread.
  bool VideoFiltersChanged() const {
    return video_filters_changed_.load(std::memory_order_relaxed);
  }
  void SetVideoFiltersChanged(bool value) {
    video_filters_changed_.store(value, std::memory_order_relaxed);
  }
  // The property changes that reach the current video state: the sync type
  // and the external clock's speed are stored into it; a VerticalFlip change
  // sets VideoFiltersChanged. The setting thread.
  void SyncTypeChanged(int32_t value) override;
  void PlaybackSpeedChanged(double value) override;
  void VerticalFlipChanged() override;
  // Runs call on the main thread through CallInMainThread when
  // TriggerEventInMainThread is set, else directly on the calling thread.
  // Exceptions from call pass through to the caller. abandon: see
  // TEventDispatch::TriggerEvent.
  void TriggerEvent(const std::function<void()>& call,
                    const std::function<bool()>& abandon = nullptr) {
    events_.TriggerEvent(call, abandon);
  }
  // Notification queue (any thread posts; the notification thread takes).
  void PostNotification(const TPlayerNotification& notification) {
    events_.PostNotification(notification);
  }
  TPlayerNotification TakeNotification() { return events_.TakeNotification(); }
  void ClearNotifications() { events_.ClearNotifications(); }
  TNotificationQueue& Notifications() { return events_.Notifications(); }
  // Stores the state as PlayState, then posts nkState when OnState is
  // assigned, else nkFinished for psStop, else nothing. Any thread.
  void PostPlayState(TPlayState state) { events_.PostPlayState(state); }
  // The play lock: timeoutMs 10 for the stop wait, kInfinite elsewhere.
  bool LockPlayer(uint32_t timeoutMs) SUITE_TRY_ACQUIRE(true, play_lock_) SUITE_NO_THREAD_SAFETY_ANALYSIS;
  void UnlockPlayer() SUITE_RELEASE(play_lock_) SUITE_NO_THREAD_SAFETY_ANALYSIS;
  // PlayState psStop, positions -1, last picture 0 x 0, picture state
  // cleared; per-open settings too unless the keep-settings flag is set.
  void ResetState();
  // Flags the play thread and the start step share.
  std::atomic<bool>& LoopStarted() { return loop_started_; }
  void SetOpening(bool value) { opening_.store(value, std::memory_order_relaxed); }
  // Values the notification thread stores just before raising OnPosition and
  // OnState (the handler sees them stable).
  int64_t LastDeliveredPosition() const {
    return last_delivered_position_.load(std::memory_order_relaxed);
  }
  void SetLastDeliveredPosition(int64_t value) {
    last_delivered_position_.store(value, std::memory_order_relaxed);
  }
  TPlayState LastDeliveredState() const {
    return last_delivered_state_.load(std::memory_order_relaxed);
  }
  void SetLastDeliveredState(TPlayState value) {
    last_delivered_state_.store(value, std::memory_order_relaxed);
  }

  // ---- Audio output (engine/audio/audio_output.h: AudioOpen, InitAudioOutput,
  // CloseAudioOutput, AudioCallback and the rest of the audio pipeline). ----
  // The open SDL audio device, 0 = none. Set by AudioOpen, cleared by
  // CloseAudioOutput; read by any thread.
  uint32_t AudioDeviceId() const { return audio_device_id_.load(std::memory_order_relaxed); }
  void SetAudioDeviceId(uint32_t id) { audio_device_id_.store(id, std::memory_order_relaxed); }
  void SetAudioCallbackTime(int64_t value) {
    audio_callback_time_.store(value, std::memory_order_relaxed);
  }
  // Clears the opening flag, then raises OnOpenFailed.
  void FireOpenFailed() { events_.FireOpenFailed(); }
  // Raises OnBeforeFindStreamInfo(this, formatContext) when assigned, on the
  // calling thread (the open code marshals it).
  void FireBeforeFindStreamInfo(AVFormatContext* formatContext) {
    events_.FireBeforeFindStreamInfo(formatContext);
  }

  // ---- Playback internals of the control code (engine/player/
  // position_tracker.h for the end action). ----
  // The steps of OpenMedia after a pending open was cancelled: the
  // refusals (each raises OnOpenFailed; true: the open may go on), the end
  // of the previous playback (its settings kept), then the stream open with
  // the opening flag set (a waited open starts the playback here).
  bool OpenAllowed();
  void EndPreviousPlayback();
  bool BeginOpen(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                 bool waitForOpen);
  // The start step, after a successful open (the opener's thread for a
  // waited open, else the open phase's thread): describe the input,
  // DoFileOpen, start the notification, play and SDL event threads; clears
  // the opening flag (also on failure).
  void StartPlayback();
  // Waits (up to 10 s) while a previous open is still running; on the main
  // thread it serves marshalled calls meanwhile.
  void WaitForOpenDone();
  // Runs EndAction: 1 stop, 2 rewind, 3 pause, 4 pause and rewind, 5 post
  // psEnd. Read thread (end of input) or UpdatePosition (PlayDuration).
  void DoEndAction() { position_.DoEndAction(); }
  // What ToggleStreamPause needs from this player (its seek-done and
  // video-frame signals, UnpauseVideoClock). Any thread.
  TPauseLink MakePauseLink();

  // Seam for the decoder code: the engine's subtitle decode step. Decodes one
  // subtitle of the video state's subtitle decoder into `subtitle`: < 0
  // failure or abort, 0 nothing produced, > 0 produced. Empty = the loop
  // ends at once. Set before playback starts.
  std::function<int(TVideoState* is, AVSubtitle* subtitle)> SubtitleDecodeStep;
  // Clears the current and the opening reference when they point at `is`,
  // and the displayed picture (FreeVideoState, engine/open/close_video_state.h,
  // before it deletes the record). Any thread that owns `is` at that moment.
  void ForgetVideoState(TVideoState* is);

  // The open phase, its I/O timer and the opening reference
  // (engine/open/input_opener.h; starting an open is engine/open/stream_open.h,
  // cancelling one engine/open/open_cancel.h).
  TInputOpener& Opener() { return *opener_; }

  // Worker threads of the playbacks (engine/threads/worker_threads.h).
  TWorkerThreads& Workers() { return *workers_; }

  // Makes `is` the current video state (the open path does this once the
  // open succeeded). The player owns it from here on.
  void SetCurrentVideoState(TVideoState* is) { video_state_.store(is, std::memory_order_release); }

  // Output pixel format and the filter sink's accepted list (first entry the
  // format, the rest AV_PIX_FMT_NONE).
  std::atomic<int32_t> output_pix_fmt_{AV_PIX_FMT_YUV420P};
  std::array<AVPixelFormat, kOutputPixelFormatCount> output_pix_fmts_;
  // Playback signals (manual reset): seek done and video frame start
  // signalled.
  TEvent seek_done_{true};
  TEvent video_frame_{true};
  std::atomic<bool> seeking_{false};
  std::atomic<uint32_t> audio_device_id_{0};
  std::atomic<int64_t> audio_callback_time_{0};
  // The notification, play and fail threads (owned, created with the
  // player).
  std::unique_ptr<TWorkerThreads> workers_;
  // Media-information component (owned, created with the player).
  std::unique_ptr<TFFDecoder> media_info_;
  // Position reports, the end action and the playback counters.
  TPositionTracker position_{*this};

  // Set by the first StopForDestruction (application's thread only).
  bool stopped_for_destruction_ = false;

  std::unique_ptr<TEventQueue> commands_;
  // Notification queue and event raising.
  TEventDispatch events_{*this};
  // The back ends' share of the picture and subtitle work.
  TPictureOutput pictures_{*this};
  TMutex play_lock_;
  TEvent play_thread_done_{true};
  std::atomic<bool> loop_started_{false};
  std::atomic<bool> opening_{false};

  std::atomic<TVideoState*> video_state_{nullptr};
  // The open phase's component: I/O timer and the opening video state with
  // its lock (owned, created with the player).
  std::unique_ptr<TInputOpener> opener_;

  std::atomic<int64_t> last_delivered_position_{0};
  std::atomic<TPlayState> last_delivered_state_{psStop};

  std::atomic<uint32_t> sdl_window_id_{0};
  std::atomic<int32_t> last_picture_width_{0};
  std::atomic<int32_t> last_picture_height_{0};

  std::atomic<bool> video_filters_changed_{false};
};

