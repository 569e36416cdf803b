// Plays the generated 30 s 1920x1080 30 fps H.264 + AAC clip with an ASS
// subtitle track (a line at every moment, two styles, one line moving, so
// the text is rendered anew for most pictures) through the bitmap back end
// (ConvertOnDecode, an OnDisplayVideo handler that only touches the
// bitmap), once with the subtitles switched off and once drawn, and prints
// the CPU seconds of both and their ratio (goal: at most 1.10).
//
// Usage: text_subtitle_benchmark [media folder]   (default: ./bench_media)
// Not a Google Benchmark: each playback takes the media's own duration.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchmarks/bench_media.h"
#include "binding/library_loader.h"
#include "bitmapout/custom_player_x.h"
#include "engine/read/flush_packet.h"
#include "platform/main_thread.h"

namespace {

// The ASS script: two styles, one line a second in each, the lower one
// moving across the picture.
std::string Script() {
  std::string text =
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
      "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
      "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
      "Style: Top,DejaVu Sans,64,&H0000FFFF,&H0000FFFF,&H00000000,&H80000000,-1,0,0,0,100,100,"
      "0,0,1,3,2,8,20,20,40,1\n"
      "Style: Bottom,DejaVu Sans,72,&H00FFFFFF,&H00FFFFFF,&H00000000,&H80000000,0,0,0,0,100,"
      "100,0,0,1,3,2,2,20,20,60,1\n\n[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  for (int s = 0; s < 30; ++s) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "Dialogue: 0,0:00:%02d.00,0:00:%02d.00,Top,,0,0,0,,Line %d of the upper style\n"
                  "Dialogue: 0,0:00:%02d.00,0:00:%02d.00,Bottom,,0,0,0,,{\\move(400,1000,1500,"
                  "1000)}The lower line number %d moves along the picture\n",
                  s, s + 1, s, s, s + 1, s);
    text += line;
  }
  return text;
}

std::string SubtitledClip(const std::string& folder, const std::string& clip) {
  const std::string ass = folder + "/text_subtitle_benchmark.ass";
  if (!std::ifstream(ass)) std::ofstream(ass) << Script();
  return MakeMediaIn(folder, "playback_1080p30_30s_ass.mkv",
                     "-i '" + clip + "' -i '" + ass + "' -map 0 -map 1 -c copy -c:s ass");
}

double PlayToEnd(const std::string& file, bool subtitles, int64_t& delivered) {
  DIRUzurad player;
  player.SetAudioDriver(std::getenv("SDL_AUDIODRIVER"));
  player.SetTriggerEventInMainThread(false);
  player.SetConvertOnDecode(true);
  player.SetDisableSubtitle(!subtitles);
  std::atomic<bool> ended{false};
  player.OnState = [&ended](TFFBasePlayer*, TPlayState state) {
    if (state == psEnd) ended.store(true);
  };
  volatile uint32_t sink = 0;
  delivered = 0;
  player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* picture, float, int64_t) {
    uint32_t sum = 0;
    for (int y = 0; y < picture->Height(); ++y) sum += picture->ScanLine(y)[0];
    sink = sink + sum;
    ++delivered;
  };
  const double cpuStart = CpuSeconds(RUSAGE_SELF);
  if (!player.OpenMedia(file, 0, false, true)) {
    std::fprintf(stderr, "open failed: %s\n", player.LastErrorMessage().c_str());
    return -1;
  }
  if (subtitles && player.SubtitleStreamIndex() < 0)
    std::fprintf(stderr, "warning: no subtitle stream is playing\n");
  WaitWhileServing([&] { return ended.load(); },
                   static_cast<uint32_t>(3 * kBenchMediaSeconds * 1000), 10, false);
  player.Stop(true);
  player.OnDisplayVideo = nullptr;
  player.OnState = nullptr;
  return CpuSeconds(RUSAGE_SELF) - cpuStart;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string clip = PrepareBenchClip(argc, argv);
  if (clip.empty()) return 1;
  const std::string file = SubtitledClip(argc > 1 ? argv[1] : "bench_media", clip);
  if (file.empty()) return 1;
  if (!FFLoader().LoadLibs(PlayerLibraries) || !FFLoader().LoadLib(libASS)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  InitMainThread();
  InitFlushPacket();

  int64_t plainPictures = 0, subtitledPictures = 0;
  const double plain = PlayToEnd(file, false, plainPictures);
  const double subtitled = PlayToEnd(file, true, subtitledPictures);
  if (plain <= 0 || subtitled <= 0) return 1;
  std::printf("media: %s (%.0f s, 1920x1080 30 fps H.264 + AAC + ASS)\n", file.c_str(),
              kBenchMediaSeconds);
  std::printf("subtitles off : %.2f CPU s, %lld pictures delivered\n", plain,
              static_cast<long long>(plainPictures));
  std::printf("subtitles drawn: %.2f CPU s, %lld pictures delivered\n", subtitled,
              static_cast<long long>(subtitledPictures));
  std::printf("CPU drawn / off: %.3f (goal: at most 1.10)\n", subtitled / plain);
  return 0;
}
