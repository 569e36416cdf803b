#pragma once
// Clips with known content for the playback tests (made with the ffmpeg
// command-line tool, see make_media.h) and the colours they show. Needs
// TEST_BINARY_DIR.

#include <string>

#include "tests/support/make_media.h"
#include "tests/support/rgb.h"

// Saturated colours of the generated clips and the background.
inline const TRGB kBlack{0, 0, 0};
inline const TRGB kRed{255, 0, 0};
inline const TRGB kGreen{0, 255, 0};
inline const TRGB kBlue{0, 0, 255};
inline const TRGB kYellow{255, 255, 0};
inline const TRGB kSecondColours[] = {kRed, kGreen, kBlue, kYellow};

// 4 s whose picture is one colour per second (red, green, blue, yellow),
// with a 1 kHz tone.
inline std::string ColourClip(int width, int height, int rate) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string r = std::to_string(rate);
  std::string graph;
  const char* names[] = {"red", "lime", "blue", "yellow"};
  for (int i = 0; i < 4; ++i)
    graph += std::string("color=c=") + names[i] + ":s=" + size + ":r=" + r + ":d=1[c" +
             std::to_string(i) + "];";
  graph += "[c0][c1][c2][c3]concat=n=4:v=1:a=0[out0]";
  return MakeMedia("colours_" + size + "_" + r + ".mkv",
                   "-f lavfi -i '" + graph +
                       "' -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 "
                       "-c:v libx264 -preset ultrafast -g " + r +
                       " -pix_fmt yuv420p -c:a pcm_s16le");
}

// 4 s of a 1 kHz mono tone.
inline std::string Tone4s() {
  return MakeMedia("tone_1k_4s.wav",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 -c:a pcm_s16le");
}

// 6 s, two mono audio tracks: 1 kHz (stream 0) and 2 kHz (stream 1).
inline std::string TwoTones6s() {
  return MakeMedia("two_tones_6s.mkv",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=6 "
                   "-f lavfi -i sine=frequency=2000:sample_rate=44100:duration=6 "
                   "-map 0 -map 1 -c:a pcm_s16le");
}

// The index of the nearest of the four second colours, -1 for the
// background, -2 for anything else.
inline int ColourIndex(const TRGB& c) {
  if (Near(c, kBlack, 40)) return -1;
  for (int i = 0; i < 4; ++i)
    if (Near(c, kSecondColours[i], 80)) return i;
  return -2;
}

