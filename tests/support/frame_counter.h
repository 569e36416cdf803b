#pragma once
// Clips whose pictures carry their own frame number, for tests that check
// which picture a seek or a step shows: 10 s at 25 pictures a second
// (picture n has pts n x 40 ms from the media start), 160 x 96, the number
// drawn as 10 bars 16 pixels wide, bit i (least significant first) white
// in column i, black when clear; a 440 Hz tone beside it. Three containers
// and codecs, each with B-frames and a keyframe every 2 s. Needs
// TEST_BINARY_DIR (make_media.h).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/make_media.h"

inline constexpr int kCounterWidth = 160;
inline constexpr int kCounterHeight = 96;
inline constexpr int kCounterFrames = 250;
inline constexpr int64_t kCounterFrameUs = 40000;

struct TCounterClip {
  const char* Name;  // container and codec, for traces
  const char* File;
  const char* Codecs;  // ffmpeg arguments after the inputs
};

inline const TCounterClip kCounterClips[] = {
    {"mp4/h264", "counter_h264.mp4",
     "-c:v libx264 -preset veryfast -bf 3 -g 50 -crf 8 -c:a aac -b:a 96k"},
    {"mkv/mpeg4", "counter_mpeg4.mkv", "-c:v mpeg4 -bf 2 -g 50 -q:v 2 -c:a pcm_s16le"},
    {"ts/mpeg2", "counter_mpeg2.ts", "-c:v mpeg2video -bf 2 -g 50 -q:v 2 -c:a mp2"},
};

// The clip of `clip` ("" when ffmpeg failed).
inline std::string CounterClip(const TCounterClip& clip) {
  const std::string bars = "255*mod(floor(N/pow(2\\,floor(X/16)))\\,2)";
  return MakeMedia(clip.File,
                   "-f lavfi -i 'color=c=black:s=160x96:r=25:d=10,format=yuv420p,geq=lum=" +
                       bars + ":cb=128:cr=128' -f lavfi -i "
                       "sine=frequency=440:sample_rate=44100:duration=10 -pix_fmt yuv420p " +
                       clip.Codecs);
}

// The frame number a picture shows; luma(x, y) gives 0..255 at picture
// pixel (x, y) of the 160 x 96 picture. -1 when a bar is neither clearly
// white nor clearly black.
inline int ReadFrameCounter(const std::function<int(int x, int y)>& luma) {
  int number = 0;
  for (int bit = 0; bit < 10; ++bit) {
    const int value = luma(bit * 16 + 8, kCounterHeight / 2);
    if (value > 170)
      number |= 1 << bit;
    else if (value > 85)
      return -1;
  }
  return number;
}

// The picture whose display time covers `target` (µs from the media
// start) when picture 0 is at `firstPts` (µs from the media start; the
// transport stream's pictures start a little after its sound): the last
// picture whose pts, rounded to µs, is not after the target (picture 0 for
// a target before it).
inline int FrameAt(int64_t target, int64_t firstPts = 0) {
  if (target < firstPts) return 0;
  const int64_t frame = (target - firstPts) / kCounterFrameUs;
  return frame >= kCounterFrames ? kCounterFrames - 1 : static_cast<int>(frame);
}

// Picture n's pts (µs from the media start).
inline int64_t CounterPts(int frame, int64_t firstPts = 0) {
  return firstPts + frame * kCounterFrameUs;
}

// 30 targets spread over the clip and a little past its end, the same in
// every run: picture times exactly, a microsecond before them, and times
// in between.
inline std::vector<int64_t> CounterTargets(int count = 30) {
  std::vector<int64_t> targets;
  uint32_t state = 2654435761u;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const int64_t frame = (state >> 8) % (kCounterFrames + 10);
    const int64_t offset = i % 3 == 0 ? 0 : i % 3 == 1 ? -1 : static_cast<int64_t>(state % 39999) + 1;
    targets.push_back(std::max<int64_t>(0, frame * kCounterFrameUs + offset));
  }
  return targets;
}
