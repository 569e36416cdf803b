#include "engine/player/player_engine.h"

#include <chrono>
#include <thread>

#include "binding/av_util_slots.h"
#include "binding/library_id.h"
#include "binding/library_loader.h"
#include "binding/sdl_runtime.h"
#include "engine/decode/subtitle_decoder_thread.h"
#include "engine/filters/filter_commands.h"
#include "engine/open/channel_thread.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/open_abandoned.h"
#include "engine/open/open_cancel.h"
#include "engine/open/stream_open.h"
#include "engine/open/stream_switch.h"
#include "engine/open/video_state.h"
#include "engine/open/video_state.h"
#include "engine/player/player_registry.h"
#include "engine/player/player_registry.h"
#include "engine/player/player_setup.h"
#include "engine/read/flush_packet.h"
#include "engine/read/exact_seek.h"
#include "engine/read/read_seek.h"
#include "engine/sync/sync.h"
#include "engine/threads/raiser_scope.h"
#include "engine/threads/event_queue.h"
#include "engine/threads/fail_thread.h"
#include "engine/threads/ff_event_thread.h"
#include "engine/threads/play_thread.h"
#include "engine/threads/sdl_event_thread.h"
#include "engine/threads/worker_threads.h"
#include "engine/video/display_rect.h"
#include "engine/video/picture_timing.h"
#include "info/ff_decoder.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The player libraries without SDL2.
constexpr TLibraries kMediaLibraries{
    static_cast<uint16_t>(PlayerLibraries.Mask() & ~(1u << libSDL2))};

// The output of a player whose back end has not attached yet, or has gone:
// it queues nothing and draws nothing.
class TNoOutput final : public TOutputBackEnd {
 public:
  int QueuePicture(TVideoState*, AVFrame*, double, double, int64_t, int) override { return 0; }
  void DecodeSubtitles(TVideoState*) override {}
  void RefreshVideo(TVideoState*, double&) override {}
  void FileOpenScreenSize(TVideoState*, int&, int&) override {}
  void FinishFileOpen(TVideoState*, int, int, bool) override {}
  void SetShowMode(int32_t) override {}
  TBitmap* GetCurrentFrame(int64_t& pts) override {
    pts = -1;
    return nullptr;
  }
  void ExpireSubtitles(TVideoState* is) override { TBackEndHost::ExpireSubtitles(is); }
};

TNoOutput& NoOutput() {
  static TNoOutput output;
  return output;
}

}  // namespace

TPlayerEngine::TPlayerEngine(TFFBasePlayer& player)
    : media_info_(std::make_unique<TFFDecoder>()),
      player_(player),
      output_(&NoOutput()),
      commands_(std::make_unique<TEventQueue>()),
      opener_(std::make_unique<TInputOpener>(player, *this)) {
  output_pix_fmts_.fill(AV_PIX_FMT_NONE);
  output_pix_fmts_[0] = AV_PIX_FMT_YUV420P;
  SubtitleDecodeStep = DecodeSubtitleStep;
  // Made once the command queue it hands to the play threads exists.
  workers_ = std::make_unique<TWorkerThreads>(
      player_, *this,
      TPlaybackThreadShared{play_lock_, *commands_, events_.Notifications(), play_thread_done_,
                            loop_started_});
}

void TPlayerEngine::FreeFailedVideoState(TVideoState* is) { FreeVideoState(*this, is); }

void TPlayerEngine::StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) {
  workers_->StartFailThread(is, taker);
}

TPlayerEngine::~TPlayerEngine() = default;

void TPlayerEngine::Start() {
  ResetState();
  RegisterPlayer(&player_);
}

void TPlayerEngine::AttachOutput(TOutputBackEnd* output) {
  output_ = output ? output : &NoOutput();
}

void TPlayerEngine::Shutdown() {
  // A back end stops playback in its own destructor; what is left here only
  // makes sure no thread outlives the player.
  UnregisterPlayer(&player_);
  workers_->StopEventThread();
  workers_->JoinPlaybackThreads();
  if (TVideoState* is = CurrentVideoState()) FreeVideoState(*this, is);
}

void TPlayerEngine::SetDefaultWindowSize(int width, int height, AVRational sampleAspectRatio) {
  int displayWidth = 0;
  int displayHeight = 0;
  DefaultDisplaySize(width, height, sampleAspectRatio, displayWidth, displayHeight);
  default_width_.store(displayWidth, std::memory_order_relaxed);
  default_height_.store(displayHeight, std::memory_order_relaxed);
}

// ---- Library and SDL set-up ----

bool TPlayerEngine::AVLibLoaded() { return player_setup::AVLibLoaded(player_); }
bool TPlayerEngine::LoadAVLib(const std::string& path) {
  return player_setup::LoadAVLib(player_, path);
}
bool TPlayerEngine::SetupSDL() { return player_setup::SetupSDL(player_); }
std::vector<std::string> TPlayerEngine::AudioDevices() { return player_setup::AudioDevices(); }

// ---- Operations ----

bool TPlayerEngine::SendVideoFilterCommand(const std::string& target, const std::string& command,
                                           const std::string& arg, int flags) {
  return SendVideoGraphCommand(player_, target, command, arg, flags);
}

void TPlayerEngine::CycleShowMode() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  player_.SetShowMode(is->Display.ShowMode.load(std::memory_order_relaxed) % 4 + 1);
}

TVideoState* TPlayerEngine::ApplyShowMode(int32_t mode) {
  player_.StoreShowMode(mode);
  TVideoState* is = CurrentVideoState();
  if (!is) return nullptr;
  if (mode == smDefault)
    mode = Output().DefaultShowMode(is->Streams.VideoStream.load(std::memory_order_relaxed),
                                    is->Streams.AudioStream.load(std::memory_order_relaxed));
  if (mode == is->Display.ShowMode.load(std::memory_order_relaxed)) return nullptr;
  is->Display.ShowMode.store(static_cast<TShowMode>(mode), std::memory_order_relaxed);
  return is;
}

// ---- Engine internals ----

void TPlayerEngine::LogError(const std::string& text, bool remember) {
  GetLogger()->Log(&player_, llError, text);
  if (remember) player_.SetLastErrorMessage(text);
}

bool TPlayerEngine::LockPlayer(uint32_t timeoutMs) {
  return play_lock_.WaitFor(timeoutMs) == TWaitResult::wrSignaled;
}
void TPlayerEngine::UnlockPlayer() { play_lock_.Release(); }

void TPlayerEngine::CloseMedia() {
  if (TVideoState* is = CurrentVideoState()) {
    position_.StoreDrops(*is);
    FreeVideoState(*this, is);
  }
  Output().CloseDisplay();
  ResetState();
  // One quiet library log call whose only argument is a null string: the
  // log capture takes it as the end of a playback.
  if (slot::av_log) slot::av_log(nullptr, AV_LOG_QUIET, "%s", static_cast<const char*>(nullptr));
}

void TPlayerEngine::ResetState() {
  StorePlayState(psStop);
  position_.ForgetPostedPosition();
  player_.current_pts_.store(-1, std::memory_order_relaxed);
  player_.current_byte_position_.store(-1, std::memory_order_relaxed);
  player_.seek_by_bytes_.store(-1, std::memory_order_relaxed);
  SetLastPictureSize(0, 0);
  {
    TLockGuard guard(picture_lock_);
    displayed_picture_ = nullptr;
  }
  if (!keep_settings_.load(std::memory_order_relaxed)) {
    player_.ResetOpenSettings();
    if (FFLoader().LibsLoaded(PlayerLibraries)) options_.InitOptions();
  }
  seek_done_.SetEvent();
  seeking_.store(false, std::memory_order_relaxed);
}

void TPlayerEngine::ForgetVideoState(TVideoState* is) {
  TVideoState* expected = is;
  video_state_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  opener_->ForgetOpening(is);
  {
    // The picture on screen lives in the record's picture queue.
    TLockGuard guard(picture_lock_);
    displayed_picture_ = nullptr;
  }
}

// ---- Picture timing (engine/video/picture_timing.h) ----

void TPlayerEngine::NotePictureShown(TVideoState* is) {
  TPictureTiming::NotePresented(is);
  position_.NotePictureShown(is);
}

bool TPlayerEngine::AdvancePictures(TVideoState* is, double& remainingTime) {
  return TPictureTiming::AdvancePictures(*this, picture_lock_, is, remainingTime);
}
void TPlayerEngine::NextPicture(TFrameQueue& queue) {
  TPictureTiming::NextPicture(picture_lock_, queue);
}

TVideoState* TPlayerEngine::OpeningVideoState() const { return opener_->OpeningVideoState(); }

std::string TPlayerEngine::LibraryFailureText(const std::string& prefix, int code) const {
  return opener_->LibraryFailureText(prefix, code);
}

TVideoState* TPlayerEngine::DecodingVideoState() const {
  TVideoState* is = CurrentVideoState();
  return is ? is : OpeningVideoState();
}

// ---- The back-end host's steps that need no engine (back_end_host.h):
// defined here, with the engine, so that the host's header stays outside
// the engine units' include circles. ----

void TBackEndHost::FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts,
                                   double duration, int64_t pos, int serial) {
  TPictureOutput::FillPictureSlot(slot, frame, pts, duration, pos, serial);
}

void TBackEndHost::ExpireSubtitles(TVideoState* is) { TPictureTiming::ExpireSubtitles(is); }
bool TBackEndHost::SubtitleIsCurrent(TVideoState* is, double videoPts) {
  return TPictureTiming::SubtitleIsCurrent(is, videoPts);
}

// ---- Playback control ----

TPauseLink TPlayerEngine::MakePauseLink() {
  TPauseLink link;
  link.SeekDone = &seek_done_;
  link.VideoFrame = &video_frame_;
  link.HasVideoState = [this] { return CurrentVideoState() != nullptr; };
  link.UnpauseVideoClock = player_.UnpauseVideoClock();
  return link;
}

// ---- Open ----

void TPlayerEngine::WaitForOpenDone() {
  for (int i = 0; i < 1000 && Opening(); ++i) {
    if (IsMainThread()) PumpMessages();
    SleepMs(10);
  }
}

void TPlayerEngine::StopForDestruction() {
  if (stopped_for_destruction_) return;
  stopped_for_destruction_ = true;
  // A notification or fail thread waiting for a handler up this stack (the
  // player is destroyed from inside its own event) is left to end by itself.
  Workers().PrepareForDestruction();
  // No SDL event reaches the player from here on.
  UnregisterPlayer(&player_);
  player_.OnState = nullptr;
  player_.OnPosition = nullptr;
  player_.OnFileOpen = nullptr;
  player_.OnOpenFailed = nullptr;
  player_.OnAudioHook = nullptr;
  player_.OnFrameHook = nullptr;
  player_.OnBeforeFindStreamInfo = nullptr;
  if (Opening() && TRaiserScope::DeliveringHere(&Opener())) {
    // Inside the open's own handler: the open cannot be waited for.
    AbandonOpenForDestruction();
  } else {
    // A pending open is cancelled, not waited for; its threads still read
    // the player until the open phase and the failure report are over.
    WaitForCancelledOpen(Opener());
    WaitForOpenDone();
  }
  Stop(true);
  ClearNotifications();
  Workers().StopEventThread();
  // The play thread may still be leaving its close step, the fail thread
  // its report: both call the back end's operations.
  Workers().JoinPlaybackThreads();
}

void TPlayerEngine::ReleaseSDLForDestruction() {
  // SDL may quit with the last player: its event pump must not run then.
  // Another player still using SDL gets the pump back at once.
  UnregisterPlayer(&player_);
  if (SDLLoaderExists()) {
    ShutdownSDLEventThread();
    SDLLoader().ReleasePlayer(&player_);
    if (SDLLoader().Initialized()) EnsureSDLEventThread();
  }
}

bool TPlayerEngine::OpenMedia(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                              bool waitForOpen) {
  // The last step of this call when a handler of the open destroys the
  // player on the way: this frame may then free the engine.
  TOpenFrame frame(*this);
  // The open whose OnFileOpen or OnBeforeFindStreamInfo is running cannot be
  // replaced from there: it waits for that very handler.
  if (Opening() && TRaiserScope::DeliveringHere(&Opener())) {
    LogError("Open is not possible inside OnFileOpen or OnBeforeFindStreamInfo.", true);
    player_.OnOpenFailed(&player_);
    return false;
  }
  position_.NoteOpenCalled();
  // A new open replaces one still pending.
  if (Opening()) WaitForCancelledOpen(Opener());
  WaitForOpenDone();
  if (!OpenAllowed()) return false;
  EndPreviousPlayback();
  try {
    return BeginOpen(fileName, screenHandle, openPaused, waitForOpen);
  } catch (const TOpenAbandoned&) {
    // The player is gone: nothing was opened, and nothing of it is touched.
    return false;
  }
}

bool TPlayerEngine::OpenAllowed() {
  // Every refusal reaches OnOpenFailed, raised here on the caller's thread;
  // the flag of an open still pending stays its own.
  const auto refuse = [this](const char* text) {
    LogError(text, true);
    player_.OnOpenFailed(&player_);
    return false;
  };
  if (Opening()) return refuse("Current trying open is not completed.");
  if (!FFLoader().LibsLoaded(kMediaLibraries)) return refuse("FFmpeg libraries not loaded.");
  if (!FFLoader().IsLibLoaded(libSDL2)) return refuse("SDL2 not loaded.");
  if (!SetupSDL()) {
    FireOpenFailed();
    return false;
  }
  if (player_.DisableAudio() && (player_.DisableVideo() || player_.DisableDisplay())) {
    LogError("Cannot disable audio and video/display at the same time.", true);
    FireOpenFailed();
    return false;
  }
  return true;
}

void TPlayerEngine::EndPreviousPlayback() {
  // The previous playback ends; the settings made for this open survive.
  keep_settings_.store(true, kRelaxed);
  try {
    Stop(true);
  } catch (...) {
    keep_settings_.store(false, kRelaxed);
    throw;
  }
  keep_settings_.store(false, kRelaxed);

  display_rect_ = TRect{};
  Workers().StopEventThread();
  ClearNotifications();
  position_.ForgetPostedPosition();
  // What the previous playback's threads handed to the main thread runs
  // now; before the first playback there is nothing to wait for.
  if (IsMainThread() && opened_before_.load(kRelaxed)) {
    SleepMs(10);
    PumpMessages();
    SleepMs(10);
  }
  Commands().Reset();
  if (player_.DisableDisplay()) player_.SetDisableVideo(true);
  InitFlushPacket();
}

bool TPlayerEngine::BeginOpen(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                              bool waitForOpen) {
  SetOpening(true);
  try {
    // The counters start again before an adopted window's renderer is made
    // (a start step of this playback).
    position_.ResetStats();
    window_handle_.store(screenHandle, kRelaxed);
    player_.SetScreenHandle(screenHandle);
    opened_before_.store(true, kRelaxed);
    if (!StreamOpen(*this, fileName, player_.InputFormat(), waitForOpen, openPaused)) {
      // OnOpenFailed of a refusal may have destroyed the player.
      if (PlayerGone()) return false;
      CloseMedia();
      SetOpening(false);
      return false;
    }
    player_.SetFileName(fileName);
    // A waited open's opener took the outcome; a background open's open
    // phase starts the playback itself.
    if (waitForOpen) StartPlayback();
  } catch (...) {
    SetOpening(false);
    throw;
  }
  return true;
}

void TPlayerEngine::StartPlayback() {
  struct TClearOpening {
    TPlayerEngine* player;
    ~TClearOpening() { player->SetOpening(false); }
  } clearOpening{this};

  TVideoState* is = CurrentVideoState();
  MediaInfo().AttachFormatContext(is ? is->Read.FormatContext.load(kRelaxed) : nullptr);
  // The input's options were consumed by the open. The scaler and
  // resampler dictionaries stay: the decoder threads, already running, build
  // their graphs from them.
  slot::av_dict_free(&options_.FormatOpts);
  slot::av_dict_free(&options_.CodecOpts);
  slot::av_dict_free(&options_.ResampleOpts);
  TriggerEvent([this] { ReportFileOpen(); });
  // The handler destroyed the player: the open ends here.
  if (PlayerGone()) throw TOpenAbandoned{};
  Workers().StartEventThread();
  Workers().StartPlayThread();
  EnsureSDLEventThread();
}

void TPlayerEngine::ReportFileOpen() {
  // Marked as inside the open (an Open from the handler is refused, a
  // destruction there leaves the open to its threads) and as inside
  // OnFileOpen (the destruction tells it from OnBeforeFindStreamInfo).
  TRaiserScope openScope(&Opener());
  TRaiserScope fileOpenScope(this);
  TVideoState* is = CurrentVideoState();
  const bool report = is && player_.OnFileOpen.Assigned();
  int width = 0, height = 0;
  if (is) Output().FileOpenScreenSize(is, width, height);
  if (report) {
    int64_t duration = 0;
    int frameWidth = -1, frameHeight = -1;
    TPictureOutput::FileOpenFacts(is, duration, frameWidth, frameHeight);
    player_.OnFileOpen(&player_, duration, frameWidth, frameHeight, width, height);
    if (PlayerGone()) return;
  }
  Output().FinishFileOpen(is, width, height, report);
}

// ---- Stop ----

void TPlayerEngine::RequestClose(TVideoState* is) {
  Commands().PushEvent(MakeUserCommand(kCloseRequestEvent, is));
}

void TPlayerEngine::RequestRedisplay(TVideoState* is) {
  Commands().PushEvent(MakeUserCommand(kRedisplayEvent, is));
}

void TPlayerEngine::Stop(bool waitForStop) {
  TVideoState* is = CurrentVideoState();
  if (!is) {
    // An open may be pending: end its blocking call and its open phase.
    if (waitForStop)
      WaitForCancelledOpen(Opener());
    else
      CancelPendingOpen(Opener());
    return;
  }
  if (is->Control.Paused.load(kRelaxed)) ToggleStreamPause(MakePauseLink(), *is);
  is->Control.Step.store(TFrameStep::kNone, kRelaxed);
  RequestClose(is);
  if (!waitForStop) return;

  // On the main thread the wait serves the calls the closing threads hand
  // it (the display events of the bitmap player among them).
  const bool onMain = IsMainThread();
  int attempts = 0;
  while (PlayThreadDone().WaitFor(10) != TWaitResult::wrSignaled) {
    if (onMain) PumpMessages();
    if (!CurrentVideoState()) break;
    if (!LockPlayer(10)) {
      if (CurrentVideoState()) continue;
      break;
    }
    ++attempts;
    TVideoState* current = CurrentVideoState();
    if (!current) {
      UnlockPlayer();
      break;
    }
    if ((attempts > 10 && current->Read.Reading.load(kRelaxed)) || attempts > 20) {
      // The play thread does not react: close from here.
      try {
        CloseMedia();
      } catch (...) {
        UnlockPlayer();
        throw;
      }
      UnlockPlayer();
      break;
    }
    RequestClose(current);
    UnlockPlayer();
  }
  while (PlayThreadDone().WaitFor(100) != TWaitResult::wrSignaled)
    if (onMain) ServeMainThreadCalls();
}

// ---- Pause and step ----

void TPlayerEngine::Pause() {
  TVideoState* is = CurrentVideoState();
  if (!is || is->Control.Paused.load(kRelaxed)) return;
  ToggleStreamPause(MakePauseLink(), *is);
  is->Control.Step.store(TFrameStep::kNone, kRelaxed);
  PostPlayState(psPause);
}

void TPlayerEngine::TogglePause() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  ToggleStreamPause(MakePauseLink(), *is);
  is->Control.Step.store(TFrameStep::kNone, kRelaxed);
  PostPlayState(is->Control.Paused.load(kRelaxed) ? psPause : psResume);
}

void TPlayerEngine::StepToNextFrame() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  is->Control.OpenPausedFrames.store(0, kRelaxed);
  is->Seek.WhilePaused.store(TPausedSeek::kNone, kRelaxed);
  if (is->Control.Paused.load(kRelaxed)) ToggleStreamPause(MakePauseLink(), *is);
  if (is->Control.Step.exchange(TFrameStep::kStepping, kRelaxed) == TFrameStep::kNone)
    PostPlayState(psStep);
}

// ---- Seek ----

void TPlayerEngine::Seek(int64_t pts, TSeekFlags flags, bool waitForSeek) {
  TVideoState* is = CurrentVideoState();
  if (!is || pts == AV_NOPTS_VALUE) return;
  int64_t target = pts;
  if (!(flags & sfByte)) {
    AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
    if (ic && ic->start_time != AV_NOPTS_VALUE && ic->start_time != 0) target += ic->start_time;
  }
  // The low flag bits are the library's seek flags, sfExact the engine's.
  const int seekFlags =
      static_cast<int>(flags & kLibrarySeekFlags) | ((flags & sfExact) ? kExactSeekFlag : 0);
  RequestSeek(player_, is, seekFlags, waitForSeek, 0, target);
}

TBitmap* TPlayerEngine::CaptureFrame() {
  int64_t pts = -1;
  return player_.GetCurrentFrame(pts);
}

// ---- Stream switches ----

void TPlayerEngine::SetVideoStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == is->Streams.VideoStreamIndex.load(kRelaxed)) return;
  SwitchStream(this, is, AVMEDIA_TYPE_VIDEO, value);
}

void TPlayerEngine::SetAudioStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == is->Streams.AudioStreamIndex.load(kRelaxed)) return;
  RunChannelSwitch(*this, is, AVMEDIA_TYPE_AUDIO, value, SwitchStream);
}

void TPlayerEngine::SetSubtitleStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == SubtitleStreamIndex()) return;
  SwitchStream(this, is, AVMEDIA_TYPE_SUBTITLE, value);
}
