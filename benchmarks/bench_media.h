#pragma once
// What the whole-playback benchmarks share: the generated 30 s 1920x1080
// 30 fps H.264 + AAC clip and the process's CPU and wall clocks.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/make_media.h"

inline constexpr double kBenchMediaSeconds = 30.0;
inline constexpr int kBenchMediaPictures = 900;

// <folder>/playback_1080p30_30s.mp4, made once; "" when ffmpeg failed.
inline std::string Bench1080pClip(const std::string& folder) {
  return MakeMediaIn(folder, "playback_1080p30_30s.mp4",
                     "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 "
                     "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=30 "
                     "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k");
}

// User + system CPU seconds of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

inline double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A benchmark's first steps: SDL's dummy drivers unless the environment
// names others, and the clip in the folder given as the first argument
// (default: ./bench_media). "" after a message when it cannot be made.
inline std::string PrepareBenchClip(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "bench_media";
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::printf("Generating the media (once)...\n");
  std::fflush(stdout);
  const std::string file = Bench1080pClip(folder);
  if (file.empty()) std::fprintf(stderr, "could not generate the media with ffmpeg\n");
  return file;
}
