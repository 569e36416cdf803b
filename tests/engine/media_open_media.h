#pragma once
// Media of the media-open tests (made once per build folder).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/make_media.h"

// 2 s: stream 0 160x120 25 fps H.264, stream 1 a 1 kHz tone, stream 2 a
// 2 kHz tone, stream 3 SubRip subtitles.
inline std::string AVTwoTonesSubtitles2s() {
  const std::string dir = std::string(TEST_BINARY_DIR) + "/util_media";
  std::filesystem::create_directories(dir);
  const std::string srt = dir + "/open_subs_" + std::to_string(::getpid()) + ".srt";
  std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:01,000\nfirst\n\n"
                        "2\n00:00:01,000 --> 00:00:02,000\nsecond\n\n";
  const std::string path =
      MakeMedia("open_av_2a_sub_2s.mkv",
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
                "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 "
                "-f lavfi -i sine=frequency=2000:sample_rate=44100:duration=2 -i '" + srt +
                    "' -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast -g 25 "
                    "-pix_fmt yuv420p -c:a pcm_s16le -c:s srt");
  std::filesystem::remove(srt);
  return path;
}

// 1 s of 1 kHz MP3 (stream 0) with a red 64x48 PNG cover picture (stream 1,
// an attached picture).
inline std::string ToneWithCover1s() {
  return MakeMedia("open_tone_cover_1s.mp3",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 "
                   "-f lavfi -i color=red:size=64x48:duration=0.04 -map 0 -map 1 "
                   "-c:a libmp3lame -c:v png -disposition:v:0 attached_pic -id3v2_version 3");
}

// Three 64x48 PNG pictures named img001.png .. img003.png; returns the
// image-sequence pattern ".../img%03d.png", "" when ffmpeg failed.
inline std::string PictureSequence() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TEST_BINARY_DIR) / "util_media" / "open_sequence";
  if (!fs::exists(dir)) {
    // Made in a folder of this process, then renamed: other test processes
    // see all pictures or none.
    const fs::path part = dir.string() + ".part" + std::to_string(::getpid());
    fs::create_directories(part);
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi "
        "-i testsrc=size=64x48:rate=25:duration=0.12 '" + (part / "img%03d.png").string() + "'";
    std::error_code error;
    if (std::system(command.c_str()) != 0) {
      fs::remove_all(part, error);
      return "";
    }
    fs::rename(part, dir, error);
    if (error) fs::remove_all(part, error);  // another process was first
  }
  return (dir / "img%03d.png").string();
}
