#pragma once
// TPlayerEngine: the engine behind a published player (TFFBasePlayer,
// mediasuite/player.h). It decodes, times and synchronises media; the output
// back end attached to it (TOutputBackEnd, output_back_end.h) draws, and
// reaches the engine only through TBackEndHost (back_end_host.h), which the
// engine implements. The published player forwards its operations to the
// members of the same names here; the engine reads the player's properties
// and raises its events through the reference it keeps to it, with the
// published player as the sender.
//
// Threads and locks:
// - The application's thread (normally the main thread) calls the
//   operations (through the published player).
// - Worker threads read the properties: the read thread, the decoder threads,
//   the audio callback, the play thread and the notification thread. Scalar
//   properties are relaxed atomics; string properties (and InputFormat) are
//   guarded by the properties' settings lock and read as copies.
// - The play lock (play_lock_, a timed TMutex) is held by the play thread
//   around one display refresh or one command; outside the play thread only
//   the stop wait takes it, with a 10 ms time-out.
// - The picture lock (TBackEndHost::picture_lock_) guards the displayed
//   picture and the back end's picture state. Lock order: play lock, back-end
//   display locks, picture lock.
// - The command queue and the notification queue have their own locks.
// - No application handler is called while the engine holds any of its
//   locks, with one exception, documented on the event: the SDL player's
//   OnVideoRender runs in the middle of drawing a picture (play lock and
//   display lock held, so the handler sees the picture about to be
//   presented); it must not call back into the player or wait for another
//   thread. (OnVideoHook holds only the hooked bitmap's canvas lock.)
// - output_ is set by the back end's constructor (AttachOutput) and put back
//   to the engine's empty output by its destructor, both on the
//   application's thread while no engine thread runs.
//
// Components: position reports and the end action are TPositionTracker
// (position_tracker.h), event raising and the notification queue
// TEventDispatch (event_dispatch.h), the back ends' picture and subtitle
// steps TPictureOutput (engine/video/picture_output.h), library and SDL
// set-up player_setup.h, display geometry engine/video/display_rect.h. Each
// header gives its threads and locks. The engine implements the hosts its
// parts are built from: the back ends' (back_end_host.h), the picture
// timing's (engine/video/picture_host.h), the worker threads'
// (engine/threads/thread_host.h) and the opener's (engine/open/open_host.h).
// The engine's other units reach a player's engine with EngineOf (below)
// and use its members directly (this header is internal to the engine).
//
// Ownership: the published player owns the engine; the engine owns its
// command queue, its components, option dictionaries, format converters,
// the current video state and its worker thread objects (notification, play
// and fail thread; a finished play or fail thread is joined when the next
// one starts and by the destructor). The SDL event thread belongs to its own
// unit (sdl_event_thread.h). The output belongs to the derived player.
//
// Destruction: a back end's destructor cancels a pending open and waits
// until its threads are done with the player, then stops playback (close
// request and wait) before the published destructor runs; that one only
// joins threads that have already ended and frees what is left (Shutdown).
// A player destroyed inside OnBeforeFindStreamInfo or OnFileOpen cannot wait
// for the open that waits for that handler: the destruction stops every
// other thread of the open and forgets its video state, the published
// player lets go of the engine (HandOverToOpen), and the open's threads
// leave with TOpenAbandoned once the handler returned; the last one out of
// an open frame (TOpenFrame: OpenMedia, the read thread) frees the video
// state and the engine (engine/player/open_abandonment.cpp).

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
#include "engine/open/open_host.h"
#include "engine/player/back_end_host.h"
#include "engine/player/event_dispatch.h"
#include "engine/player/output_back_end.h"
#include "engine/player/playback_stats.h"
#include "engine/player/position_tracker.h"
#include "engine/threads/thread_host.h"
#include "engine/video/picture_host.h"
#include "engine/video/picture_output.h"
#include "ffhelpers/ff_options.h"
#include "ffhelpers/format_converter.h"
#include "mediasuite/player.h"
#include "platform/bitmap.h"
#include "platform/event.h"
#include "platform/event_handler.h"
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

class TPlayerEngine final : public TBackEndHost,
                            public TPictureTimingHost,
                            public TPlaybackThreadHost,
                            public TOpenHost {
 public:
  // Made by the published player's constructor, on the application's thread.
  explicit TPlayerEngine(TFFBasePlayer& player);
  ~TPlayerEngine();
  TPlayerEngine(const TPlayerEngine&) = delete;
  TPlayerEngine& operator=(const TPlayerEngine&) = delete;

  // The engine of a published player.
  static TPlayerEngine& Of(TFFBasePlayer& player) { return *player.engine_; }
  static const TPlayerEngine& Of(const TFFBasePlayer& player) { return *player.engine_; }
  // The published player: its properties, its events and the events' sender.
  TFFBasePlayer& Player() override { return player_; }
  const TFFBasePlayer& Player() const { return player_; }

  // The back end's constructor attaches it, its destructor detaches it
  // (nil: the engine's empty output). Application's thread, nothing playing.
  void AttachOutput(TOutputBackEnd* output);
  // The published player's destructor, after its output stopped the engine
  // (StopOutputForDestruction): detaches and destroys the output, then lets
  // SDL go (ReleaseSDLForDestruction). Application's thread.
  template <class TOutput>
  void DestroyOutput(std::unique_ptr<TOutput>& output) {
    AttachOutput(nullptr);
    output.reset();
    ReleaseSDLForDestruction();
  }
  // The output back end the engine draws with. Any engine thread.
  TOutputBackEnd& Output() const override { return *output_; }

  // The published constructor's last step (application's thread): the
  // initial state, and the player joins the player registry.
  void Start();
  // The published destructor's last step (application's thread): leaves the
  // player registry, joins the threads that have already ended and frees
  // the video state left.
  void Shutdown();
  // After Shutdown, in the published destructor: true when a thread is
  // still inside an open frame (the player was destroyed inside a handler
  // of a running open, or inside OnOpenFailed raised by an Open call
  // directly); the engine then belongs to those threads, which free it as
  // they leave (the caller must not delete it), and PlayerGone holds.
  bool HandOverToOpen();
  // PlayerGone (open_host.h): the published player was destroyed inside
  // OnBeforeFindStreamInfo or OnFileOpen. Any thread.
  bool PlayerGone() const override { return player_gone_.load(std::memory_order_acquire); }

  // A thread inside the frames of an open (OpenMedia, a read thread), made
  // on entry and dropped as its last step: the last frame to leave an
  // engine handed over to its open frees the engine.
  class TOpenFrame {
   public:
    explicit TOpenFrame(TPlayerEngine& engine) : engine_(engine) { engine_.EnterOpenFrame(); }
    ~TOpenFrame() { engine_.LeaveOpenFrame(); }
    TOpenFrame(const TOpenFrame&) = delete;
    TOpenFrame& operator=(const TOpenFrame&) = delete;

   private:
    TPlayerEngine& engine_;
  };

  // ---- The published player's operations (mediasuite/player.h gives each
  // one's threads); the published player forwards to these. ----
  int32_t VideoStreamIndex() const;
  int32_t AudioStreamIndex() const;
  int32_t SubtitleStreamIndex() const;
  std::vector<TTrackInfo> Tracks() const;
  bool Paused() const;
  bool Opening() const { return opening_.load(std::memory_order_relaxed); }
  void CycleShowMode();
  bool SendVideoFilterCommand(const std::string& target, const std::string& command,
                              const std::string& arg, int flags);
  bool AVLibLoaded();
  bool LoadAVLib(const std::string& path);
  bool SetupSDL();
  std::vector<std::string> AudioDevices();
  bool OpenMedia(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                 bool waitForOpen);
  void Stop(bool waitForStop);
  void Pause();
  void TogglePause();
  void StepToNextFrame();
  void Seek(int64_t pts, TSeekFlags flags, bool waitForSeek);
  void StepToPreviousFrame();
  TBitmap* CaptureFrame();
  void SetVideoStreamIndex(int32_t value);
  void SetAudioStreamIndex(int32_t value);
  void SetSubtitleStreamIndex(int32_t value);
  int32_t AddSubtitleFile(const std::string& fileName, bool select);
  int32_t AddSubtitleFilesBesideMedia();
  TPlaybackStatsSnapshot PlaybackStats() const { return position_.Stats(); }
  TFFDecoder& MediaInfo() { return *media_info_; }
  // The property changes that reach the current video state: the sync type
  // and the external clock's speed are stored into it; a VerticalFlip change
  // sets VideoFiltersChanged. The setting thread.
  void SyncTypeChanged(int32_t value);
  void PlaybackSpeedChanged(double value);
  void VerticalFlipChanged();

  // ---- The values the engine reports through the published properties,
  // and the show mode it stores (any thread). ----
  void SetCurrentPTS(int64_t value) { player_.SetCurrentPTS(value); }
  void SetCurrentBytePosition(int64_t value) { player_.SetCurrentBytePosition(value); }
  void StoreShowMode(int32_t mode) { player_.StoreShowMode(mode); }
  void SetLastErrorMessage(const std::string& text) override {
    player_.SetLastErrorMessage(text);
  }
  void StorePlayState(TPlayState state) {
    player_.play_state_.store(state, std::memory_order_relaxed);
  }

  // ---- The filter sink's accepted formats, ended by AV_PIX_FMT_NONE: the
  // output's list, else the engine's own; any thread. ----
  const AVPixelFormat* OutputPixelFormats() const {
    const AVPixelFormat* formats = output_->OutputPixelFormats();
    return formats ? formats : output_pix_fmts_.data();
  }

  // ---- The back-end host (back_end_host.h), for the back end and the
  // engine's own units. ----
  // Logs text at llError with this player as sender; when remember, also
  // stores it as LastErrorMessage. Any thread.
  void LogError(const std::string& text, bool remember) override;
  // The option dictionaries (SwsDict and SwrOpts shape the filter graphs).
  // Used by one thread at a time: the open, the decoder set-up and the
  // decoder threads' graph builds; the application changes them only while
  // nothing plays.
  TFFOptions& Options() override { return options_; }
  // The command queue read by the play thread.
  TEventQueue& Commands() override { return *commands_; }
  // The current video state (nil when nothing is open). Set by the open
  // path, cleared by CloseMedia; read by every thread.
  TVideoState* CurrentVideoState() const override {
    return video_state_.load(std::memory_order_acquire);
  }
  // The current video state, else the one being opened. Any thread.
  TVideoState* DecodingVideoState() const override;
  // Posts the close request for `is` to the play thread. Any thread.
  void RequestClose(TVideoState* is) override;
  // Posts a redisplay command for `is`.
  void RequestRedisplay(TVideoState* is) override;
  // Closes the current playback: frees the video state (FreeVideoState),
  // clears the displayed picture, CloseDisplay,
  // ResetState and one quiet library log call. Play thread (close request)
  // or the stop wait.
  void CloseMedia() override;
  // Set when the play thread has ended (and before any started).
  TEvent& PlayThreadDone() override { return play_thread_done_; }
  // Calls OnFrameHook (FrameHook True) on the calling thread with an
  // AVPicture of the three planes; pts in seconds. A handler's exception is
  // logged ("Error occurs OnFrameHook: ").
  void FireFrameHook(uint8_t* const planes[3], const int lineSizes[3], AVPixelFormat pixFmt,
                     int width, int height, double pts) override {
    events_.FireFrameHook(planes, lineSizes, pixFmt, width, height, pts);
  }
  // Position tracking: CurrentPTS, CurrentBytePosition, OnPosition and the
  // PlayDuration end. Display refresh (play thread) and a decoder thread
  // that takes its end-of-stream packet.
  void UpdatePosition() override { position_.UpdatePosition(); }
  // Display refresh, after it showed a picture (the video clock just set to
  // it): counts it, records video clock - master clock and lets sound held
  // for the first picture start; and how long the back end took to put it on
  // screen (TPictureTiming::NotePresented).
  void NotePictureShown(TVideoState* is) override;
  // The calling thread took a step of the start (PlaybackStats.StartupMs).
  void NoteStartupStep(TStartupStep step) override { position_.NoteStartupStep(step); }
  // Default display size from a picture size (decoder/open threads).
  void SetDefaultWindowSize(int width, int height, AVRational sampleAspectRatio) override;
  // First step of the destructor of the most derived player class
  // (application thread): leaves the player registry, waits for an open in
  // progress, detaches the application's handlers, stops playback, ends the
  // event thread and joins the play and fail threads, so no engine thread
  // calls into the player while it is taken apart (each destructor changes
  // the object's dynamic type). Back ends detach their own handlers before.
  // Later calls do nothing.
  void StopForDestruction() override;
  // The back end's last step: leaves the player registry and lets SDL go
  // (it quits with the last player), keeping the event pump for the others.
  void ReleaseSDLForDestruction() override;

  // ---- The back ends' share of the display work (engine/video/
  // picture_output.h gives each step, its thread and its locks). ----
  // The engine's part of QueuePicture: fill a writable slot, run
  // beforeQueue(slot) (the back end's hooks and additions, on this thread),
  // commit the frame under the picture lock, push and count it. 0, or -1
  // when the queue was aborted.
  int QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                        int serial,
                        const std::function<void(TFrameSlot& slot)>& beforeQueue) override {
    return pictures_.QueuePictureSteps(is, frame, pts, duration, pos, serial, beforeQueue);
  }
  // The commit half of QueuePictureSteps (the fill half is
  // TBackEndHost::FillPictureSlot), for back ends that prepare the slot in
  // their own way.
  void CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame) override {
    pictures_.CommitPictureSlot(is, slot, frame);
  }
  // The engine's DecodeSubtitles loop; prepare(slot) (nil = nothing) may
  // end it by returning false.
  void DecodeSubtitleLoop(TVideoState* is,
                          const std::function<bool(TFrameSlot& slot)>& prepare) override {
    pictures_.DecodeSubtitleLoop(is, prepare);
  }
  // SetShowMode's common steps: stores mode as ShowMode; with a video
  // state, resolves 0 through DefaultShowMode and stores the result in the
  // video state when it differs. Returns the video state when its show mode
  // changed (the back end then makes the output reflect it), else nil.
  TVideoState* ApplyShowMode(int32_t mode) override;
  // GetCurrentFrame's common steps on the first converter's bitmap;
  // fill(slot, bitmap) runs under the picture lock. Application's thread.
  TBitmap* CurrentFrame(
      int64_t& pts, const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill) override {
    return pictures_.CurrentFrame(pts, fill);
  }
  // The picture timing of a display refresh, for the back ends' RefreshVideo
  // (play thread, play lock held), and its steps: TPictureTiming
  // (engine/video/picture_timing.h). Expiring subtitles is the output's
  // (TOutputBackEnd::ExpireSubtitles); an output that drew none of them
  // leaves it to the engine's version (TBackEndHost::ExpireSubtitles).
  bool AdvancePictures(TVideoState* is, double& remainingTime) override;
  void NextPicture(TFrameQueue& queue) override;

  // ---- The picture timing's host (engine/video/picture_host.h); play
  // thread, play lock held. ----
  int32_t FrameDrop() const override { return player_.FrameDrop(); }
  void ExpireOutputSubtitles(TVideoState* is) override { output_->ExpireSubtitles(is); }
  // What ToggleStreamPause needs from this player (its seek-done and
  // video-frame signals, UnpauseVideoClock). Any thread.
  TPauseLink MakePauseLink() override;

  // ---- Engine internals (the engine's units, its threads' host
  // (engine/threads/thread_host.h) and its control code); the engine's
  // header is internal to the engine. ----
  // Set when a setting that shapes the video graph changed (VerticalFlip);
  // the video decoder thread rebuilds its graph at the next picture and
  // clears it. Any thread.
  bool VideoFiltersChanged() const {
    return video_filters_changed_.load(std::memory_order_relaxed);
  }
  void SetVideoFiltersChanged(bool value) {
    video_filters_changed_.store(value, std::memory_order_relaxed);
  }
  // Runs call on the main thread through CallInMainThread when
  // TriggerEventInMainThread is set, else directly on the calling thread.
  // Exceptions from call pass through to the caller. abandon: see
  // TEventDispatch::TriggerEvent.
  void TriggerEvent(const std::function<void()>& call,
                    const std::function<bool()>& abandon = nullptr) override {
    events_.TriggerEvent(call, abandon);
  }
  // Notification queue (any thread posts; the notification thread takes).
  void PostNotification(const TPlayerNotification& notification) {
    events_.PostNotification(notification);
  }
  TPlayerNotification TakeNotification() override { return events_.TakeNotification(); }
  void ClearNotifications() { events_.ClearNotifications(); }
  TNotificationQueue& Notifications() { return events_.Notifications(); }
  // Stores the state as PlayState, then posts nkState when OnState is
  // assigned, else nkFinished for psStop, else nothing. Any thread.
  void PostPlayState(TPlayState state) override { events_.PostPlayState(state); }
  // The play lock: timeoutMs 10 for the stop wait, kInfinite elsewhere.
  bool LockPlayer(uint32_t timeoutMs)
      SUITE_TRY_ACQUIRE(true, play_lock_) SUITE_NO_THREAD_SAFETY_ANALYSIS;
  void UnlockPlayer() SUITE_RELEASE(play_lock_) SUITE_NO_THREAD_SAFETY_ANALYSIS;
  // PlayState psStop, positions -1, last picture 0 x 0, picture state
  // cleared; per-open settings too unless the keep-settings flag is set.
  void ResetState();
  // Flags the play thread and the start step share.
  std::atomic<bool>& LoopStarted() { return loop_started_; }
  void SetOpening(bool value) override { opening_.store(value, std::memory_order_relaxed); }
  // Values the notification thread stores just before raising OnPosition and
  // OnState (the handler sees them stable).
  int64_t LastDeliveredPosition() const override {
    return last_delivered_position_.load(std::memory_order_relaxed);
  }
  void SetLastDeliveredPosition(int64_t value) override {
    last_delivered_position_.store(value, std::memory_order_relaxed);
  }
  TPlayState LastDeliveredState() const override {
    return last_delivered_state_.load(std::memory_order_relaxed);
  }
  void SetLastDeliveredState(TPlayState value) override {
    last_delivered_state_.store(value, std::memory_order_relaxed);
  }

  // ---- Audio output (engine/audio/audio_output.h: AudioOpen, InitAudioOutput,
  // CloseAudioOutput, AudioCallback and the rest of the audio pipeline). ----
  // The open SDL audio device, 0 = none. Set by AudioOpen, cleared by
  // CloseAudioOutput; read by any thread.
  uint32_t AudioDeviceId() const override {
    return audio_device_id_.load(std::memory_order_relaxed);
  }
  void SetAudioDeviceId(uint32_t id) override {
    audio_device_id_.store(id, std::memory_order_relaxed);
  }
  int64_t AudioCallbackTime() const override { return TBackEndHost::AudioCallbackTime(); }
  void SetAudioCallbackTime(int64_t value) override {
    audio_callback_time_.store(value, std::memory_order_relaxed);
  }
  // Clears the opening flag, then raises OnOpenFailed.
  void FireOpenFailed() override { events_.FireOpenFailed(); }
  // FreeVideoState (engine/open/close_video_state.h) of a failed open's
  // video state, on the fail thread that owns it.
  void FreeFailedVideoState(TVideoState* is) override;
  // Raises OnBeforeFindStreamInfo(this, formatContext) when assigned, on the
  // calling thread (the open code marshals it).
  void FireBeforeFindStreamInfo(AVFormatContext* formatContext) override {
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
  void StartPlayback() override;
  // Waits (up to 10 s) while a previous open is still running; on the main
  // thread it serves marshalled calls meanwhile.
  void WaitForOpenDone();
  // Runs EndAction: 1 stop, 2 rewind, 3 pause, 4 pause and rewind, 5 post
  // psEnd. Read thread (end of input) or UpdatePosition (PlayDuration).
  void DoEndAction() { position_.DoEndAction(); }
  // Seam for the decoder code: the engine's subtitle decode step. Decodes one
  // subtitle of the video state's subtitle decoder into `subtitle`: < 0
  // failure or abort, 0 nothing produced, > 0 produced. Empty = the loop
  // ends at once. Set before playback starts.
  std::function<int(TVideoState* is, AVSubtitle* subtitle)> SubtitleDecodeStep;
  // Clears the current and the opening reference when they point at `is`,
  // and the displayed picture (FreeVideoState, engine/open/close_video_state.h,
  // before it deletes the record). Any thread that owns `is` at that moment.
  void ForgetVideoState(TVideoState* is) override;
  // The output back end drops what it keeps for the shown playback.
  void ReleasePlaybackOutput() override { output_->ReleasePlaybackOutput(); }

  // The open phase, its I/O timer and the opening reference
  // (engine/open/input_opener.h; starting an open is engine/open/stream_open.h,
  // cancelling one engine/open/open_cancel.h).
  TInputOpener& Opener() override { return *opener_; }

  // Worker threads of the playbacks (engine/threads/worker_threads.h).
  TWorkerThreads& Workers() { return *workers_; }

  // The playback signals the read loop, the seek request and the video
  // decoder share (seek done and video frame start, manual reset, and the
  // seeking flag). Any thread.
  TEvent& SeekDoneSignal() { return seek_done_; }
  TEvent& VideoFrameSignal() { return video_frame_; }
  std::atomic<bool>& Seeking() { return seeking_; }
  // The opener's video state being opened and its failure text
  // (engine/open/input_opener.h). Any thread.
  TVideoState* OpeningVideoState() const override;
  std::string LibraryFailureText(const std::string& prefix, int code) const;
  // The play lock itself (LockPlayer and UnlockPlayer take and release it).
  TMutex& PlayLock() SUITE_RETURN_CAPABILITY(play_lock_) { return play_lock_; }

  // ---- The rest of the open host (engine/open/open_host.h); the open
  // phase's thread. ----
  int32_t DefaultShowMode(bool videoOpen, bool audioOpen) const override {
    return output_->DefaultShowMode(videoOpen, audioOpen);
  }
  void SignalVideoFrame() override { video_frame_.SetEvent(); }
  void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) override;

  // Makes `is` the current video state (the open path does this once the
  // open succeeded). The player owns it from here on.
  void SetCurrentVideoState(TVideoState* is) override {
    video_state_.store(is, std::memory_order_release);
  }

 private:
  // Output pixel format and the filter sink's accepted list (first entry the
  // format, the rest AV_PIX_FMT_NONE).
  std::array<AVPixelFormat, kOutputPixelFormatCount> output_pix_fmts_;
  // Playback signals (manual reset): seek done and video frame start
  // signalled.
  TEvent seek_done_{true};
  TEvent video_frame_{true};
  std::atomic<bool> seeking_{false};
  std::atomic<uint32_t> audio_device_id_{0};
  // The notification, play and fail threads (owned, created with the
  // player).
  std::unique_ptr<TWorkerThreads> workers_;
  // Media-information component (owned, created with the player).
  std::unique_ptr<TFFDecoder> media_info_;
  // The published player (its properties and events).
  TFFBasePlayer& player_;
  // The output back end (never nil).
  TOutputBackEnd* output_;
  // Position reports, the end action and the playback counters.
  TPositionTracker position_{player_};

  // Set by the first StopForDestruction (application's thread only).
  bool stopped_for_destruction_ = false;

  // ---- Destruction inside the open's own handler (open_abandonment.cpp) ----
  // StopForDestruction's part when the handler of a running open destroys
  // the player (the handler's thread, the published player still alive):
  // marks the player gone, ends the open's other threads (its decoders and
  // audio device, a read thread past the open phase) and forgets its video
  // state, which the open's last frame frees.
  void AbandonOpenForDestruction();
  void EnterOpenFrame();
  void LeaveOpenFrame();
  // The last frame's step: frees the abandoned video state without any
  // call to the published player or the output.
  void FreeAbandonedVideoState();
  // The start step's report: OnFileOpen around the output's two halves.
  // The thread the event is raised on (TriggerEvent).
  void ReportFileOpen();

  std::atomic<bool> player_gone_{false};
  TLock open_frames_lock_;
  // Threads inside open frames.
  int open_frames_ SUITE_GUARDED_BY(open_frames_lock_) = 0;
  // The published player let go of the engine (HandOverToOpen).
  bool handed_over_ SUITE_GUARDED_BY(open_frames_lock_) = false;
  // The video state of the abandoned open, freed by its last frame.
  TVideoState* abandoned_video_state_ SUITE_GUARDED_BY(open_frames_lock_) = nullptr;

  std::unique_ptr<TEventQueue> commands_;
  // Notification queue and event raising.
  TEventDispatch events_{player_};
  // The back ends' share of the picture and subtitle work.
  TPictureOutput pictures_{*this, SubtitleDecodeStep};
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

  std::atomic<bool> video_filters_changed_{false};
};

// The engine behind `player` (for the engine's units and the back ends).
inline TPlayerEngine& EngineOf(TFFBasePlayer& player) { return TPlayerEngine::Of(player); }
inline TPlayerEngine& EngineOf(TFFBasePlayer* player) { return TPlayerEngine::Of(*player); }
inline const TPlayerEngine& EngineOf(const TFFBasePlayer& player) {
  return TPlayerEngine::Of(player);
}
