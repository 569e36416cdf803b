// One playback of the generated 30 s 1920x1080 30 fps H.264 + AAC clip with
// a text subtitle track, and the CPU it cost. benchmarks/text_subtitle_
// benchmark.sh runs it again and again, with and without the subtitles, and
// prints the medians and their ratio (goal: at most 1.10).
//
//   text_subtitle_benchmark [--player bitmap|ondecode|sdl]
//                           [--subtitles off|moving|static] [--pictures N]
//                           [media folder]
//
// Players: the bitmap back end converting at display (bitmap) or on decode
// (ondecode), with an OnDisplayVideo handler that only touches the bitmap;
// the SDL back end in a 1920x1080 pop-up window (sdl; needs an X display,
// SDL_VIDEODRIVER=x11). Subtitles: "moving" is an ASS track with two styles,
// a line at every moment and the lower one moving (so the text is rendered
// anew for every picture, the worst case); "static" is a SubRip track, a
// line of two rows for 2.5 s every 3 s (the usual case); "off" plays the
// moving clip with the subtitles switched off. Pictures are never dropped;
// --pictures ends the playback after that many pictures (for runs under
// valgrind), else it plays to the end. Prints one line:
//   cpu_s=<user+system s> pictures=<n> wall_s=<s>
// Not a Google Benchmark: each playback takes the media's own duration.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchmarks/bench_media.h"
#include "binding/library_loader.h"
#include "bitmapout/bitmap_output.h"
#include "engine/read/flush_packet.h"
#include "platform/main_thread.h"
#include "sdlout/sdl_output.h"

namespace {

// The ASS script: two styles, one line a second in each, the lower one
// moving across the picture.
std::string MovingScript() {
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

// The SubRip file: a line of two rows for 2.5 s every 3 s.
std::string StaticScript() {
  std::string text;
  for (int n = 0; n < 10; ++n) {
    char entry[256];
    std::snprintf(entry, sizeof entry,
                  "%d\n00:00:%02d,000 --> 00:00:%02d,500\nSubtitle number %d of the clip,\n"
                  "two rows of plain text as most films have\n\n",
                  n + 1, 3 * n, 3 * n + 2, n + 1);
    text += entry;
  }
  return text;
}

std::string SubtitledClip(const std::string& folder, const std::string& clip, bool moving) {
  const std::string script =
      folder + (moving ? "/text_subtitle_benchmark.ass" : "/text_subtitle_benchmark.srt");
  if (!std::ifstream(script)) std::ofstream(script) << (moving ? MovingScript() : StaticScript());
  return MakeMediaIn(folder, moving ? "playback_1080p30_30s_ass.mkv" : "playback_1080p30_30s_srt.mkv",
                     "-i '" + clip + "' -i '" + script + "' -map 0 -map 1 -c copy -c:s " +
                         (moving ? "ass" : "subrip"));
}

struct TRun {
  std::string Player = "ondecode";
  std::string Subtitles = "moving";
  int64_t Pictures = 0;  // 0: to the end
  std::string Folder = "bench_media";
};

bool ParseRun(int argc, char** argv, TRun& run) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--player") {
      run.Player = value();
    } else if (arg == "--subtitles") {
      run.Subtitles = value();
    } else if (arg == "--pictures") {
      run.Pictures = std::atoll(value().c_str());
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else {
      run.Folder = arg;
    }
  }
  return (run.Player == "bitmap" || run.Player == "ondecode" || run.Player == "sdl") &&
         (run.Subtitles == "off" || run.Subtitles == "moving" || run.Subtitles == "static");
}

// Plays `file` on `player` until it ends or `limit` pictures were counted
// by `counted`; false when it did not open.
template <typename Player>
bool PlayUntil(Player& player, const std::string& file, bool subtitles, int64_t limit,
               const std::atomic<int64_t>& counted) {
  std::atomic<bool> ended{false};
  player.SetAudioDriver(std::getenv("SDL_AUDIODRIVER"));
  player.SetFrameDrop(0);
  player.SetDisableSubtitle(!subtitles);
  player.OnState = [&ended](TFFBasePlayer*, TPlayState state) {
    if (state == psEnd || state == psStop) ended.store(true);
  };
  if (!player.OpenMedia(file, 0, false, true)) {
    std::fprintf(stderr, "open failed: %s\n", player.LastErrorMessage().c_str());
    return false;
  }
  WaitWhileServing(
      [&] { return ended.load() || (limit > 0 && counted.load() >= limit); },
      static_cast<uint32_t>(20 * kBenchMediaSeconds * 1000), 10, false);
  if (subtitles && player.SubtitleStreamIndex() < 0)
    std::fprintf(stderr, "warning: no subtitle stream played\n");
  player.Stop(true);
  player.OnState = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TRun run;
  if (!ParseRun(argc, argv, run)) {
    std::fprintf(stderr,
                 "usage: text_subtitle_benchmark [--player bitmap|ondecode|sdl] "
                 "[--subtitles off|moving|static] [--pictures N] [media folder]\n");
    return 2;
  }
  char* folderArg[] = {argv[0], run.Folder.data()};
  const std::string clip = PrepareBenchClip(2, folderArg);
  if (clip.empty()) return 1;
  const std::string file = SubtitledClip(run.Folder, clip, run.Subtitles != "static");
  if (file.empty()) return 1;
  if (!FFLoader().LoadLibs(PlayerLibraries) || !FFLoader().LoadLib(libASS)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  InitMainThread();
  InitFlushPacket();

  const bool subtitles = run.Subtitles != "off";
  std::atomic<int64_t> pictures{0};
  const double cpuStart = CpuSeconds(RUSAGE_SELF);
  const double wallStart = WallSeconds();
  bool played = false;
  if (run.Player == "sdl") {
    TRIZovedi player;
    player.SetScreenWidth(1920);
    player.SetScreenHeight(1080);
    player.OnVideoRender = [&](TFFBasePlayer*) { pictures.fetch_add(1); };
    played = PlayUntil(player, file, subtitles, run.Pictures, pictures);
    player.OnVideoRender = nullptr;
  } else {
    DIRUzurad player;
    player.SetTriggerEventInMainThread(false);
    player.SetConvertOnDecode(run.Player == "ondecode");
    volatile uint32_t sink = 0;
    player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* picture, float, int64_t) {
      uint32_t sum = 0;
      for (int y = 0; y < picture->Height(); ++y) sum += picture->ScanLine(y)[0];
      sink = sink + sum;
      pictures.fetch_add(1);
    };
    played = PlayUntil(player, file, subtitles, run.Pictures, pictures);
    player.OnDisplayVideo = nullptr;
  }
  if (!played) return 1;
  std::printf("cpu_s=%.3f pictures=%lld wall_s=%.2f\n", CpuSeconds(RUSAGE_SELF) - cpuStart,
              static_cast<long long>(pictures.load()), WallSeconds() - wallStart);
  return 0;
}
