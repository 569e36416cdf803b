#include "engine/decode/decode_pace.h"

#include <cmath>

bool TDecodePace::OnPicture(double now, double lateness) {
  if (std::isnan(lateness)) return false;
  if (!window_open_) {
    window_open_ = true;
    window_start_ = now;
    window_pictures_ = 0;
    window_late_ = 0;
  }
  ++window_pictures_;
  if (lateness > 0) {
    ++window_late_;
    last_late_ = now;
  }
  if (now - window_start_ >= kBehindSpan) {
    const bool behind = window_late_ >= 2 && 2 * window_late_ >= window_pictures_;
    window_open_ = false;
    if (behind && quality_ != TDecodeQuality::kNoLoopFilter) {
      quality_ = static_cast<TDecodeQuality>(static_cast<int>(quality_) + 1);
      last_change_ = now;
      return true;
    }
  }
  if (quality_ != TDecodeQuality::kFull && now - last_late_ >= kCaughtUpSpan &&
      now - last_change_ >= kCaughtUpSpan) {
    quality_ = static_cast<TDecodeQuality>(static_cast<int>(quality_) - 1);
    last_change_ = now;
    return true;
  }
  return false;
}

void TDecodePace::Reset() { *this = TDecodePace(); }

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
