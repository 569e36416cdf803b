#pragma once
// The decoders' side of an exact seek, as pure decisions: which decoded
// pictures are skipped on the way to the target, which one is the picture
// at the target, and how many samples of a sound frame come before it.
//
// After an exact seek the demuxer starts at the keyframe before the target;
// the video decoder thread hands each decoded picture of the seek's serial
// to a TExactPictureGate, which holds back the latest picture whose pts
// (rounded to microseconds) is not after the target and lets it go once a
// later picture (or the end of the stream) shows that it is the one whose
// display time covers the target. Nothing held back is filtered, converted
// or queued. The audio decoder thread drops sound frames that end before
// the target and cuts the one that spans it (ExactAudioSkip).
//
// Threads: a gate belongs to the video decoder thread; ExactAudioSkip is a
// plain function. No locks.

#include <cstdint>

// What to do with a decoded picture.
enum class TExactPictureStep {
  kPass,             // queue it as usual
  kHold,             // keep it back in place of the picture held so far
  kPassTarget,       // it is the target (nothing was held): queue it
  kReleaseThenPass,  // queue the picture held back (the target), then this one
};

class TExactPictureGate {
 public:
  // A decoded picture of packet serial `serial`; exactSerial is the serial
  // of the last exact seek (-1 none), target its target and ptsUs the
  // picture's pts (µs in the streams' time; INT64_MIN unknown, which ends
  // the skipping). DropHeld() tells afterwards whether the picture held so
  // far belongs to an older serial and is to be freed.
  TExactPictureStep OnPicture(int serial, int exactSerial, int64_t target, int64_t ptsUs);
  // The decoder ended serial `serial` (end of stream): true when the picture
  // held back is the target (the last picture before the end) and is to be
  // queued now.
  bool OnEnd(int serial);
  // Whether the last call found a held picture of an older serial.
  bool DropHeld() const { return drop_held_; }
  bool Holding() const { return holding_; }
  // Whether the pictures of `serial` are still being skipped.
  bool Skipping(int serial) const { return skipping_ && serial == serial_; }

 private:
  int serial_ = -1;       // the serial the gate works on
  bool skipping_ = false;  // pictures of serial_ are still before the target
  bool holding_ = false;   // a picture of serial_ is held back
  bool drop_held_ = false;
};

// Samples at the start of a sound frame that come before `target`: the
// frame starts at `startSample` (in 1/sampleRate, the streams' time) and
// holds `sampleCount` samples; target is in µs. Returns sampleCount (or
// more) when the whole frame is before the target, 0 when none is.
int64_t ExactAudioSkip(int64_t startSample, int sampleCount, int sampleRate, int64_t target);
