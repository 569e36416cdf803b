#pragma once
// Format of an audio stream at one point of the audio pipeline (the frames
// being converted, the audio filter graph's input, the device).
//
// Threads: written by the audio decoder/output set-up, read by the audio
// callback; not shared while being written.

#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

struct TAudioParams {
  int Freq = 0;                  // sample rate, Hz
  int Channels = 0;
  int64_t ChannelLayout = 0;     // channel mask
  AVSampleFormat Fmt = AV_SAMPLE_FMT_NONE;
  int FrameSize = 0;             // bytes for one sample of all channels
  int BytesPerSec = 0;
};
