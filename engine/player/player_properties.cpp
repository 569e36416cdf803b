#include "mediasuite/player.h"

#include <algorithm>

#include "binding/sdl_runtime.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "platform/locks.h"

static_assert(kStreamSpecifierCount == AVMEDIA_TYPE_ATTACHMENT + 1,
              "one stream specifier for each media type up to attachments");
static_assert(kNoTimestamp == AV_NOPTS_VALUE, "kNoTimestamp is the library's no-time value");

namespace {

// The driver SDL uses, "" while SDL is not up.
std::string RunningDriver(std::string (TSDLLoader::*current)() const) {
  // The loader is asked for its driver only when it exists and is initialized. The empty result
  // makes the driver getters fall back to the stored wish.
  if (!SDLLoaderExists() || !SDLLoader().Initialized()) return {};
  return (SDLLoader().*current)();
}

}  // namespace

// The hook runs even when the value is unchanged, and the code is stored without a range check.
void TPlayerProperties::SetSyncType(int32_t value) {
  sync_type_.store(value, std::memory_order_relaxed);
  SyncTypeChanged(value);
}

// The lock covers the pointer alone, not the format description it points to.
const AVInputFormat* TPlayerProperties::InputFormat() const {
  TLockGuard guard(settings_lock_);
  return input_format_;
}
void TPlayerProperties::SetInputFormat(const AVInputFormat* value) {
  TLockGuard guard(settings_lock_);
  input_format_ = value;
}

// Each use defines one getter and setter pair. The getter's result is copied before the guard is
// released, so callers hold no reference to a guarded string.
#define STRING_PROPERTY(Name, field)                            \
  std::string TPlayerProperties::Name() const {                 \
    TLockGuard guard(settings_lock_);          \
    return field;                                               \
  }                                                             \
  void TPlayerProperties::Set##Name(const std::string& value) { \
    TLockGuard guard(settings_lock_);          \
    field = value;                                              \
  }

STRING_PROPERTY(AudioCodec, audio_codec_)
STRING_PROPERTY(VideoCodec, video_codec_)
STRING_PROPERTY(SubtitleCodec, subtitle_codec_)
STRING_PROPERTY(VideoFilters, video_filters_)
STRING_PROPERTY(AudioFilters, audio_filters_)
STRING_PROPERTY(FileName, file_name_)  // the setter is protected
STRING_PROPERTY(AudioDevice, audio_device_)
#undef STRING_PROPERTY

std::string TPlayerProperties::StreamSpecifiers(int type) const {
  if (type < 0 || type >= kStreamSpecifierCount) return {};
  TLockGuard guard(settings_lock_);
  return stream_specifiers_[type];
}
void TPlayerProperties::SetStreamSpecifiers(int type, const std::string& value) {
  if (type < 0 || type >= kStreamSpecifierCount) return;
  TLockGuard guard(settings_lock_);
  stream_specifiers_[type] = value;
}

void TPlayerProperties::SetAudioVolume(int value) {
  // Clamped while still an int, before the cast to the volume type: 200 becomes 128 and -5 becomes
  // 0.
  audio_volume_.store(static_cast<TAudioVolume>(std::clamp(value, 0, int{kMaxAudioVolume})),
                      std::memory_order_relaxed);
}

void TPlayerProperties::SetPlaybackSpeed(double value) {
  playback_speed_.store(value, std::memory_order_relaxed);
  PlaybackSpeedChanged(value);
}

std::string TPlayerProperties::AudioDriver() const {
  // SDL is queried before settings_lock_ is taken, which keeps that lock a leaf.
  std::string current = RunningDriver(&TSDLLoader::CurrentAudioDriver);
  if (!current.empty()) return current;
  TLockGuard guard(settings_lock_);
  return audio_driver_;
}
// While SDL reports a running driver, the getter returns that one, so the value set here may not
// read back.
void TPlayerProperties::SetAudioDriver(const std::string& value) {
  TLockGuard guard(settings_lock_);
  audio_driver_ = value;
}
std::string TPlayerProperties::VideoDriver() const {
  std::string current = RunningDriver(&TSDLLoader::CurrentVideoDriver);
  if (!current.empty()) return current;
  TLockGuard guard(settings_lock_);
  return video_driver_;
}
void TPlayerProperties::SetVideoDriver(const std::string& value) {
  TLockGuard guard(settings_lock_);
  video_driver_ = value;
}

std::string TPlayerProperties::LastErrorMessage() const {
  TLockGuard guard(settings_lock_);
  return last_error_message_;
}
void TPlayerProperties::SetLastErrorMessage(const std::string& text) {
  TLockGuard guard(settings_lock_);
  last_error_message_ = text;
}

void TPlayerProperties::SetVerticalFlip(bool value) {
  // The exchange compares and stores in one step, so setting the same value again does not trigger
  // a rebuild of the video graph.
  if (vertical_flip_.exchange(value, std::memory_order_relaxed) != value) VerticalFlipChanged();
}

// Filters, audio device, drivers, file name and last error are kept. The reset is not one atomic
// step: a concurrent reader can see cleared codec names with the old start time.
void TPlayerProperties::ResetOpenSettings() {
  {
    TLockGuard guard(settings_lock_);
    for (std::string& specifier : stream_specifiers_) specifier.clear();
    input_format_ = nullptr;
    audio_codec_.clear();
    video_codec_.clear();
    subtitle_codec_.clear();
  }
  start_time_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
  exact_start_time_.store(false, std::memory_order_relaxed);
  play_duration_.store(AV_NOPTS_VALUE, std::memory_order_relaxed);
  end_action_.store(0, std::memory_order_relaxed);
  vertical_flip_.store(false, std::memory_order_relaxed);
}

// ---- The player's side: the properties read from and applied to the
// current video state ----

void TPlayerEngine::SyncTypeChanged(int32_t value) {
  if (TVideoState* is = CurrentVideoState()) {
    is->Sync.Type.store(static_cast<TSyncType>(value), std::memory_order_relaxed);
    is->Sync.MasterCacheValid.store(false, std::memory_order_relaxed);
  }
}

void TPlayerEngine::PlaybackSpeedChanged(double value) {
  if (TVideoState* is = CurrentVideoState())
    is->ExternalClk.Speed.store(value, std::memory_order_relaxed);
}

// A change rebuilds the video graph (with or without the flip).
void TPlayerEngine::VerticalFlipChanged() { SetVideoFiltersChanged(true); }

int32_t TPlayerEngine::VideoStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  return is ? is->Streams.VideoStreamIndex.load(std::memory_order_relaxed) : -1;
}
int32_t TPlayerEngine::AudioStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  return is ? is->Streams.AudioStreamIndex.load(std::memory_order_relaxed) : -1;
}
int32_t TPlayerEngine::SubtitleStreamIndex() const {
  TVideoState* is = CurrentVideoState();
  if (!is) return -1;
  const int index = is->Streams.SubtitleStreamIndex.load(std::memory_order_relaxed);
  const int external = index < 0 ? is->TextSubtitles.Selected() : -1;
  if (external < 0) return index;
  AVFormatContext* ic = is->Read.FormatContext.load(std::memory_order_relaxed);
  return ic ? static_cast<int32_t>(ic->nb_streams) + external : -1;
}

bool TPlayerEngine::Paused() const {
  TVideoState* is = CurrentVideoState();
  return !is || is->Control.Paused.load(std::memory_order_relaxed);
}
