#include "engine/player/ff_base_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/library_id.h"
#include "binding/library_loader.h"
#include "binding/sdl_runtime.h"
#include "engine/decode/subtitle_decoder_thread.h"
#include "engine/threads/event_queue.h"
#include "engine/threads/fail_thread.h"
#include "engine/player/handler_error.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/ff_event_thread.h"
#include "engine/threads/play_thread.h"
#include "engine/threads/worker_threads.h"
#include "engine/player/player_registry.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/video_state.h"
#include "info/ff_decoder.h"
#include "logging/logger.h"
#include "platform/main_thread.h"

TFFBasePlayer::TFFBasePlayer()
    : workers_(std::make_unique<TWorkerThreads>(*this)),
      media_info_(std::make_unique<TFFDecoder>()),
      commands_(std::make_unique<TEventQueue>()),
      notifications_(std::make_unique<TNotificationQueue>()),
      opener_(std::make_unique<TInputOpener>(*this)) {
  output_pix_fmts_.fill(AV_PIX_FMT_NONE);
  output_pix_fmts_[0] = AV_PIX_FMT_YUV420P;
  SubtitleDecodeStep = DecodeSubtitleStep;
  ResetState();
  RegisterPlayer(this);
}

TFFBasePlayer::~TFFBasePlayer() {
  // A back end stops playback in its own destructor; what is left here only
  // makes sure no thread outlives the player.
  UnregisterPlayer(this);
  workers_->StopEventThread();
  workers_->JoinPlaybackThreads();
  if (TVideoState* is = CurrentVideoState()) FreeVideoState(*this, is);
}

// ---- Properties ----

void TFFBasePlayer::SetSyncType(int32_t value) {
  sync_type_.store(value, std::memory_order_relaxed);
  if (TVideoState* is = CurrentVideoState()) {
    is->SyncType.store(value, std::memory_order_relaxed);
    is->MasterSyncCacheValid.store(0, std::memory_order_relaxed);
  }
}

const AVInputFormat* TFFBasePlayer::InputFormat() const {
  std::lock_guard<std::mutex> guard(settings_lock_);
  return input_format_;
}
void TFFBasePlayer::SetInputFormat(const AVInputFormat* value) {
  std::lock_guard<std::mutex> guard(settings_lock_);
  input_format_ = value;
}

#define STRING_PROPERTY(Name, field)                          \
  std::string TFFBasePlayer::Name() const {                   \
    std::lock_guard<std::mutex> guard(settings_lock_);        \
    return field;                                             \
  }                                                           \
  void TFFBasePlayer::Set##Name(const std::string& value) {   \
    std::lock_guard<std::mutex> guard(settings_lock_);        \
    field = value;                                            \
  }

STRING_PROPERTY(AudioCodec, audio_codec_)
STRING_PROPERTY(VideoCodec, video_codec_)
STRING_PROPERTY(SubtitleCodec, subtitle_codec_)
STRING_PROPERTY(VideoFilters, video_filters_)
STRING_PROPERTY(AudioFilters, audio_filters_)
STRING_PROPERTY(FileName, file_name_)  // the setter is protected
STRING_PROPERTY(AudioDevice, audio_device_)
#undef STRING_PROPERTY

std::string TFFBasePlayer::StreamSpecifiers(AVMediaType type) const {
  if (type < 0 || type >= kStreamSpecifierCount) return {};
  std::lock_guard<std::mutex> guard(settings_lock_);
  return stream_specifiers_[type];
}
void TFFBasePlayer::SetStreamSpecifiers(AVMediaType type, const std::string& value) {
  if (type < 0 || type >= kStreamSpecifierCount) return;
  std::lock_guard<std::mutex> guard(settings_lock_);
  stream_specifiers_[type] = value;
}

void TFFBasePlayer::SetAudioVolume(int value) {
  audio_volume_.store(static_cast<TAudioVolume>(std::clamp(value, 0, int{kMaxAudioVolume})),
                      std::memory_order_relaxed);
}

void TFFBasePlayer::SetPlaybackSpeed(double value) {
  playback_speed_.store(value, std::memory_order_relaxed);
  if (TVideoState* is = CurrentVideoState())
    is->ExternalClk.Speed.store(value, std::memory_order_relaxed);
}

std::string TFFBasePlayer::AudioDriver() const {
  if (SDLLoaderExists() && SDLLoader().Initialized()) {
    std::string current = SDLLoader().CurrentAudioDriver();
    if (!current.empty()) return current;
  }
  std::lock_guard<std::mutex> guard(settings_lock_);
  return audio_driver_;
}
void TFFBasePlayer::SetAudioDriver(const std::string& value) {
  std::lock_guard<std::mutex> guard(settings_lock_);
  audio_driver_ = value;
}
std::string TFFBasePlayer::VideoDriver() const {
  if (SDLLoaderExists() && SDLLoader().Initialized()) {
    std::string current = SDLLoader().CurrentVideoDriver();
    if (!current.empty()) return current;
  }
  std::lock_guard<std::mutex> guard(settings_lock_);
  return video_driver_;
}
void TFFBasePlayer::SetVideoDriver(const std::string& value) {
  std::lock_guard<std::mutex> guard(settings_lock_);
  video_driver_ = value;
}

std::string TFFBasePlayer::LastErrorMessage() const {
  std::lock_guard<std::mutex> guard(settings_lock_);
  return last_error_message_;
}

void TFFBasePlayer::SetVerticalFlip(bool value) {
  // A change rebuilds the video graph (with or without the flip).
  if (vertical_flip_.exchange(value, std::memory_order_relaxed) != value)
    SetVideoFiltersChanged(true);
}

int32_t TFFBasePlayer::VideoStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  return is ? is->VideoStreamIndex.load(std::memory_order_relaxed) : -1;
}
int32_t TFFBasePlayer::AudioStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  return is ? is->AudioStreamIndex.load(std::memory_order_relaxed) : -1;
}
int32_t TFFBasePlayer::SubtitleStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  return is ? is->SubtitleStreamIndex.load(std::memory_order_relaxed) : -1;
}

bool TFFBasePlayer::Paused() const {
  TVideoState* is = CurrentVideoState();
  return !is || is->Paused.load(std::memory_order_relaxed) != 0;
}

// ---- Operations ----

void TFFBasePlayer::CycleShowMode() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  SetShowMode(is->ShowMode.load(std::memory_order_relaxed) % 4 + 1);
}

int32_t TFFBasePlayer::DefaultShowMode(bool videoOpen, bool) const {
  return videoOpen ? smVideo : smWaves;
}

TVideoState* TFFBasePlayer::ApplyShowMode(int32_t mode) {
  StoreShowMode(mode);
  TVideoState* is = CurrentVideoState();
  if (!is) return nullptr;
  if (mode == smDefault)
    mode = DefaultShowMode(is->VideoStream.load(std::memory_order_relaxed),
                           is->AudioStream.load(std::memory_order_relaxed));
  if (mode == is->ShowMode.load(std::memory_order_relaxed)) return nullptr;
  is->ShowMode.store(mode, std::memory_order_relaxed);
  return is;
}

void TFFBasePlayer::AllocatePicture(TVideoState*) {}
void TFFBasePlayer::SetScreenHandle(uintptr_t) {}
void TFFBasePlayer::CloseDisplay() {}

// ---- Engine internals ----

void TFFBasePlayer::LogError(const std::string& text, bool remember) {
  GetLogger()->Log(this, llError, text);
  if (remember) {
    std::lock_guard<std::mutex> guard(settings_lock_);
    last_error_message_ = text;
  }
}

void TFFBasePlayer::TriggerEvent(const std::function<void()>& call) {
  if (TriggerEventInMainThread())
    CallInMainThread(call);
  else
    call();
}

void TFFBasePlayer::PostNotification(const TPlayerNotification& notification) {
  notifications_->Post(notification);
}
TPlayerNotification TFFBasePlayer::TakeNotification() { return notifications_->Take(); }
void TFFBasePlayer::ClearNotifications() { notifications_->Clear(); }

void TFFBasePlayer::PostPlayState(TPlayState state) {
  play_state_.store(state, std::memory_order_relaxed);
  if (OnState.Assigned())
    PostNotification({nkState, static_cast<int64_t>(state)});
  else if (state == psStop)
    PostNotification({nkFinished, 0});
}

bool TFFBasePlayer::LockPlayer(uint32_t timeoutMs) {
  return play_lock_.WaitFor(timeoutMs) == TWaitResult::wrSignaled;
}
void TFFBasePlayer::UnlockPlayer() { play_lock_.Release(); }

void TFFBasePlayer::CloseMedia() {
  if (TVideoState* is = CurrentVideoState()) {
    stats_.StoreDrops(is->FrameDropsEarly.load(std::memory_order_relaxed),
                      is->FrameDropsLate.load(std::memory_order_relaxed));
    FreeVideoState(*this, is);
  }
  CloseDisplay();
  ResetState();
  // One quiet library log call whose only argument is a null string: the
  // log capture takes it as the end of a playback.
  if (slot::av_log) slot::av_log(nullptr, AV_LOG_QUIET, "%s", static_cast<const char*>(nullptr));
}

void TFFBasePlayer::ResetState() {
  play_state_.store(psStop, std::memory_order_relaxed);
  last_posted_position_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
  current_pts_.store(-1, std::memory_order_relaxed);
  current_byte_position_.store(-1, std::memory_order_relaxed);
  seek_by_bytes_.store(-1, std::memory_order_relaxed);
  SetLastPictureSize(0, 0);
  {
    std::lock_guard<TCriticalSection> guard(picture_lock_);
    displayed_picture_ = nullptr;
  }
  if (!keep_settings_.load(std::memory_order_relaxed)) {
    {
      std::lock_guard<std::mutex> guard(settings_lock_);
      for (std::string& specifier : stream_specifiers_) specifier.clear();
      input_format_ = nullptr;
      audio_codec_.clear();
      video_codec_.clear();
      subtitle_codec_.clear();
    }
    start_time_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
    play_duration_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
    end_action_.store(0, std::memory_order_relaxed);
    vertical_flip_.store(false, std::memory_order_relaxed);
    if (FFLoader().LibsLoaded(PlayerLibraries)) options_.InitOptions();
  }
  seek_done_.SetEvent();
  seeking_.store(false, std::memory_order_relaxed);
}

void TFFBasePlayer::FireFrameHook(uint8_t* const planes[3], const int lineSizes[3],
                                  AVPixelFormat pixFmt, int width, int height, double pts) {
  if (!FrameHook() || !OnFrameHook.Assigned()) return;
  AVPicture picture{};
  for (int i = 0; i < 3; ++i) {
    picture.data[i] = planes[i];
    picture.linesize[i] = lineSizes[i];
  }
  // Decoders may queue pictures before the open has made the state current.
  TVideoState* is = CurrentVideoState();
  if (!is) is = opener_->OpeningVideoState();
  const int64_t start = is ? is->MediaStartTime.load(std::memory_order_relaxed) : 0;
  const int64_t stamp = std::llround(pts * 1000000.0) - start;
  try {
    OnFrameHook(this, &picture, pixFmt, width, height, stamp);
  } catch (...) {
    LogCurrentException(this, llError, "Error occurs OnFrameHook: ");
  }
}

void TFFBasePlayer::FireOpenFailed() {
  try {
    OnOpenFailed(this);
  } catch (...) {
    SetOpening(false);
    throw;
  }
  SetOpening(false);
}

void TFFBasePlayer::ForgetVideoState(TVideoState* is) {
  TVideoState* expected = is;
  video_state_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  opener_->ForgetOpening(is);
  {
    // The picture on screen lives in the record's picture queue.
    std::lock_guard<TCriticalSection> guard(picture_lock_);
    displayed_picture_ = nullptr;
  }
}

// ---- Output back-end helpers ----

void TFFBasePlayer::FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts,
                                    double duration, int64_t pos, int serial) {
  slot.SampleAspectRatio = frame->sample_aspect_ratio;
  slot.Width = frame->width & ~1;
  slot.Height = frame->height & ~1;
  slot.Pts = pts;
  slot.Duration = duration;
  slot.Pos = pos;
  slot.Serial = serial;
}

void TFFBasePlayer::CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame) {
  {
    std::lock_guard<TCriticalSection> guard(picture_lock_);
    slot::av_frame_move_ref(slot.Frame, frame);
  }
  FrameQueuePush(is->PictureQueue);
  is->PicturesSinceSeek.fetch_add(1, std::memory_order_relaxed);
}

int TFFBasePlayer::QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration,
                                     int64_t pos, int serial,
                                     const std::function<void(TFrameSlot& slot)>& beforeQueue) {
  TFrameSlot* slot = FrameQueuePeekWritable(is->PictureQueue);
  if (!slot) return -1;
  FillPictureSlot(*slot, frame, pts, duration, pos, serial);
  if (beforeQueue) beforeQueue(*slot);
  CommitPictureSlot(is, *slot, frame);
  return 0;
}

void TFFBasePlayer::DecodeSubtitleLoop(TVideoState* is,
                                       const std::function<bool(TFrameSlot& slot)>& prepare) {
  if (!SubtitleDecodeStep) return;
  for (;;) {
    TFrameSlot* slot = FrameQueuePeekWritable(is->SubtitleFrameQueue);
    if (!slot) return;
    const int got = SubtitleDecodeStep(is, &slot->Subtitle);
    if (got < 0) return;
    if (got == 0) continue;
    if (slot->Subtitle.format == 0) {
      slot->Pts = slot->Subtitle.pts != AV_NOPTS_VALUE
                      ? static_cast<double>(slot->Subtitle.pts) / 1000000.0
                      : 0.0;
      slot->Serial = is->SubtitleDecoder.PacketSerial.load(std::memory_order_relaxed);
      AVCodecContext* context = is->SubtitleDecoder.CodecContext;
      slot->Width = context ? context->width : 0;
      slot->Height = context ? context->height : 0;
      slot->Uploaded = 0;
      if (prepare && !prepare(*slot)) return;
      FrameQueuePush(is->SubtitleFrameQueue);
    } else {
      slot::avsubtitle_free(&slot->Subtitle);
    }
  }
}

void TFFBasePlayer::FileOpenFacts(TVideoState* is, int64_t& duration, int& frameWidth,
                                  int& frameHeight) {
  AVFormatContext* ic = is->FormatContext.load(std::memory_order_relaxed);
  const bool imageSequence =
      ic && ic->iformat && ic->iformat->name && std::strcmp(ic->iformat->name, "image2") == 0;
  duration = imageSequence ? 0 : is->MediaDuration.load(std::memory_order_relaxed);
  frameWidth = -1;
  frameHeight = -1;
  AVStream* video = is->VideoStream.load(std::memory_order_relaxed);
  if (video && video->codecpar->width > 0) {
    frameWidth = video->codecpar->width;
    frameHeight = video->codecpar->height;
  }
}

TBitmap* TFFBasePlayer::CurrentFrame(
    int64_t& pts, const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill) {
  pts = -1;
  TVideoState* is = CurrentVideoState();
  AVStream* video = is ? is->VideoStream.load(std::memory_order_relaxed) : nullptr;
  TBitmap& bitmap = converter_.Bitmap();
  {
    std::lock_guard<TCanvas> canvas(bitmap.Canvas());
    if (video) {
      bitmap.SetSize(video->codecpar->width, video->codecpar->height);
      bitmap.Canvas().FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()}, RGBColor(0, 0, 0));
    } else {
      bitmap.SetSize(0, 0);
    }
  }
  if (!video) return &bitmap;

  std::lock_guard<TCriticalSection> guard(picture_lock_);
  TFrameSlot* vp = displayed_picture_;
  if (!vp) return &bitmap;
  if (!std::isnan(vp->Pts))
    pts = std::llround(vp->Pts * 1000000.0) - is->MediaStartTime.load(std::memory_order_relaxed);
  if (!fill(*vp, bitmap)) {
    std::lock_guard<TCanvas> canvas(bitmap.Canvas());
    bitmap.SetSize(0, 0);
  }
  return &bitmap;
}
