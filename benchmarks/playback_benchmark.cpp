// Plays a generated 30 s 1920x1080 30 fps H.264 + AAC file at normal speed
// through the headless back end and prints the CPU the player used per
// second of media, the pictures shown, the drops and the largest distance
// between the video clock and the master clock at a shown picture, next to
// the CPU `ffmpeg -f null` needs to decode the same file (the floor any
// player pays).
//
// Usage: playback_benchmark [media folder]   (default: ./bench_media)
// Not a Google Benchmark: one playback takes the media's own duration.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "benchmarks/bench_media.h"
#include "binding/library_loader.h"
#include "engine/player/player_engine.h"
#include "tests/support/headless_player.h"

namespace {

constexpr double kMediaSeconds = kBenchMediaSeconds;

}  // namespace

int main(int argc, char** argv) {
  const std::string file = PrepareBenchClip(argc, argv);
  if (file.empty()) return 1;

  // The floor: the command-line tool decoding every packet and doing
  // nothing with the result.
  const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
  const double floorWallStart = WallSeconds();
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -i '" + file + "' -f null -";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg decode failed\n");
    return 1;
  }
  const double floorWall = WallSeconds() - floorWallStart;
  const double floorCpu = CpuSeconds(RUSAGE_CHILDREN) - childBefore;

  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  TPlaybackStatsSnapshot stats;
  double playerCpu = 0, playerWall = 0;
  {
    THeadlessPlayer player;
    player.SetPictureChecksums(false);
    player.SetTriggerEventInMainThread(false);
    // The end, reported on the notification thread; the benchmark's own
    // thread sleeps until then, so that its CPU is not counted as the
    // player's.
    std::mutex endLock;
    std::condition_variable endSeen;
    bool ended = false;  // guarded by endLock
    player.OnState = [&](TFFBasePlayer*, TPlayState state) {
      if (state != psEnd) return;
      std::lock_guard<std::mutex> guard(endLock);
      ended = true;
      endSeen.notify_all();
    };
    const double cpuStart = CpuSeconds(RUSAGE_SELF);
    const double wallStart = WallSeconds();
    if (!player.OpenMedia(file, 0, false, true)) {
      std::fprintf(stderr, "open failed: %s\n", player.LastErrorMessage().c_str());
      return 1;
    }
    bool endReported = false;
    {
      std::unique_lock<std::mutex> lock(endLock);
      endReported = endSeen.wait_for(lock, std::chrono::duration<double>(3 * kMediaSeconds),
                                     [&] { return ended; });
    }
    player.Stop(true);
    playerCpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
    playerWall = WallSeconds() - wallStart;
    stats = player.PlaybackStats();
    if (!endReported) std::fprintf(stderr, "warning: the end was not reported\n");
  }

  std::printf("media: %s (%.0f s, 1920x1080 30 fps H.264 + AAC)\n", file.c_str(), kMediaSeconds);
  std::printf("ffmpeg -f null decode : %.3f CPU s per media s (%.2f CPU s, %.2f s wall)\n",
              floorCpu / kMediaSeconds, floorCpu, floorWall);
  std::printf("player at 1x          : %.3f CPU s per media s (%.2f CPU s, %.2f s wall)\n",
              playerCpu / kMediaSeconds, playerCpu, playerWall);
  std::printf("player / floor        : %.2f\n", floorCpu > 0 ? playerCpu / floorCpu : 0.0);
  std::printf("pictures shown        : %lld of %d\n", static_cast<long long>(stats.PicturesShown),
              static_cast<int>(kMediaSeconds * 30));
  std::printf("drops                 : %lld early, %lld late\n",
              static_cast<long long>(stats.EarlyDrops), static_cast<long long>(stats.LateDrops));
  std::printf("largest |A-V|         : %.4f s over %lld shown pictures\n", stats.MaxAbsAVDiff,
              static_cast<long long>(stats.AVSamples));
  std::printf("mean |A-V|            : %.4f s\n", stats.MeanAbsAVDiff);
  return 0;
}
