// quickplay: plays one file with the SDL output player and exits at the end
// of the media.
//
//   quickplay [--popup | --wid ID] [--audio-driver NAME] [--render-driver NAME]
//             [--size WxH] [--libs FOLDER] [--stats] [file]
//
// Without a file it plays the sample beside the program. The picture goes
// into the player widget (its player adopts the widget's X11 window) or, with
// --popup (no Qt widgets at all then) or when Qt does not run on X11, into a
// pop-up SDL window; with --wid, into the X11 window ID of another program
// (adopted as an application's window is; no Qt widgets then either). With
// --stats it prints the playback's statistics record at the end:
//   shown=<n> early_drops=<n> late_drops=<n> max_av_diff_ms=<x> mean_av_diff_ms=<x>
//   first_picture_ms=<x> settled_max_av_diff_ms=<x> settled_mean_av_diff_ms=<x>
//   audio_starved=<n> quality_lowered=<n> quality_restored=<n>
// (first_picture_ms: from the start of the process to the first picture
// on screen, -1 when none was; settled_*: |A-V| of the pictures
// shown from one second after the first picture on; audio_starved: audio
// callbacks that found no sound in time; quality_*: times the video decoder
// left full quality to catch up and came back to it), and a second line with
// the start in steps:
//   open_ms=<x> input=<x> probe=<x> decoders=<x> decoded=<x> renderer=<x> upload=<x> present=<x>
// (open_ms from the start of the process to the Open call, the others from
// the Open call; nan for a step not taken).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <mediasuite/qt_player_widget.h>

#include "apps/quickplay/process_age.h"

namespace {

struct TOptions {
  bool popup = false;
  unsigned long wid = 0;  // an X11 window to draw into; 0: none
  bool stats = false;
  std::string audioDriver;
  std::string renderDriver;
  std::string libs;
  std::string file;
  int width = 640;
  int height = 360;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--popup") {
      options.popup = true;
    } else if (arg == "--wid") {
      options.wid = std::strtoul(value().c_str(), nullptr, 0);
      if (!options.wid) return false;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--audio-driver") {
      options.audioDriver = value();
    } else if (arg == "--render-driver") {
      options.renderDriver = value();
    } else if (arg == "--libs") {
      options.libs = value();
    } else if (arg == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else {
      options.file = arg;
    }
  }
  return true;
}

// |A-V| of the pictures shown from one second after the first one on, from
// the statistics record read before each picture (play thread only; read
// once the playback has stopped).
class TSettledSync {
 public:
  void Note(const TPlaybackStatsSnapshot& stats, double msSinceFirstPicture) {
    if (stats.PicturesShown == last_shown_) return;
    last_shown_ = stats.PicturesShown;
    if (msSinceFirstPicture < 1000 || std::isnan(stats.LastAVDiff)) return;
    const double magnitude = std::fabs(stats.LastAVDiff) * 1000.0;
    max_ms_ = std::max(max_ms_, magnitude);
    sum_ms_ += magnitude;
    ++samples_;
  }
  double MaxMs() const { return max_ms_; }
  double MeanMs() const { return samples_ ? sum_ms_ / samples_ : 0; }

 private:
  int64_t last_shown_ = 0;
  double max_ms_ = 0;
  double sum_ms_ = 0;
  int64_t samples_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: quickplay [--popup | --wid ID] [--audio-driver NAME] [--render-driver NAME] "
                 "[--size WxH] [--libs FOLDER] [--stats] [file]\n");
    return 2;
  }
  TFFBaseComponent::MaskFPUExceptions();
  // A pop-up or another program's window needs no widgets: Qt's core event
  // loop serves the player's main-thread calls without loading the window
  // system's plug-in.
  std::unique_ptr<QCoreApplication> app;
  if (options.popup || options.wid)
    app = std::make_unique<QCoreApplication>(argc, argv);
  else
    app = std::make_unique<QApplication>(argc, argv);
  InstallQtMainThreadHooks();
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  if (options.file.empty()) options.file = programDir + "/sample.mkv";
  if (options.libs.empty()) options.libs = programDir + "/LibAV";
  if (!options.renderDriver.empty()) setenv("SDL_RENDER_DRIVER", options.renderDriver.c_str(), 1);

  int exitCode = 0;
  {
    // The picture goes into the player widget, which owns its player; a
    // pop-up playback, or one in another program's window, has a player of
    // its own and no widgets.
    const bool popup =
        options.popup || options.wid || !TPlayerWidget::NativeWindowsAvailable();
    std::unique_ptr<QWidget> window;
    TPlayerWidget* video = nullptr;
    std::unique_ptr<TRIZovedi> popupPlayer;
    if (popup) {
      popupPlayer = std::make_unique<TRIZovedi>();
    } else {
      window = std::make_unique<QWidget>();
      window->setWindowTitle(QString::fromStdString("quickplay - " + options.file));
      auto* layout = new QVBoxLayout(window.get());
      layout->setContentsMargins(0, 0, 0, 0);
      video = new TPlayerWidget(window.get());
      layout->addWidget(video);
    }
    TRIZovedi& player = popup ? *popupPlayer : video->Player();
    player.SetName("RIZovedi");
    if (!options.audioDriver.empty()) player.SetAudioDriver(options.audioDriver);
    player.SetEndAction(1);  // stop at the end
    if (!player.LoadAVLib(options.libs)) {
      std::fprintf(stderr, "quickplay: %s\n", player.LastErrorMessage().c_str());
      return 1;
    }

    if (!popup) {
      window->resize(options.width, options.height);
      window->show();
    } else if (!options.wid) {
      player.SetScreenWidth(options.width);
      player.SetScreenHeight(options.height);
    }

    bool opened = false;
    // When the first picture went to the renderer, where the settled A-V
    // figures start: written by the play thread, read after the playback
    // stopped.
    std::atomic<double> firstPictureMs{-1};
    TSettledSync settled;
    if (options.stats) {
      // Play thread, just before each picture goes to the renderer: the
      // record then holds the previous picture's A-V distance.
      player.OnVideoRender = [&](TFFBasePlayer*) {
        const double age = ProcessAgeMs();
        if (firstPictureMs.load(std::memory_order_relaxed) < 0)
          firstPictureMs.store(age, std::memory_order_relaxed);
        settled.Note(player.PlaybackStats(), age - firstPictureMs.load(std::memory_order_relaxed));
      };
    }
    player.OnState = [&](TFFBasePlayer*, TPlayState state) {
      if (state == psStop && opened) QTimer::singleShot(0, app.get(), [&] { app->quit(); });
    };
    player.OnOpenFailed = [&](TFFBasePlayer*) {
      exitCode = 1;
      QTimer::singleShot(0, app.get(), [&] { app->quit(); });
    };
    double openCalledMs = 0;
    QTimer::singleShot(0, app.get(), [&] {
      openCalledMs = ProcessAgeMs();
      opened = popup ? player.Open(options.file, options.wid, false) : video->Open(options.file);
      if (!opened) {
        exitCode = 1;
        app->quit();
      }
    });
    app->exec();
    if (exitCode != 0) std::fprintf(stderr, "quickplay: %s\n", player.LastErrorMessage().c_str());
    player.Stop(true);
    if (options.stats) {
      const TPlaybackStatsSnapshot s = player.PlaybackStats();
      std::printf("shown=%lld early_drops=%lld late_drops=%lld max_av_diff_ms=%.1f "
                  "mean_av_diff_ms=%.1f first_picture_ms=%.0f settled_max_av_diff_ms=%.1f "
                  "settled_mean_av_diff_ms=%.1f audio_starved=%lld quality_lowered=%lld "
                  "quality_restored=%lld\n",
                  static_cast<long long>(s.PicturesShown), static_cast<long long>(s.EarlyDrops),
                  static_cast<long long>(s.LateDrops), s.MaxAbsAVDiff * 1000.0,
                  s.MeanAbsAVDiff * 1000.0,
                  std::isnan(s.StartupMs[ssFirstPresent]) ? -1.0
                                                          : openCalledMs + s.StartupMs[ssFirstPresent],
                  settled.MaxMs(), settled.MeanMs(), static_cast<long long>(s.AudioStarved),
                  static_cast<long long>(s.DecodeQualityLowered),
                  static_cast<long long>(s.DecodeQualityRestored));
      // The start in steps: process start to Open, then ms from Open.
      static const char* const kStepNames[ssStepCount] = {
          "input", "probe", "decoders", "decoded", "renderer", "upload", "present"};
      std::printf("open_ms=%.0f", openCalledMs);
      for (int step = 0; step < ssStepCount; ++step)
        std::printf(" %s=%.0f", kStepNames[step], s.StartupMs[step]);
      std::printf("\n");
    }
    player.OnState = nullptr;
    player.OnVideoRender = nullptr;
    player.OnOpenFailed = nullptr;
  }
  RemoveQtMainThreadHooks();
  return exitCode;
}
