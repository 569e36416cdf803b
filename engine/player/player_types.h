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

// Seek flags, one bit each (bits 0 to 3), passed on as AVSEEK_FLAG_BACKWARD,
// AVSEEK_FLAG_BYTE, AVSEEK_FLAG_ANY and AVSEEK_FLAG_FRAME.
enum TSeekFlag : uint32_t { sfBackward = 1u << 0, sfByte = 1u << 1, sfAny = 1u << 2, sfFrame = 1u << 3 };
// A set of TSeekFlag bits (0: none).
using TSeekFlags = uint32_t;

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
