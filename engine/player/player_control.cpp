// The player's public playback operations (open, stop, pause, step, seek,
// stream switches) and the start and close steps around a playback.
// Application's thread unless a function says otherwise.

#include <chrono>
#include <exception>
#include <thread>

#include "binding/av_util_slots.h"
#include "binding/library_id.h"
#include "binding/library_loader.h"
#include "binding/sdl_runtime.h"
#include "engine/open/channel_thread.h"
#include "engine/open/open_cancel.h"
#include "engine/open/stream_open.h"
#include "engine/open/stream_switch.h"
#include "engine/threads/event_queue.h"
#include "engine/player/ff_base_player.h"
#include "engine/threads/worker_threads.h"
#include "engine/read/flush_packet.h"
#include "engine/read/read_seek.h"
#include "engine/player/player_registry.h"
#include "engine/threads/sdl_event_thread.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"
#include "info/ff_decoder.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The player libraries without SDL2.
constexpr TLibraries kMediaLibraries{static_cast<uint16_t>(PlayerLibraries.Mask() &
                                                           ~(1u << libSDL2))};

}  // namespace

TPauseLink TFFBasePlayer::MakePauseLink() {
  TPauseLink link;
  link.SeekDone = &seek_done_;
  link.VideoFrame = &video_frame_;
  link.HasVideoState = [this] { return CurrentVideoState() != nullptr; };
  link.UnpauseVideoClock = UnpauseVideoClock();
  return link;
}

// ---- Open ----

void TFFBasePlayer::WaitForOpenDone() {
  TMainThreadCallsOff callsOff;
  for (int i = 0; i < 1000 && Opening(); ++i) {
    if (IsMainThread()) PumpMessages();
    SleepMs(10);
  }
}

void TFFBasePlayer::StopForDestruction() {
  if (stopped_for_destruction_) return;
  stopped_for_destruction_ = true;
  // No SDL event reaches the player from here on.
  UnregisterPlayer(this);
  OnState = nullptr;
  OnPosition = nullptr;
  OnFileOpen = nullptr;
  OnOpenFailed = nullptr;
  OnAudioHook = nullptr;
  OnFrameHook = nullptr;
  OnBeforeFindStreamInfo = nullptr;
  // A pending open is cancelled, not waited for; its threads still read the
  // player until the open phase and the failure report are over.
  WaitForCancelledOpen(Opener());
  WaitForOpenDone();
  Stop(true);
  ClearNotifications();
  Workers().StopEventThread();
  // The play thread may still be leaving its close step, the fail thread
  // its report: both call the back end's operations.
  Workers().JoinPlaybackThreads();
}

void TFFBasePlayer::ReleaseSDLForDestruction() {
  // SDL may quit with the last player: its event pump must not run then.
  // Another player still using SDL gets the pump back at once.
  UnregisterPlayer(this);
  if (SDLLoaderExists()) {
    ShutdownSDLEventThread();
    SDLLoader().ReleasePlayer(this);
    if (SDLLoader().Initialized()) EnsureSDLEventThread();
  }
}

bool TFFBasePlayer::OpenMedia(const std::string& fileName, uintptr_t screenHandle,
                              bool openPaused, bool waitForOpen) {
  // A new open replaces one still pending.
  if (Opening()) WaitForCancelledOpen(Opener());
  WaitForOpenDone();
  if (Opening()) {
    LogError("Current trying open is not completed.", true);
    return false;
  }
  if (!FFLoader().LibsLoaded(kMediaLibraries)) {
    LogError("FFmpeg libraries not loaded.", true);
    return false;
  }
  if (!FFLoader().IsLibLoaded(libSDL2)) {
    LogError("SDL2 not loaded.", true);
    return false;
  }
  if (!SetupSDL()) {
    FireOpenFailed();
    return false;
  }
  if (DisableAudio() && (DisableVideo() || DisableDisplay())) {
    LogError("Cannot disable audio and video/display at the same time.", true);
    FireOpenFailed();
    return false;
  }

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
  last_posted_position_.store(AV_NOPTS_VALUE, kRelaxed);
  if (IsMainThread()) {
    SleepMs(10);
    PumpMessages();
    SleepMs(10);
  }
  Commands().Reset();

  if (DisableDisplay()) SetDisableVideo(true);
  InitFlushPacket();

  SetOpening(true);
  try {
    window_handle_.store(screenHandle, kRelaxed);
    SetScreenHandle(screenHandle);
    stats_.Reset();
    if (!StreamOpen(*this, fileName, InputFormat(), waitForOpen, openPaused)) {
      CloseMedia();
      SetOpening(false);
      return false;
    }
    SetFileName(fileName);
    if (waitForOpen) StartPlayback();
  } catch (...) {
    SetOpening(false);
    throw;
  }
  return true;
}

void TFFBasePlayer::StartPlayback() {
  struct TClearOpening {
    TFFBasePlayer* player;
    ~TClearOpening() { player->SetOpening(false); }
  } clearOpening{this};

  TVideoState* is = CurrentVideoState();
  MediaInfo().AttachFormatContext(is ? is->FormatContext.load(kRelaxed) : nullptr);
  // The input's options were consumed by the open. The scaler and
  // resampler dictionaries stay: the decoder threads, already running, build
  // their graphs from them.
  slot::av_dict_free(&options_.FormatOpts);
  slot::av_dict_free(&options_.CodecOpts);
  slot::av_dict_free(&options_.ResampleOpts);
  TriggerEvent([this] { DoFileOpen(); });
  Workers().StartEventThread();
  Workers().StartPlayThread();
  EnsureSDLEventThread();
}

void TFFBasePlayer::FireBeforeFindStreamInfo(AVFormatContext* formatContext) {
  if (OnBeforeFindStreamInfo.Assigned()) OnBeforeFindStreamInfo(this, formatContext);
}

// ---- Stop ----

void TFFBasePlayer::RequestClose(TVideoState* is) {
  Commands().PushEvent(MakeUserCommand(kCloseRequestEvent, is));
}

void TFFBasePlayer::RequestRedisplay(TVideoState* is) {
  Commands().PushEvent(MakeUserCommand(kRedisplayEvent, is));
}

void TFFBasePlayer::Stop(bool waitForStop) {
  TVideoState* is = CurrentVideoState();
  if (!is) {
    // An open may be pending: end its blocking call and its open phase.
    if (waitForStop)
      WaitForCancelledOpen(Opener());
    else
      CancelPendingOpen(Opener());
    return;
  }
  if (is->Paused.load(kRelaxed)) ToggleStreamPause(MakePauseLink(), *is);
  is->Step.store(0, kRelaxed);
  RequestClose(is);
  if (!waitForStop) return;

  TMainThreadCallsOff callsOff;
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
    if ((attempts > 10 && current->Reading.load(kRelaxed)) || attempts > 20) {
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

void TFFBasePlayer::Pause() {
  TVideoState* is = CurrentVideoState();
  if (!is || is->Paused.load(kRelaxed)) return;
  ToggleStreamPause(MakePauseLink(), *is);
  is->Step.store(0, kRelaxed);
  PostPlayState(psPause);
}

void TFFBasePlayer::TogglePause() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  ToggleStreamPause(MakePauseLink(), *is);
  is->Step.store(0, kRelaxed);
  PostPlayState(is->Paused.load(kRelaxed) ? psPause : psResume);
}

void TFFBasePlayer::StepToNextFrame() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  is->OpenPausedFrames.store(0, kRelaxed);
  is->PausedSeek.store(0, kRelaxed);
  if (is->Paused.load(kRelaxed)) ToggleStreamPause(MakePauseLink(), *is);
  if (is->Step.exchange(1, kRelaxed) == 0) PostPlayState(psStep);
}

// ---- Seek ----

void TFFBasePlayer::Seek(int64_t pts, TSeekFlags flags, bool waitForSeek) {
  TVideoState* is = CurrentVideoState();
  if (!is || pts == AV_NOPTS_VALUE) return;
  int64_t target = pts;
  if (!(flags & sfByte)) {
    AVFormatContext* ic = is->FormatContext.load(kRelaxed);
    if (ic && ic->start_time != AV_NOPTS_VALUE && ic->start_time != 0) target += ic->start_time;
  }
  // The flag bits are the library's seek flags.
  RequestSeek(*this, is, static_cast<int>(flags & 0xF), waitForSeek, 0, target);
}

TBitmap* TFFBasePlayer::CaptureFrame() {
  int64_t pts = -1;
  return GetCurrentFrame(pts);
}

// ---- Stream switches ----

void TFFBasePlayer::SetVideoStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == is->VideoStreamIndex.load(kRelaxed)) return;
  SwitchStream(this, is, AVMEDIA_TYPE_VIDEO, value);
}

void TFFBasePlayer::SetAudioStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == is->AudioStreamIndex.load(kRelaxed)) return;
  RunChannelSwitch(*this, is, AVMEDIA_TYPE_AUDIO, value, SwitchStream);
}

void TFFBasePlayer::SetSubtitleStreamIndex(int32_t value) {
  TVideoState* is = CurrentVideoState();
  if (!is || value == is->SubtitleStreamIndex.load(kRelaxed)) return;
  SwitchStream(this, is, AVMEDIA_TYPE_SUBTITLE, value);
}
