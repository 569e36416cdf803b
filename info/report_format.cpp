#include "info/report_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "binding/av_util_slots.h"

std::string FormatRate(double value, const char* unit) {
  // Nearest integer, ties to even (the default rounding mode).
  const long long hundredths = std::llrint(value * 100);
  char buffer[128];
  if (hundredths == 0)
    std::snprintf(buffer, sizeof buffer, "%1.4f %s", value, unit);
  else if (hundredths % 100 != 0)
    std::snprintf(buffer, sizeof buffer, "%3.2f %s", value, unit);
  else if (hundredths % 100000 != 0)
    std::snprintf(buffer, sizeof buffer, "%1.0f %s", value, unit);
  else
    std::snprintf(buffer, sizeof buffer, "%1.0fk %s", value / 1000, unit);
  return buffer;
}

std::string FormatSeconds(int64_t ts, AVRational timeBase) {
  if (ts == AV_NOPTS_VALUE) return "";
  const AVRational microsecondBase{1, 1000000};
  if (av_cmp_q(timeBase, microsecondBase) != 0)
    ts = slot::av_rescale_q(ts, timeBase, microsecondBase);
  // Quotient and remainder are taken apart first, so no absolute value of
  // the minimum 64-bit value is ever needed.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%lld.%.6lld", ts < 0 ? "-" : "",
                std::llabs(static_cast<long long>(ts / 1000000)),
                std::llabs(static_cast<long long>(ts % 1000000)));
  return buffer;
}
