#include "engine/decode/decode_pace.h"

bool TDecodePace::OnPicture(double now, double lateness) {
  TRun kind = TRun::kNone;
  if (lateness > 0)
    kind = TRun::kBehind;
  else if (lateness < -kAheadMargin)
    kind = TRun::kAhead;  // NaN is neither
  if (kind != run_) {
    run_ = kind;
    run_start_ = now;
    return false;
  }
  const double span = now - run_start_;
  if (kind == TRun::kBehind && span >= kBehindSpan && quality_ != TDecodeQuality::kNoLoopFilter) {
    quality_ = static_cast<TDecodeQuality>(static_cast<int>(quality_) + 1);
    run_start_ = now;
    return true;
  }
  if (kind == TRun::kAhead && span >= kCaughtUpSpan && quality_ != TDecodeQuality::kFull) {
    quality_ = static_cast<TDecodeQuality>(static_cast<int>(quality_) - 1);
    run_start_ = now;
    return true;
  }
  return false;
}

void TDecodePace::Reset() {
  quality_ = TDecodeQuality::kFull;
  run_ = TRun::kNone;
  run_start_ = 0;
}

TDecodeDiscards DiscardsFor(TDecodeQuality quality) {
  switch (quality) {
    case TDecodeQuality::kFull:
      return {};
    case TDecodeQuality::kNoNonRefFilter:
      return {AVDISCARD_DEFAULT, AVDISCARD_NONREF};
    case TDecodeQuality::kNoNonRefPictures:
      return {AVDISCARD_NONREF, AVDISCARD_NONREF};
    case TDecodeQuality::kNoLoopFilter:
      return {AVDISCARD_NONREF, AVDISCARD_ALL};
  }
  return {};
}

const char* DecodeQualityText(TDecodeQuality quality) {
  switch (quality) {
    case TDecodeQuality::kFull:
      return "full quality";
    case TDecodeQuality::kNoNonRefFilter:
      return "no loop filter on non-reference pictures";
    case TDecodeQuality::kNoNonRefPictures:
      return "non-reference pictures skipped";
    case TDecodeQuality::kNoLoopFilter:
      return "non-reference pictures skipped, no loop filter";
  }
  return "?";
}
