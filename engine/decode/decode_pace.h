#pragma once
// The video decoder's pace under a CPU shortage, as a pure decision: from
// how late its pictures come out against the master clock, whether the codec
// should decode more cheaply to catch up, and when it may return to full
// quality.
//
// The qualities, each cheaper than the one before (TDecodeQuality). The
// pictures are judged in windows of at least kBehindSpan seconds: a window
// in which at least half of them (and two or more) came out after their
// time lowers the quality one step (the decoder is behind; the late ones
// are mostly dropped before they are queued, so the others come out just
// in time and are not a sign of having caught up). One step back up once no
// picture has come out late for kCaughtUpSpan seconds since the last late
// one and the last change. Pictures whose lateness is unknown do not count.
// The time is passed in; nothing here reads a clock.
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
  // The shortest window (seconds) judged for lowering the quality.
  static constexpr double kBehindSpan = 0.25;
  // Seconds without a late picture that raise it one step.
  static constexpr double kCaughtUpSpan = 1.0;

  // A decoded picture came out `lateness` seconds after its time (negative:
  // before it; NaN: unknown) at `now` (seconds, any steady time base). True
  // when the quality changed; Quality() tells the new one.
  bool OnPicture(double now, double lateness);
  // Full quality, the spans forgotten (a seek, another serial).
  void Reset();
  TDecodeQuality Quality() const { return quality_; }

 private:
  TDecodeQuality quality_ = TDecodeQuality::kFull;
  bool window_open_ = false;
  double window_start_ = 0;  // when the current window's first picture came out
  int window_pictures_ = 0;
  int window_late_ = 0;
  double last_late_ = 0;    // when the last late picture came out
  double last_change_ = 0;  // when the quality last changed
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
