/*
 * Picks between a stream's base and average frame rates.
 */
#include "engine/open/frame_rate_guess.h"

namespace {
bool Valid(AVRational rate) { return rate.num > 0 && rate.den > 0; }
double ToDouble(AVRational rate) { return static_cast<double>(rate.num) / rate.den; }
}  // namespace

AVRational GuessFrameRate(const AVStream* stream) {
  AVRational rate = stream->r_frame_rate;
  const AVRational average = stream->avg_frame_rate;
  // Base 240 with average 30 yields 30; base 120 stays. Valid runs first, keeping zero
  // denominators out of the divisions.
  if (Valid(average) && Valid(rate) && ToDouble(average) < 70 && ToDouble(rate) > 210) rate = average;
  return rate;
}
