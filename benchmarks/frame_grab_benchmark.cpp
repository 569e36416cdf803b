// Time per exact frame grab of the suite's TFrameGrabber: one clip, the
// times given, each grab written as a JPEG (as mpv's --vo=image does).
// Run by benchmarks/frame_grab_benchmark.sh, which compares it with mpv.
//
//   frame_grab_benchmark CLIP OUTDIR T1 [T2 ...]     (times in seconds)
//
// Prints one line per grab for each way of grabbing:
//   open-once <t> <ms> <pts>    one grabber opened once, a grab per time
//   one-call <t> <ms> <pts>     GrabFrame per time (open, grab, close)
// The times include writing the JPEG.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "binding/library_loader.h"
#include "bitmapout/frame_grabber.h"
#include "engine/read/flush_packet.h"
#include "ffhelpers/image_writer.h"
#include "platform/bitmap.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CLIP OUTDIR T1 [T2 ...]\n", argv[0]);
    return 2;
  }
  const std::string clip = argv[1];
  const std::string out = argv[2];
  std::vector<double> times;
  for (int i = 3; i < argc; ++i) times.push_back(std::atof(argv[i]));
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  InitFlushPacket();
  TBitmap bitmap;
  std::string error;

  const auto open = std::chrono::steady_clock::now();
  TFrameGrabber grabber;
  if (!grabber.Open(clip)) {
    std::fprintf(stderr, "%s\n", grabber.LastErrorMessage().c_str());
    return 1;
  }
  std::printf("open %.1f\n", MillisecondsSince(open));
  for (size_t i = 0; i < times.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    int64_t pts = -1;
    if (!grabber.Grab(std::llround(times[i] * 1e6), bitmap, &pts) ||
        !SaveBitmapImage(bitmap, out + "/open_once_" + std::to_string(i) + ".jpg",
                         TImageFileFormat::ifJPEG, 90, &error)) {
      std::fprintf(stderr, "grab at %.3f failed: %s%s\n", times[i],
                   grabber.LastErrorMessage().c_str(), error.c_str());
      return 1;
    }
    std::printf("open-once %.3f %.1f %.6f\n", times[i], MillisecondsSince(start), pts / 1e6);
  }
  grabber.Close();

  for (size_t i = 0; i < times.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!GrabFrame(clip, std::llround(times[i] * 1e6), bitmap, &error) ||
        !SaveBitmapImage(bitmap, out + "/one_call_" + std::to_string(i) + ".jpg",
                         TImageFileFormat::ifJPEG, 90, &error)) {
      std::fprintf(stderr, "grab at %.3f failed: %s\n", times[i], error.c_str());
      return 1;
    }
    std::printf("one-call %.3f %.1f\n", times[i], MillisecondsSince(start));
  }
  std::fflush(stdout);
  return 0;
}
