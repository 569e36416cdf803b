/*
 * Takes the local time as a day count and turns the fraction of such a count into clock text.
 */
#include "logging/log_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a TDateTime
constexpr long long kMsPerDay = 86400000LL;
}  // namespace

TDateTime NowLocalDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  const double localSeconds = static_cast<double>(now.tv_sec + local.tm_gmtoff) +
                              static_cast<double>(now.tv_nsec) / 1e9;
  return kUnixEpochDays + localSeconds / 86400.0;
}

std::string FormatTimeOfDay(TDateTime time) {
  // Rounding comes before the remainder, so 0.4 ms before midnight wraps to 00:00:00.000 instead
  // of showing hour 24. A value of 25569.5 leaves 43200000 ms, "12:00:00.000".
  long long ms = std::llround(time * static_cast<double>(kMsPerDay)) % kMsPerDay;
  if (ms < 0) ms += kMsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000,
                ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}
