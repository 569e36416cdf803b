#pragma once
// Peak levels of interleaved signed 16-bit audio for the level meters.
// Pure functions: any thread (the audio hook calls them on the audio thread).

#include <cstdint>

struct TPeakLevels {
  int Left = 0;   // largest |sample| of channels 0, 2, 4 ...
  int Right = 0;  // largest |sample| of channels 1, 3, 5 ... (0 for mono)
};

// Reads (byteCount / 2) / channels whole frames of `samples`. Nothing for
// channels < 1 or a null buffer.
TPeakLevels PeakLevels(const uint8_t* samples, int byteCount, int channels);

// A peak as a meter position 0..100: peak × 100 ÷ 32768, rounded.
int MeterPosition(int peak);
