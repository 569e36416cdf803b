#pragma once
// Time stamps of log entries: local date-time as days since 1899-12-30
// (the fractional part is the time of day).

#include <string>

using TDateTime = double;

// Now, local time.
TDateTime NowLocalDateTime();

// "hh:nn:ss.zzz": the time of day of `time`, milliseconds rounded.
std::string FormatTimeOfDay(TDateTime time);
