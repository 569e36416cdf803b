#pragma once
// Timestamps as text and frame intervals. Pure functions, any thread;
// FormatStreamTime needs avutil bound when the time base is not microseconds.

#include <cstdint>
#include <string>

#include "platform/export.h"

extern "C" {
#include <libavutil/rational.h>
}

// "hh:mm:ss.mmm" of a time in microseconds, rounded 5 ms up before the
// fields are split (0 gives "00:00:00.005"); AV_NOPTS_VALUE gives "N/A".
SUITE_API std::string FormatTimestamp(int64_t microseconds);

// FormatTimestamp of ts in timeBase units; AV_NOPTS_VALUE gives "N/A".
SUITE_API std::string FormatStreamTime(AVRational timeBase, int64_t ts);

// Microseconds between frames at frameRate (truncated); 40000 (25 frames per
// second) when either part of the rate is 0.
SUITE_API int64_t FrameIntervalOf(AVRational frameRate);
