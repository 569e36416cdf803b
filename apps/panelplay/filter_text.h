#pragma once
// Texts of the picture filters the panel player sends: the hue filter's
// description and live command arguments, and the watermark overlay.
// Pure functions; numbers always use "." as decimal separator.

#include <string>

// A single-precision value in the general decimal form with up to 15
// significant digits: 0.3f gives "0.300000011920929", 1.0f gives "1".
std::string SingleText(float value);

// "hue=b=%f:s=%f:H=%f" with two decimals: "hue=b=0.00:s=1.00:H=0.00".
std::string HueFilterDescription(float brightness, float saturation, float hue);

// A file path made safe for a filter-graph description: every "\" becomes
// "/", then every ":" becomes "\\:" (two backslashes and a colon).
std::string EscapeFilterPath(const std::string& path);

// The overlay of the picture at `escapedPath` 10 pixels from the right and
// top edges, after the filters `videoFilters`: "movie=<path> [watermark];
// [in] <filters> [main]; [main]  [watermark] overlay=main_w-overlay_w-10:10
// [out]" (without filters: "[in]  [watermark] overlay=...").
std::string WatermarkFilters(const std::string& escapedPath, const std::string& videoFilters);
