/*
 * Maps a position to a speed and its label: 100 gives 16.0, -100 gives 0.0625.
 */
#include "apps/panelplay/playback_speed.h"

#include <cmath>

double SpeedForPosition(int position) {
  if (position > 0) return position * 15.0 / 100.0 + 1.0;
  if (position < 0) return position * 15.0 / 1600.0 + 1.0;
  return 1.0;
}

std::string SpeedLabel(double speed) {
  return "Playback Speed " + std::to_string(std::lround(speed * 100.0)) + "%";
}
