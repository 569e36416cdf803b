#pragma once
// The frame rate of a video stream as the player assumes it: the stream's
// real base frame rate, or its average frame rate when the base rate looks
// like a field or timestamp rate (above 210) while the average is a plausible
// picture rate (below 70). A result with num or den 0 means unknown.
//
// Stands in for av_guess_frame_rate, which is not among the entry points the
// engine may call; it reads only the stream's public fields, so it does not
// consult the decoder's ticks per frame. Any thread that may read the stream.

extern "C" {
#include <libavformat/avformat.h>
}

AVRational GuessFrameRate(const AVStream* stream);
