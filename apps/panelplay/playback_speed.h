#pragma once
// The speed slider's rule. Pure functions.

#include <string>

// Slider position -100..100 to playback speed: p > 0 gives p × 15 ÷ 100 + 1
// (up to 16), p < 0 gives p × 15 ÷ 1600 + 1 (down to 0.0625), 0 gives 1.
double SpeedForPosition(int position);

// "Playback Speed %d%%" of speed × 100 rounded.
std::string SpeedLabel(double speed);
