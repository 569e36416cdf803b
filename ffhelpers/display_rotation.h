#pragma once
// The rotation a stream asks the player to apply when showing its pictures.
// Needs avutil and avformat bound. Any thread that may use the stream.

extern "C" {
#include <libavformat/avformat.h>
}

// Clockwise rotation in degrees, in [-0.9, 359.1), taken from the stream's
// display matrix; 0 without one. An angle more
// than 2 degrees away from a multiple of 90 is logged as a warning through
// av_log ("Odd rotation angle.").
double DisplayRotation(const AVStream* stream);
