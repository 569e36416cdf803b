/*
 * Scans 16-bit samples for the largest magnitude on even and odd channels, and scales a peak for a
 * meter.
 */
#include "apps/panelplay/peak_levels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

TPeakLevels PeakLevels(const uint8_t* samples, int byteCount, int channels) {
  TPeakLevels peaks;
  if (!samples || channels < 1 || byteCount < 2) return peaks;
  // An incomplete last frame is ignored: 10 bytes in stereo are 5 samples, so 2 frames.
  const int frames = (byteCount / 2) / channels;
  for (int frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < channels; ++channel) {
      int16_t value;
      std::memcpy(&value, samples + 2 * (static_cast<size_t>(frame) * channels + channel), 2);
      // Widened first, as 32768, the magnitude of -32768, does not fit in int16_t.
      const int magnitude = std::abs(static_cast<int>(value));
      int& peak = channel % 2 == 0 ? peaks.Left : peaks.Right;
      if (magnitude > peak) peak = magnitude;
    }
  }
  return peaks;
}

int MeterPosition(int peak) { return static_cast<int>(std::lround(peak * 100.0 / 32768.0)); }
