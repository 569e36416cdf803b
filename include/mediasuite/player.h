#pragma once
/// @file
/// The player component, TFFBasePlayer: the operations, properties and
/// events every player has (the SDL player of sdl_player.h and the bitmap
/// player of bitmap_player.h derive from it), with the value types they
/// use: play states, seek flags, show modes, the track list and the
/// playback counters.
///
/// Threads: the application's thread (normally the main thread) sets the
/// properties, assigns the events and calls the operations; the engine's
/// worker threads read the properties and raise the events, each event
/// saying on which thread. Scalar properties are relaxed atomics, string
/// properties are read as copies under a lock of their own.
///
/// The media library's types appear here only declared: AVFormatContext
/// (OnBeforeFindStreamInfo) and AVInputFormat (InputFormat). A media type
/// (StreamSpecifiers) and a pixel format (OnFrameHook) are passed as `int`,
/// the value of the library's AVMediaType and AVPixelFormat, to which those
/// enums convert; cast back with static_cast<AVPixelFormat>(pixFmt).
///
/// Ownership: a player owns its engine (decoding, timing, threads) and,
/// in a derived player, its output; destroying the player stops the
/// playback first.

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mediasuite/base.h"
#include "mediasuite/bitmap.h"

struct AVFormatContext;
struct AVInputFormat;
class TFFBasePlayer;
class TFFDecoder;
class TPlayerEngine;

/// "No time": the media library's AV_NOPTS_VALUE, the value of StartTime,
/// PlayDuration and OnFileOpen's duration when unset or unknown.
inline constexpr int64_t kNoTimestamp = std::numeric_limits<int64_t>::min();


// Small value types the player and its application share.


// States reported through OnState. The ordinal travels in a notification's
// value, so the order is fixed.
enum TPlayState : int32_t { psPlay, psPause, psResume, psStep, psStop, psEnd };

// Audio volume, 0 (silent) to 128 (full volume).
using TAudioVolume = uint8_t;
// Full volume, the largest AudioVolume.
inline constexpr TAudioVolume kMaxAudioVolume = 128;

/// Seek flags of TFFBasePlayer::Seek, one bit each.
///
/// Without sfExact a seek lands on a keyframe: the demuxer moves to the
/// keyframe before the target (or, with sfAny, to any frame near it) and
/// playback goes on from whatever picture that is, which may be seconds
/// before the target on a clip with few keyframes. Bits 0 to 3 are passed on
/// as AVSEEK_FLAG_BACKWARD, AVSEEK_FLAG_BYTE, AVSEEK_FLAG_ANY and
/// AVSEEK_FLAG_FRAME.
enum TSeekFlag : uint32_t {
  sfBackward = 1u << 0,  ///< prefer the keyframe before the target
  sfByte = 1u << 1,      ///< the target is a byte position (never exact)
  sfAny = 1u << 2,       ///< land on any frame, not only a keyframe
  sfFrame = 1u << 3,     ///< the target is a frame number
  /// Exact seek: seek to the keyframe before the target, decode without
  /// showing or sounding anything up to the target, then show the picture
  /// whose display time covers the target (the largest pts, rounded to
  /// microseconds, not after it) and start the sound at the target sample.
  /// Byte seeks and inputs that cannot seek log why and seek to the
  /// keyframe instead.
  sfExact = 1u << 4,
};
/// A set of TSeekFlag bits.
using TSeekFlags = uint32_t;
/// The bits of TSeekFlags that go to the media library.
inline constexpr TSeekFlags kLibrarySeekFlags = sfBackward | sfByte | sfAny | sfFrame;

// Show modes of the output: the video state's show mode and the argument of
// SetShowMode. smDefault lets the back end choose (argument only).
enum TShowMode : int32_t { smDefault = 0, smVideo = 1, smWaves = 2, smRDFT = 3, smNone = 4 };

// Master clock choices (the video state's sync type, the player's SyncType).
enum TSyncType : int {
  kSyncAudioMaster = 0,
  kSyncVideoMaster = 1,
  kSyncExternalClock = 2,
};

// What the player does at the end of the media (EndAction).
enum TEndAction : int32_t {
  eaNone = 0,
  eaStop = 1,
  eaRewind = 2,
  eaPause = 3,
  eaPauseAndRewind = 4,
  eaReportEnd = 5,  // psEnd only
};
// What a player tells about the tracks of the media it plays (Tracks()).


/// The kind of a track.
enum TTrackKind : int32_t {
  tkVideo = 0,       ///< pictures
  tkAudio = 1,       ///< sound
  tkSubtitle = 2,    ///< subtitles (text or bitmap), embedded or from a file
  tkAttachment = 3,  ///< an attached file (a font, a cover)
  tkData = 4,        ///< anything else
};

/// One track of the playing media, as TFFBasePlayer::Tracks() lists it.
struct TTrackInfo {
  /// The index to select the track with (SetVideoStreamIndex,
  /// SetAudioStreamIndex, SetSubtitleStreamIndex): the container's stream
  /// index, or for a subtitle file added to the playback the number of
  /// container streams plus the file's number (0, 1, ...).
  int32_t Index = -1;
  /// What the track carries.
  TTrackKind Kind = tkData;
  /// The codec's short name ("h264", "subrip", "ass", "mov_text", ...).
  std::string Codec;
  /// The language tag of the track ("eng", "fre", ...), empty when unknown.
  std::string Language;
  /// The track's title, empty when it has none (for a subtitle file: the
  /// file's name).
  std::string Title;
  /// The container marks the track as a default choice.
  bool Default = false;
  /// The container marks the track as forced (subtitles shown even when
  /// subtitles are off).
  bool Forced = false;
  /// Text subtitles (drawn with libass) rather than bitmap subtitles.
  bool Text = false;
  /// A subtitle file added with AddSubtitleFile, not a container stream.
  bool External = false;
  /// The track is the one playing (or shown) now.
  bool Selected = false;
};
// The steps of a start, in the order a playback with video takes them.
enum TStartupStep : int {
  ssInputOpened,        // the input is open (its format is known)
  ssStreamsProbed,      // the streams' parameters are probed
  ssDecodersOpened,     // the chosen streams' decoders are open, reading starts
  ssFirstPictureDecoded,  // the video decoder's first picture is in the picture queue
  ssRendererReady,      // the back end can draw (window, renderer or converter made)
  ssFirstUpload,        // the first picture is converted into what is drawn
  ssFirstPresent,       // the first picture is on screen
  ssStepCount
};

// A copy of the counters taken at one moment.
struct TPlaybackStatsSnapshot {
  // Pictures shown so far in this playback.
  int64_t PicturesShown = 0;
  // Pictures dropped before decoding finished them (too late already).
  int64_t EarlyDrops = 0;
  // Pictures dropped at display time (their time had passed).
  int64_t LateDrops = 0;
  // Times the video decoder left full quality because it fell behind.
  int64_t DecodeQualityLowered = 0;
  // Times the video decoder came back to full quality.
  int64_t DecodeQualityRestored = 0;
  // Audio callbacks that found no decoded sound in time while playing (the
  // device played silence in its place).
  int64_t AudioStarved = 0;
  // Video clock minus master clock (seconds) at the last shown picture; NaN
  // before the first one or when either clock had no value.
  double LastAVDiff = std::numeric_limits<double>::quiet_NaN();
  // Largest |video clock - master clock| seen at a shown picture (seconds).
  double MaxAbsAVDiff = 0;
  // Mean |video clock - master clock| over the shown pictures (seconds); 0
  // before the first one.
  double MeanAbsAVDiff = 0;
  // Shown pictures that had both clock values (the ones the A/V figures
  // cover).
  int64_t AVSamples = 0;
  // Milliseconds from the Open call to each step of the start (indexed by
  // TStartupStep); NaN for a step not taken (yet).
  double StartupMs[ssStepCount];

  TPlaybackStatsSnapshot() {
    for (double& ms : StartupMs) ms = std::numeric_limits<double>::quiet_NaN();
  }
};

// Number of media types that carry a stream specifier (video to attachment).
inline constexpr int kStreamSpecifierCount = 5;

// TPlayerProperties: the player's published properties (getter named like
// the property, setter Set...) and the read-only values the engine reports
// through them (PlayState, CurrentPTS, CurrentBytePosition, FileName,
// LastErrorMessage). TFFBasePlayer derives from it.
//
// Threads and locks: the application's thread sets the properties; every
// thread of the player reads them. Scalar properties are relaxed atomics;
// string properties and InputFormat are guarded by settings_lock_ (a leaf
// lock: nothing else is taken while it is held) and read as copies. The
// engine writes the reported values from its worker threads. The setters
// whose change reaches a running playback (SyncType, PlaybackSpeed,
// VerticalFlip) call a protected hook on the setting thread after storing
// the value; the player applies the change there.
class SUITE_API TPlayerProperties : public TFFBaseComponent {
  // The engine stores the reported values and resets the per-open settings.
  friend class TPlayerEngine;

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
  // Microseconds; kNoTimestamp = unset.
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
  // EndAction; kNoTimestamp (at creation) = to the end. Reset by every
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
  std::string StreamSpecifiers(int type) const;
  // @copydoc StreamSpecifiers()
  void SetStreamSpecifiers(int type, const std::string& value);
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
  std::atomic<int64_t> start_time_{kNoTimestamp};
  std::atomic<bool> exact_start_time_{false};
  std::atomic<int64_t> play_duration_{kNoTimestamp};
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

// TPlayerEvents: the events a player publishes, with the thread each one
// is raised on. A base of TFFBasePlayer.
class SUITE_API TPlayerEvents {
 public:
  // ---- Event types. Every handler receives the sending player first. ----
  // OnBeforeFindStreamInfo: the opened input's format context.
  using TBeforeFindStreamInfoEvent = void(TFFBasePlayer* sender, AVFormatContext* formatContext);
  // An event without data (OnOpenFailed, ...).
  using TNotifyEvent = void(TFFBasePlayer* sender);
  // OnPosition: microseconds from the media start.
  using TPositionEvent = void(TFFBasePlayer* sender, int64_t pts);
  // OnAudioHook: the samples about to be played (signed 16-bit,
  // interleaved, `size` bytes) at the device's rate and channel count; pts
  // in microseconds from the media start.
  using TAudioHookEvent = void(TFFBasePlayer* sender, int64_t pts, uint8_t* sample, int size,
                               int sampleRate, int channels);
  // OnFrameHook: the decoded picture's planes in pixFmt (an AVPixelFormat
  // value as an int: this header does not include the media library's);
  // pts in microseconds from the media start.
  using TFrameHookEvent = void(TFFBasePlayer* sender, AVPicture* picture, int pixFmt,
                               int width, int height, int64_t pts);
  // OnState: the new state.
  using TPlayStateEvent = void(TFFBasePlayer* sender, TPlayState playState);
  // OnFileOpen: the duration (microseconds, kNoTimestamp when unknown)
  // and the coded picture size; the handler may change the output size.
  using TFileOpenEvent = void(TFFBasePlayer* sender, int64_t duration, int frameWidth,
                              int frameHeight, int& screenWidth, int& screenHeight);

  // ---- Events. Assign from the application's thread; a handler must not
  // wait for the thread it runs on. "Main thread when
  // TriggerEventInMainThread" means: handed over with CallInMainThread, so
  // the raising worker blocks until the main thread has run the handler. It
  // runs when the main thread serves its calls: in the application's event
  // loop, and inside the player's own waits on the main thread (a stop, an
  // open), never on another thread. When the main thread serves no more
  // (MainThreadCallsEnabled false) the event is dropped.
  //
  // Calling back: OnState, OnPosition and OnOpenFailed handlers may call
  // every operation of the player (Open, Stop, Seek, Pause, the property
  // setters) and may destroy it, on either delivery. An operation acts as it
  // does outside a handler, except that the player does not wait for the
  // thread that raised the running event: that thread ends by itself once
  // the handler returns (and, after a destruction, touches the player no
  // more). An Open from a handler returns at once like any Open without
  // waiting; OnFileOpen or OnOpenFailed tell its outcome, and Opening() says
  // whether it is still pending. The old playback's OnState(psStop) comes
  // before the new one's events. OnFileOpen and OnBeforeFindStreamInfo run
  // inside the open itself: from them Stop, Pause, Seek without waiting and
  // the setters may be called (a stop takes effect as the playback starts);
  // an Open there is refused ("Open is not possible inside OnFileOpen or
  // OnBeforeFindStreamInfo.", with OnOpenFailed); post an Open to run after
  // the handler (PostToMainThread). The player may be destroyed there: the
  // open ends once the handler returns, without another event and without
  // touching the player; an OpenMedia call still running it (a waited open,
  // or OpenInCallerThread) returns false. ----

  // Once per open, after the input is open and before stream probing. Raised
  // on the thread that opens the input (the read thread, or the opener with
  // OpenInCallerThread); main thread when TriggerEventInMainThread.
  TEventHandler<TBeforeFindStreamInfoEvent> OnBeforeFindStreamInfo;
  // An open failed. Raised by the opener directly (refusals before any
  // background work), or by the fail thread (main thread when
  // TriggerEventInMainThread). Opening() is already false in the handler, so
  // it may open again at once.
  TEventHandler<TNotifyEvent> OnOpenFailed;
  // Position in microseconds from the media start. Notification thread, or
  // main thread when TriggerEventInMainThread. Bursts collapse into the last
  // value. A handler's exception is logged; delivery goes on.
  TEventHandler<TPositionEvent> OnPosition;
  // Decoded audio about to be played: audio device callback thread, always.
  // The handler must return quickly and must not call back into the player.
  // pts is the audio clock after these samples (the frame's pts plus its
  // sample count over its sample rate), in µs from the media start;
  // kNoTimestamp when the frame has no time.
  TEventHandler<TAudioHookEvent> OnAudioHook;
  // Decoded picture before it is queued (FrameHook True): video decoder
  // thread, always. The picture's planes may be modified in place.
  TEventHandler<TFrameHookEvent> OnFrameHook;
  // State changes (psPlay ... psEnd). Notification thread, or main thread
  // when TriggerEventInMainThread. Ends with exactly one psStop per playback.
  TEventHandler<TPlayStateEvent> OnState;
  // The media was opened and playback starts: the thread that runs the start
  // step (the opener for a waited open, the read thread otherwise); main
  // thread when TriggerEventInMainThread. The handler may change the output
  // size through screenWidth/screenHeight.
  TEventHandler<TFileOpenEvent> OnFileOpen;

 protected:
  TPlayerEvents() = default;
  ~TPlayerEvents() = default;
};


/// OnVideoHook (SDL and bitmap players): the picture as a bitmap before it
/// is queued; pts in microseconds from the media start. Setting update to
/// false keeps the decoded picture.
using TVideoHookEvent = void(TFFBasePlayer* sender, TBitmap* bitmap, int64_t pts, bool& update);

/// The player: the published operations, properties (TPlayerProperties) and
/// events (TPlayerEvents). Threads: see each member; the engine behind it
/// (decoding, timing, synchronisation, the worker threads) is private.
class SUITE_API TFFBasePlayer : public TPlayerProperties, public TPlayerEvents {
 public:
 public:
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
  bool Opening() const;

  // ---- Operations. ----
  // When a video state exists, SetShowMode((current show mode mod 4) + 1):
  // 1, 2, 3, 4, 1 ...
  void CycleShowMode();
  // Application thread: sends a command to the filters of the running video
  // graph (for example target "hue", command "b", arg "1.5"; an empty arg
  // is sent as none). It waits while the video decoder thread is inside the
  // graph. False, with LastErrorMessage set, when there is no video graph
  // ("filter is not available") or the filter rejects the command.
  bool SendVideoFilterCommand(const std::string& target, const std::string& command,
                              const std::string& arg, int flags);

  // ---- Library and SDL set-up. Application's thread. ----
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
  // TPlayerEvents.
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
  /// (bytes with sfByte). Nothing without media or with kNoTimestamp, and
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
  // Counters of the current or last playback (TPlaybackStatsSnapshot).
  TPlaybackStatsSnapshot PlaybackStats() const;
  // The media-information component: describes the input while it is open.
  TFFDecoder& MediaInfo();

  // ---- Output operations (the output of the derived player does them). ----
  /// Application thread (and CycleShowMode): store the mode in ShowMode;
  /// with a playback, resolve 0 to the output's default and apply it when
  /// it differs from the playback's show mode. The int32_t form (kept for
  /// compatibility) takes the TShowMode codes.
  void SetShowMode(TShowMode mode) { SetShowMode(static_cast<int32_t>(mode)); }
  /// @copydoc SetShowMode(TShowMode)
  virtual void SetShowMode(int32_t mode);
  /// Application thread: the picture on screen as an RGB bitmap owned by
  /// the player (overwritten by the next call); pts in microseconds from the
  /// media start, -1 when there is no picture.
  virtual TBitmap* GetCurrentFrame(int64_t& pts);
  /// Open (before the input is opened) or application thread: move the
  /// output to another window (X11 window id, 0 = none). Nothing for an
  /// output without a window.
  virtual void SetScreenHandle(uintptr_t handle);

 protected:
  /// A player is made as one of the derived players, which attach their
  /// output to the engine.
  TFFBasePlayer();

 private:
  friend class TPlayerEngine;

  // The property changes that reach the current playback (the setting
  // thread): handed to the engine.
  void SyncTypeChanged(int32_t value) override;
  void PlaybackSpeedChanged(double value) override;
  void VerticalFlipChanged() override;

  // The engine (owned; made with the player, destroyed with it after the
  // playback stopped).
  std::unique_ptr<TPlayerEngine> engine_;
};
