// Plays the generated 30 s 1920x1080 30 fps H.264 + AAC clip at normal
// speed through the bitmap back end (ConvertOnDecode, an OnDisplayVideo
// handler on the main thread that only touches the bitmap) and, in the
// same run, through the headless back end, and prints for both: CPU
// seconds, pictures delivered, drops and the largest |A-V| at a shown
// picture; for the bitmap player also the RGB conversions against the
// pictures it decoded (each should be converted once) and its CPU against
// the headless player's (goal: at most 1.3 times).
//
// Usage: bitmap_player_benchmark [media folder]   (default: ./bench_media)
// Not a Google Benchmark: each playback takes the media's own duration.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "benchmarks/bench_media.h"
#include "binding/library_loader.h"
#include "bitmapout/bitmap_output.h"
#include "engine/read/flush_packet.h"
#include "engine/open/video_state.h"
#include "tests/support/headless_player.h"
#include "platform/main_thread.h"

namespace {

struct TRun {
  double Cpu = 0;
  double Wall = 0;
  int64_t Delivered = 0;
  TPlaybackStatsSnapshot Stats;
  int64_t Conversions = 0;
  int64_t DistinctPictures = 0;
  bool Ended = false;
};

// Opens `file` on `player`, serves the main thread until the end (or three
// times the media's length), stops.
template <class Player>
bool PlayToEnd(Player& player, const std::string& file, TRun& run) {
  std::atomic<bool> ended{false};
  player.OnState = [&ended](TFFBasePlayer*, TPlayState state) {
    if (state == psEnd) ended.store(true);
  };
  const double cpuStart = CpuSeconds(RUSAGE_SELF);
  const double wallStart = WallSeconds();
  if (!player.OpenMedia(file, 0, false, true)) {
    std::fprintf(stderr, "open failed: %s\n", player.LastErrorMessage().c_str());
    return false;
  }
  WaitWhileServing([&] { return ended.load(); },
                   static_cast<uint32_t>(3 * kBenchMediaSeconds * 1000), 10, false);
  player.Stop(true);
  run.Cpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
  run.Wall = WallSeconds() - wallStart;
  run.Stats = player.PlaybackStats();
  run.Ended = ended.load();
  player.OnState = nullptr;
  return true;
}

void Print(const char* name, const TRun& run) {
  std::printf("%-15s: %.2f CPU s (%.3f per media s), %.2f s wall, %lld pictures delivered, "
              "%lld shown, drops %lld early / %lld late, largest |A-V| %.4f s%s\n",
              name, run.Cpu, run.Cpu / kBenchMediaSeconds, run.Wall,
              static_cast<long long>(run.Delivered), static_cast<long long>(run.Stats.PicturesShown),
              static_cast<long long>(run.Stats.EarlyDrops),
              static_cast<long long>(run.Stats.LateDrops), run.Stats.MaxAbsAVDiff,
              run.Ended ? "" : " (the end was not reported)");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = PrepareBenchClip(argc, argv);
  if (file.empty()) return 1;
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  InitMainThread();
  InitFlushPacket();

  TRun headless;
  {
    THeadlessPlayer player;
    player.SetPictureChecksums(false);
    player.SetTriggerEventInMainThread(false);
    if (!PlayToEnd(player, file, headless)) return 1;
    headless.Delivered = headless.Stats.PicturesShown;
  }

  TRun bitmap;
  {
    DIRUzurad player;
    player.SetAudioDriver(std::getenv("SDL_AUDIODRIVER"));
    player.SetTriggerEventInMainThread(false);
    player.SetConvertOnDecode(true);
    std::set<int64_t> pictures;
    volatile uint32_t sink = 0;
    player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* picture, float, int64_t pts) {
      // Touch the bitmap: one word of every row.
      uint32_t sum = 0;
      for (int y = 0; y < picture->Height(); ++y) sum += picture->ScanLine(y)[0];
      sink = sink + sum;
      ++bitmap.Delivered;
      pictures.insert(pts);
    };
    if (!PlayToEnd(player, file, bitmap)) return 1;
    bitmap.Conversions = player.VideoConversions();
    bitmap.DistinctPictures = static_cast<int64_t>(pictures.size());
    player.OnDisplayVideo = nullptr;
  }

  std::printf("media: %s (%.0f s, 1920x1080 30 fps H.264 + AAC, %d pictures)\n", file.c_str(),
              kBenchMediaSeconds, kBenchMediaPictures);
  Print("headless", headless);
  Print("bitmap player", bitmap);
  std::printf("bitmap player conversions: %lld for %lld distinct pictures delivered and %lld "
              "dropped late (ConvertOnDecode: one per decoded picture)\n",
              static_cast<long long>(bitmap.Conversions),
              static_cast<long long>(bitmap.DistinctPictures),
              static_cast<long long>(bitmap.Stats.LateDrops));
  std::printf("CPU bitmap / headless: %.2f (goal: at most 1.30)\n",
              headless.Cpu > 0 ? bitmap.Cpu / headless.Cpu : 0.0);
  return 0;
}
