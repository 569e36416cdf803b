#pragma once
// Number formats of the media information report. Pure functions, any
// thread; FormatSeconds needs avutil bound when the time base is not
// microseconds. Decimals use the process's numeric locale (LC_NUMERIC).

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

// A rate with its unit: "0.0010 fps" below 0.005, "29.97 fps" with a
// fraction, "25 fps" for a whole number, "90k tbn" for whole thousands.
std::string FormatRate(double value, const char* unit);

// Seconds with six decimals of a timestamp in timeBase units: "1.429089",
// "-0.500000"; AV_NOPTS_VALUE gives "".
std::string FormatSeconds(int64_t ts, AVRational timeBase);
