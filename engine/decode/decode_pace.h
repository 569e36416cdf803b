#pragma once
// The video decoder's pace under a CPU shortage, as a pure decision: from
// how late its pictures come out against the master clock, whether the codec
// should decode more cheaply to catch up, and when it may return to full
// quality.
//
// The qualities, each cheaper than the one before (TDecodeQuality). One step
// down when every picture for kBehindSpan seconds came out after its time
// (the decoder is behind); one step up when every picture for kCaughtUpSpan
// seconds came out at least kAheadMargin before its time (the decoder has
// caught up and waits for the display again). A picture that is neither
// restarts both spans, so a single late picture changes nothing and the
// quality does not swing back and forth. The time is passed in; nothing here
// reads a clock.
//
// Threads: a pace belongs to the video decoder thread (the decoder record
// holds it). No locks.

extern "C" {
#include <libavcodec/avcodec.h>
}

enum class TDecodeQuality {
  kFull,             // the codec's own settings
  kNoNonRefFilter,   // no loop filter on pictures no other picture refers to
  kNoNonRefPictures, // those pictures are not decoded at all
  kNoLoopFilter,     // and no loop filter on any picture
};

class TDecodePace {
 public:
  // Seconds of late pictures that lower the quality one step.
  static constexpr double kBehindSpan = 0.25;
  // Seconds of early pictures that raise it one step.
  static constexpr double kCaughtUpSpan = 1.0;
  // How early (seconds) a picture must come out to count as early.
  static constexpr double kAheadMargin = 0.01;

  // A decoded picture came out `lateness` seconds after its time (negative:
  // before it; NaN: unknown) at `now` (seconds, any steady time base). True
  // when the quality changed; Quality() tells the new one.
  bool OnPicture(double now, double lateness);
  // Full quality, the spans forgotten (a seek, another serial).
  void Reset();
  TDecodeQuality Quality() const { return quality_; }

 private:
  enum class TRun { kNone, kBehind, kAhead };
  TDecodeQuality quality_ = TDecodeQuality::kFull;
  TRun run_ = TRun::kNone;
  double run_start_ = 0;  // when the current run's first picture came out
};

// The least the codec discards at `quality` (the codec's own setting stays
// when it discards more).
struct TDecodeDiscards {
  AVDiscard SkipFrame = AVDISCARD_DEFAULT;
  AVDiscard SkipLoopFilter = AVDISCARD_DEFAULT;
};
TDecodeDiscards DiscardsFor(TDecodeQuality quality);

// What `quality` leaves out, for the log ("full quality" for kFull).
const char* DecodeQualityText(TDecodeQuality quality);
