/*
 * Turns stream timestamps into clock text by rescaling them to microseconds and splitting those
 * into fields, and frame rates into intervals.
 */
#include "ffhelpers/time_format.h"

#include <cstdio>

#include "binding/av_util_slots.h"

std::string FormatTimestamp(int64_t microseconds) {
  if (microseconds == AV_NOPTS_VALUE) return "N/A";
  // Wraps like the 64-bit addition it stands for when us is near the maximum.
  const int64_t t = static_cast<int64_t>(static_cast<uint64_t>(microseconds) + 5000u);
  // For 3661234567 the sum is 3661239567: 3661 seconds and remainder 239567, printed as
  // "01:01:01.239".
  const int64_t seconds = t / 1000000;
  const int64_t rem = t % 1000000;
  const int64_t hours = seconds / 60 / 60;
  const int64_t minutes = seconds / 60 % 60;
  const int64_t secs = seconds % 60;
  const int64_t milliseconds = rem * 1000 / 1000000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld.%.3lld",
                static_cast<long long>(hours), static_cast<long long>(minutes),
                static_cast<long long>(secs), static_cast<long long>(milliseconds));
  return buffer;
}

std::string FormatStreamTime(AVRational timeBase, int64_t ts) {
  // Tested before rescaling, which would treat the marker as an ordinary time.
  if (ts == AV_NOPTS_VALUE) return "N/A";
  const AVRational microsecondBase{1, 1000000};
  if (av_cmp_q(timeBase, microsecondBase) != 0)
    ts = slot::av_rescale_q(ts, timeBase, microsecondBase);
  return FormatTimestamp(ts);
}

int64_t FrameIntervalOf(AVRational frameRate) {
  // Both parts are tested because a zero num would divide by zero; 30000/1001 gives 33366.
  if (frameRate.num != 0 && frameRate.den != 0)
    return int64_t{1000000} * frameRate.den / frameRate.num;
  return 1000000 / 25;
}
