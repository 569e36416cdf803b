#pragma once
// The sample aspect ratio to show a stream's pictures with: the stream's own
// ratio when it is valid, else the frame's (or, without a frame, the codec
// parameters'), else 0/1 (unknown). The rule of the format library's
// av_guess_sample_aspect_ratio, which the suite does not bind. Pure; any
// thread.

extern "C" {
#include <libavformat/avformat.h>
}

AVRational GuessSampleAspectRatio(const AVStream* stream, const AVFrame* frame);
