#pragma once
// Small value types the player and its application share.

#include <cstdint>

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
