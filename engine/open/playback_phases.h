#pragma once
// The phases one playback's video state steps through, as named states of
// its atomics (engine/open/video_state.h says which thread moves each one).

#include <cstdint>

// How far the open phase of a video state has come. Pending until the open
// phase decides; a failure is then handed to the fail thread exactly once.
//   kPending -> kSucceeded                       (the open phase, release)
//   kPending -> kFailed -> kFailureHandedOff     (the end of the open phase)
enum class TOpenState : int8_t {
  kPending,
  kSucceeded,
  kFailed,            // decided, the report not yet on its way
  kFailureHandedOff,  // the fail thread owns the report (and, in a
                      // background open, the video state)
};

// Whether the audio clock may stand for the position (without video).
//   kNone -> kDelivered          (the audio decoder delivered a buffer)
//   any -> kStaleAfterSeek       (a seek; the clock still tells the old place)
//   kStaleAfterSeek -> kDelivered (the first buffer after the seek)
enum class TAudioClockState : int8_t {
  kNone,            // no buffer yet
  kStaleAfterSeek,
  kDelivered,
};

// A seek made while paused, until its first picture is shown.
//   kNone -> kRequested               (the seek request, while paused)
//   kRequested -> kFirstPictureDecoded (the video decoder, or the audio
//                                       decoder when there is no video)
//   any -> kNone                      (the seek served in play, the picture
//                                       shown, Stop)
enum class TPausedSeek : int8_t {
  kNone,
  kRequested,             // what waits in the picture queue is from before it
  kFirstPictureDecoded,   // the picture at the seek is queued, not yet shown
};

// A step to the next picture (StepToNextFrame).
//   kNone -> kStepping  (the step: the playback resumes until a picture)
//   kStepping -> kNone  (the next picture shown pauses it; a pause toggle,
//                        a seek, Stop)
enum class TFrameStep : int8_t {
  kNone,
  kStepping,
};
