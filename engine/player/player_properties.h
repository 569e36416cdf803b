#pragma once
// TPlayerProperties: the player's published properties (getter named like
// the property, setter Set...) and the read-only values the engine reports
// through them (PlayState, CurrentPTS, CurrentBytePosition, FileName,
// LastErrorMessage). TFFBasePlayer derives from it; the properties are part
// of the player's public interface.
//
// Threads and locks:
// - The application's thread sets the properties; every thread of the
//   player reads them. Scalar properties are relaxed atomics; string
//   properties and InputFormat are guarded by settings_lock_ (a leaf lock:
//   nothing else is taken while it is held) and read as copies.
// - The engine writes the reported values (protected setters) from its
//   worker threads.
// - The setters whose change reaches a running playback (SyncType,
//   PlaybackSpeed, VerticalFlip) call a protected hook on the setting
//   thread after storing the value; the player applies the change there.
//
// Ownership: the values only; no resources.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/player/player_types.h"
#include "platform/base_component.h"
#include "platform/export.h"
#include "platform/locks.h"

// Number of media types that carry a stream specifier (video to attachment).
inline constexpr int kStreamSpecifierCount = AVMEDIA_TYPE_ATTACHMENT + 1;

class SUITE_API TPlayerProperties : public TFFBaseComponent {
 public:
  TPlayerProperties() = default;
  TPlayerProperties(const TPlayerProperties&) = delete;
  TPlayerProperties& operator=(const TPlayerProperties&) = delete;

  // Rotate pictures by the stream's display matrix (true at creation).
  bool AutoRotate() const { return auto_rotate_.load(std::memory_order_relaxed); }
  void SetAutoRotate(bool value) { auto_rotate_.store(value, std::memory_order_relaxed); }
  // Probe the streams while opening (true at creation); off opens faster
  // but may miss stream parameters.
  bool FindStreamInfo() const { return find_stream_info_.load(std::memory_order_relaxed); }
  void SetFindStreamInfo(bool value) { find_stream_info_.store(value, std::memory_order_relaxed); }
  // Which time stamp a decoded picture takes: -1 (at creation) the
  // decoder's best effort, 1 the reordered pts, 0 the packet's dts.
  int32_t DecoderReorderPTS() const { return decoder_reorder_pts_.load(std::memory_order_relaxed); }
  void SetDecoderReorderPTS(int32_t value) {
    decoder_reorder_pts_.store(value, std::memory_order_relaxed);
  }
  // Dropping of late pictures: -1 (at creation) when video is not the
  // master clock, 1 always, 0 never.
  int32_t FrameDrop() const { return frame_drop_.load(std::memory_order_relaxed); }
  void SetFrameDrop(int32_t value) { frame_drop_.store(value, std::memory_order_relaxed); }
  // Decode at a lower resolution where the decoder can: 0 (at creation)
  // full size, n a 2^n smaller picture.
  int32_t LowRes() const { return low_res_.load(std::memory_order_relaxed); }
  void SetLowRes(int32_t value) { low_res_.store(value, std::memory_order_relaxed); }
  // Let decoders take shortcuts that are not standard-conformant (false at
  // creation).
  bool Fast() const { return fast_.load(std::memory_order_relaxed); }
  void SetFast(bool value) { fast_.store(value, std::memory_order_relaxed); }
  // Generate missing packet time stamps while demultiplexing (false at
  // creation).
  bool GenPTS() const { return gen_pts_.load(std::memory_order_relaxed); }
  void SetGenPTS(bool value) { gen_pts_.store(value, std::memory_order_relaxed); }
  // -1 decide per input; 1 seek by bytes. Reset to -1 by every close.
  int32_t SeekByBytes() const { return seek_by_bytes_.load(std::memory_order_relaxed); }
  void SetSeekByBytes(int32_t value) { seek_by_bytes_.store(value, std::memory_order_relaxed); }
  // Microseconds; AV_NOPTS_VALUE = unset.
  int64_t StartTime() const { return start_time_.load(std::memory_order_relaxed); }
  void SetStartTime(int64_t value) { start_time_.store(value, std::memory_order_relaxed); }
  /// How the playback starts at StartTime, and where the end action's rewind
  /// goes back to: False (default) from the keyframe before StartTime, which
  /// may be seconds earlier; True exactly at StartTime, as a seek with
  /// sfExact (TSeekFlag) does: the first picture shown is the one whose
  /// display time covers StartTime and the sound starts at StartTime. An
  /// input that cannot seek logs so and starts at the keyframe. Reset with
  /// StartTime by every close unless the settings are kept. Any thread.
  bool ExactStartTime() const { return exact_start_time_.load(std::memory_order_relaxed); }
  /// Sets ExactStartTime; takes effect at the next open (and rewind).
  void SetExactStartTime(bool value) { exact_start_time_.store(value, std::memory_order_relaxed); }
  // Play this long (microseconds) after StartTime (or after 0), then run
  // EndAction; AV_NOPTS_VALUE (at creation) = to the end. Reset by every
  // close.
  int64_t PlayDuration() const { return play_duration_.load(std::memory_order_relaxed); }
  void SetPlayDuration(int64_t value) { play_duration_.store(value, std::memory_order_relaxed); }
  // Open no audio stream (false at creation). Read at the open.
  bool DisableAudio() const { return disable_audio_.load(std::memory_order_relaxed); }
  void SetDisableAudio(bool value) { disable_audio_.store(value, std::memory_order_relaxed); }
  // Open no video stream (false at creation). Read at the open.
  bool DisableVideo() const { return disable_video_.load(std::memory_order_relaxed); }
  void SetDisableVideo(bool value) { disable_video_.store(value, std::memory_order_relaxed); }
  // Show nothing: implies DisableVideo at the open (false at creation).
  bool DisableDisplay() const { return disable_display_.load(std::memory_order_relaxed); }
  void SetDisableDisplay(bool value) { disable_display_.store(value, std::memory_order_relaxed); }
  // Open no subtitle stream (false at creation). Read at the open.
  bool DisableSubtitle() const { return disable_subtitle_.load(std::memory_order_relaxed); }
  void SetDisableSubtitle(bool value) { disable_subtitle_.store(value, std::memory_order_relaxed); }
  // Read without the queue-size limit: -1 (at creation) decide per input
  // (real-time inputs read without limit), 1 always, 0 never.
  int32_t InfiniteBuffer() const { return infinite_buffer_.load(std::memory_order_relaxed); }
  // @copydoc InfiniteBuffer()
  void SetInfiniteBuffer(int32_t value) { infinite_buffer_.store(value, std::memory_order_relaxed); }
  // TSyncType: 0 audio, 1 video, 2 external clock master. The int32_t
  // setter (kept for compatibility) takes the same codes.
  TSyncType SyncType() const {
    return static_cast<TSyncType>(sync_type_.load(std::memory_order_relaxed));
  }
  void SetSyncType(TSyncType value) { SetSyncType(static_cast<int32_t>(value)); }
  void SetSyncType(int32_t value);
  // Force this input format (nullptr at creation: probe). Reset by every
  // close. Guarded; any thread.
  const AVInputFormat* InputFormat() const;
  // Sets InputFormat for the next open.
  void SetInputFormat(const AVInputFormat* value);
  // Display size; set on window resize and by OnFileOpen.
  int32_t ScreenWidth() const { return screen_width_.load(std::memory_order_relaxed); }
  void SetScreenWidth(int32_t value) { screen_width_.store(value, std::memory_order_relaxed); }
  // @copydoc ScreenWidth()
  int32_t ScreenHeight() const { return screen_height_.load(std::memory_order_relaxed); }
  void SetScreenHeight(int32_t value) { screen_height_.store(value, std::memory_order_relaxed); }
  // Forced decoder names by media type ("" at creation: the stream's own
  // codec). Read at the open; reset by every close.
  std::string AudioCodec() const;
  void SetAudioCodec(const std::string& value);
  // @copydoc AudioCodec()
  std::string VideoCodec() const;
  void SetVideoCodec(const std::string& value);
  // @copydoc AudioCodec()
  std::string SubtitleCodec() const;
  void SetSubtitleCodec(const std::string& value);
  // Filter graph descriptions (the media library's filter syntax) inserted
  // before the output, for video and audio ("" at creation: none).
  std::string VideoFilters() const;
  void SetVideoFilters(const std::string& value);
  // @copydoc VideoFilters()
  std::string AudioFilters() const;
  void SetAudioFilters(const std::string& value);
  // The name last opened.
  std::string FileName() const;
  // One specifier per media type (AVMEDIA_TYPE_VIDEO .. AVMEDIA_TYPE_ATTACHMENT);
  // other types read as "" and ignore writes.
  std::string StreamSpecifiers(AVMediaType type) const;
  // @copydoc StreamSpecifiers()
  void SetStreamSpecifiers(AVMediaType type, const std::string& value);
  // Run the notification events (OnState, OnPosition, OnFileOpen,
  // OnOpenFailed, OnBeforeFindStreamInfo) on the main thread through the
  // main-thread queue (true at creation); false: on the worker that raises
  // them.
  bool TriggerEventInMainThread() const {
    return trigger_event_in_main_thread_.load(std::memory_order_relaxed);
  }
  void SetTriggerEventInMainThread(bool value) {
    trigger_event_in_main_thread_.store(value, std::memory_order_relaxed);
  }
  // Silence the sound without stopping it (false at creation); takes effect
  // at once.
  bool Mute() const { return mute_.load(std::memory_order_relaxed); }
  void SetMute(bool value) { mute_.store(value, std::memory_order_relaxed); }
  // Sound volume, 0 (silent) to 128 (full, at creation); takes effect at
  // once.
  TAudioVolume AudioVolume() const { return audio_volume_.load(std::memory_order_relaxed); }
  // Values above 128 are stored as 128.
  void SetAudioVolume(int value);
  // End handling of the read thread (all true at creation): the end of the
  // input ends the playback (EOFAsEnd); a read error stops reading
  // (StopOnReadError) and counts as the end (ErrorAsEnd).
  bool EOFAsEnd() const { return eof_as_end_.load(std::memory_order_relaxed); }
  void SetEOFAsEnd(bool value) { eof_as_end_.store(value, std::memory_order_relaxed); }
  // @copydoc EOFAsEnd()
  bool StopOnReadError() const { return stop_on_read_error_.load(std::memory_order_relaxed); }
  void SetStopOnReadError(bool value) { stop_on_read_error_.store(value, std::memory_order_relaxed); }
  // @copydoc EOFAsEnd()
  bool ErrorAsEnd() const { return error_as_end_.load(std::memory_order_relaxed); }
  void SetErrorAsEnd(bool value) { error_as_end_.store(value, std::memory_order_relaxed); }
  // Change speed and pitch with SoundTouch when it is loaded (true at
  // creation); otherwise speed changes resample the sound.
  bool UseSoundTouch() const { return use_sound_touch_.load(std::memory_order_relaxed); }
  void SetUseSoundTouch(bool value) { use_sound_touch_.store(value, std::memory_order_relaxed); }
  // Bypass the audio filter graph (false at creation).
  bool DisableAudioFilter() const { return disable_audio_filter_.load(std::memory_order_relaxed); }
  void SetDisableAudioFilter(bool value) {
    disable_audio_filter_.store(value, std::memory_order_relaxed);
  }
  // Bypass the video filter graph: pictures keep the decoder's format
  // (false at creation).
  bool DisableVideoFilter() const { return disable_video_filter_.load(std::memory_order_relaxed); }
  void SetDisableVideoFilter(bool value) {
    disable_video_filter_.store(value, std::memory_order_relaxed);
  }
  // Rebuild the filter graphs after every seek (false at creation).
  bool ReconfigureFiltersOnSeek() const {
    return reconfigure_filters_on_seek_.load(std::memory_order_relaxed);
  }
  void SetReconfigureFiltersOnSeek(bool value) {
    reconfigure_filters_on_seek_.store(value, std::memory_order_relaxed);
  }
  // On resume of an input that pauses its own reading (network streams),
  // unpause the video clock at once (false at creation).
  bool UnpauseVideoClock() const { return unpause_video_clock_.load(std::memory_order_relaxed); }
  void SetUnpauseVideoClock(bool value) {
    unpause_video_clock_.store(value, std::memory_order_relaxed);
  }
  // Initial show mode; the setter is the back end's SetShowMode.
  TShowMode ShowMode() const {
    return static_cast<TShowMode>(show_mode_.load(std::memory_order_relaxed));
  }
  // SoundTouch pitch factor, 1.0 at creation (needs SoundTouch and
  // UseSoundTouch).
  float AudioPitch() const { return audio_pitch_.load(std::memory_order_relaxed); }
  void SetAudioPitch(float value) { audio_pitch_.store(value, std::memory_order_relaxed); }
  // Speed of the external clock, 1.0 at creation. Acts only while the
  // external clock is the master (SyncType kSyncExternalClock); takes effect
  // at once.
  double PlaybackSpeed() const { return playback_speed_.load(std::memory_order_relaxed); }
  void SetPlaybackSpeed(double value);
  // Open the input on the thread that calls Open instead of the read
  // thread (false at creation).
  bool OpenInCallerThread() const { return open_in_caller_thread_.load(std::memory_order_relaxed); }
  void SetOpenInCallerThread(bool value) {
    open_in_caller_thread_.store(value, std::memory_order_relaxed);
  }
  // SDL audio output device name ("" at creation: the default device); see
  // AudioDevices().
  std::string AudioDevice() const;
  // @copydoc AudioDevice()
  void SetAudioDevice(const std::string& value);
  // Reading returns the driver SDL uses once it is up, else the wanted one.
  std::string AudioDriver() const;
  // @copydoc AudioDriver()
  void SetAudioDriver(const std::string& value);
  // SDL video driver wanted ("" at creation: SDL's choice); reading returns
  // the driver SDL uses once it is up.
  std::string VideoDriver() const;
  // @copydoc VideoDriver()
  void SetVideoDriver(const std::string& value);
  // The last error LogError was asked to remember.
  std::string LastErrorMessage() const;
  // The state last posted with PostPlayState.
  TPlayState PlayState() const { return play_state_.load(std::memory_order_relaxed); }
  // Microseconds from the media start; -1 before the first position.
  int64_t CurrentPTS() const { return current_pts_.load(std::memory_order_relaxed); }
  // Byte position in the input of the last shown picture; -1 before the
  // first.
  int64_t CurrentBytePosition() const { return current_byte_position_.load(std::memory_order_relaxed); }
  // TEndAction: 0 none, 1 stop, 2 rewind, 3 pause, 4 pause and rewind, 5
  // report psEnd only. The int32_t setter (kept for compatibility) takes the
  // same codes.
  TEndAction EndAction() const {
    return static_cast<TEndAction>(end_action_.load(std::memory_order_relaxed));
  }
  void SetEndAction(TEndAction value) { SetEndAction(static_cast<int32_t>(value)); }
  void SetEndAction(int32_t value) { end_action_.store(value, std::memory_order_relaxed); }
  // Flip the pictures vertically (false at creation); a change rebuilds the
  // video filter graph while playing.
  bool VerticalFlip() const { return vertical_flip_.load(std::memory_order_relaxed); }
  void SetVerticalFlip(bool value);
  // Report the position from the audio clock instead of the shown picture
  // (false at creation).
  bool PreferAudioPosition() const { return prefer_audio_position_.load(std::memory_order_relaxed); }
  void SetPreferAudioPosition(bool value) {
    prefer_audio_position_.store(value, std::memory_order_relaxed);
  }
  // Minimum position change (microseconds) between two OnPosition.
  int64_t PositionInterval() const { return position_interval_.load(std::memory_order_relaxed); }
  void SetPositionInterval(int64_t value) {
    position_interval_.store(value, std::memory_order_relaxed);
  }
  // Raise OnAudioHook (false at creation).
  bool AudioHook() const { return audio_hook_.load(std::memory_order_relaxed); }
  void SetAudioHook(bool value) { audio_hook_.store(value, std::memory_order_relaxed); }
  // Raise OnFrameHook (false at creation).
  bool FrameHook() const { return frame_hook_.load(std::memory_order_relaxed); }
  void SetFrameHook(bool value) { frame_hook_.store(value, std::memory_order_relaxed); }
  // Raise OnVideoHook (false at creation).
  bool VideoHook() const { return video_hook_.load(std::memory_order_relaxed); }
  void SetVideoHook(bool value) { video_hook_.store(value, std::memory_order_relaxed); }

 protected:
  // ---- Changes that reach a running playback (called on the setting
  // thread after the value was stored). Empty here. ----
  // SetSyncType stored a new sync type.
  virtual void SyncTypeChanged(int32_t) {}
  // SetPlaybackSpeed stored a new speed.
  virtual void PlaybackSpeedChanged(double) {}
  // SetVerticalFlip changed the flag.
  virtual void VerticalFlipChanged() {}

  // ---- Values the engine reports. Any thread. ----
  void SetFileName(const std::string& value);
  void SetCurrentPTS(int64_t value) { current_pts_.store(value, std::memory_order_relaxed); }
  void SetCurrentBytePosition(int64_t value) {
    current_byte_position_.store(value, std::memory_order_relaxed);
  }
  void StoreShowMode(int32_t mode) { show_mode_.store(mode, std::memory_order_relaxed); }
  // Stores text as LastErrorMessage.
  void SetLastErrorMessage(const std::string& text);
  // The per-open settings back to their defaults: stream specifiers,
  // InputFormat, the codec names, StartTime, PlayDuration, EndAction and
  // VerticalFlip (without the VerticalFlip hook).
  void ResetOpenSettings();

  // Scalar properties.
  std::atomic<bool> auto_rotate_{true};
  std::atomic<bool> find_stream_info_{true};
  std::atomic<int32_t> decoder_reorder_pts_{-1};
  std::atomic<int32_t> frame_drop_{-1};
  std::atomic<int32_t> low_res_{0};
  std::atomic<bool> fast_{false};
  std::atomic<bool> gen_pts_{false};
  std::atomic<int32_t> seek_by_bytes_{-1};
  std::atomic<int64_t> start_time_{AV_NOPTS_VALUE};
  std::atomic<bool> exact_start_time_{false};
  std::atomic<int64_t> play_duration_{AV_NOPTS_VALUE};
  std::atomic<bool> disable_audio_{false};
  std::atomic<bool> disable_video_{false};
  std::atomic<bool> disable_display_{false};
  std::atomic<bool> disable_subtitle_{false};
  std::atomic<int32_t> infinite_buffer_{-1};
  std::atomic<int32_t> sync_type_{0};
  std::atomic<int32_t> screen_width_{0};
  std::atomic<int32_t> screen_height_{0};
  std::atomic<bool> trigger_event_in_main_thread_{true};
  std::atomic<bool> mute_{false};
  std::atomic<TAudioVolume> audio_volume_{kMaxAudioVolume};
  std::atomic<bool> eof_as_end_{true};
  std::atomic<bool> stop_on_read_error_{true};
  std::atomic<bool> error_as_end_{true};
  std::atomic<bool> use_sound_touch_{true};
  std::atomic<bool> disable_audio_filter_{false};
  std::atomic<bool> disable_video_filter_{false};
  std::atomic<bool> reconfigure_filters_on_seek_{false};
  std::atomic<bool> unpause_video_clock_{false};
  std::atomic<int32_t> show_mode_{smDefault};
  std::atomic<float> audio_pitch_{1.0f};
  std::atomic<double> playback_speed_{1.0};
  std::atomic<bool> open_in_caller_thread_{false};
  std::atomic<TPlayState> play_state_{psStop};
  std::atomic<int64_t> current_pts_{-1};
  std::atomic<int64_t> current_byte_position_{-1};
  std::atomic<int32_t> end_action_{0};
  std::atomic<bool> vertical_flip_{false};
  std::atomic<bool> prefer_audio_position_{false};
  std::atomic<int64_t> position_interval_{30000};
  std::atomic<bool> audio_hook_{false};
  std::atomic<bool> frame_hook_{false};
  std::atomic<bool> video_hook_{false};

  // String properties and InputFormat.
  mutable TLock settings_lock_;
  const AVInputFormat* input_format_ SUITE_GUARDED_BY(settings_lock_) = nullptr;
  std::string audio_codec_ SUITE_GUARDED_BY(settings_lock_);
  std::string video_codec_ SUITE_GUARDED_BY(settings_lock_);
  std::string subtitle_codec_ SUITE_GUARDED_BY(settings_lock_);
  std::string video_filters_ SUITE_GUARDED_BY(settings_lock_);
  std::string audio_filters_ SUITE_GUARDED_BY(settings_lock_);
  std::string file_name_ SUITE_GUARDED_BY(settings_lock_);
  std::array<std::string, kStreamSpecifierCount> stream_specifiers_ SUITE_GUARDED_BY(settings_lock_);
  std::string audio_device_ SUITE_GUARDED_BY(settings_lock_);
  std::string audio_driver_ SUITE_GUARDED_BY(settings_lock_);
  std::string video_driver_ SUITE_GUARDED_BY(settings_lock_);
  std::string last_error_message_ SUITE_GUARDED_BY(settings_lock_);
};
