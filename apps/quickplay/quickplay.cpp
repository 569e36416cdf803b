// quickplay: plays one file with the SDL output player and exits at the end
// of the media.
//
//   quickplay [--popup] [--audio-driver NAME] [--render-driver NAME]
//             [--size WxH] [--libs FOLDER] [--stats] [file]
//
// Without a file it plays the sample beside the program. The picture goes
// into the player widget (its player adopts the widget's X11 window) or, with
// --popup or when Qt does not run on X11, into a pop-up SDL window. With
// --stats it prints the playback's statistics record at the end:
//   shown=<n> early_drops=<n> late_drops=<n> max_av_diff_ms=<x> mean_av_diff_ms=<x>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <mediasuite/qt_player_widget.h>

namespace {

struct TOptions {
  bool popup = false;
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

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: quickplay [--popup] [--audio-driver NAME] [--render-driver NAME] "
                 "[--size WxH] [--libs FOLDER] [--stats] [file]\n");
    return 2;
  }
  TFFBaseComponent::MaskFPUExceptions();
  QApplication app(argc, argv);
  const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
  if (options.file.empty()) options.file = programDir + "/sample.mkv";
  if (options.libs.empty()) options.libs = programDir + "/LibAV";
  if (!options.renderDriver.empty()) setenv("SDL_RENDER_DRIVER", options.renderDriver.c_str(), 1);

  int exitCode = 0;
  {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* video = new TPlayerWidget(&window);
    layout->addWidget(video);
    TRIZovedi& player = video->Player();
    player.SetName("RIZovedi");
    if (!options.audioDriver.empty()) player.SetAudioDriver(options.audioDriver);
    player.SetEndAction(1);  // stop at the end
    if (!player.LoadAVLib(options.libs)) {
      std::fprintf(stderr, "quickplay: %s\n", player.LastErrorMessage().c_str());
      return 1;
    }

    window.setWindowTitle(QString::fromStdString("quickplay - " + options.file));
    const bool popup = options.popup || !TPlayerWidget::NativeWindowsAvailable();
    if (!popup) {
      window.resize(options.width, options.height);
      window.show();
    } else {
      player.SetScreenWidth(options.width);
      player.SetScreenHeight(options.height);
    }

    bool opened = false;
    player.OnState = [&](TFFBasePlayer*, TPlayState state) {
      if (state == psStop && opened) QTimer::singleShot(0, &app, [&] { app.quit(); });
    };
    player.OnOpenFailed = [&](TFFBasePlayer*) {
      exitCode = 1;
      QTimer::singleShot(0, &app, [&] { app.quit(); });
    };
    QTimer::singleShot(0, &app, [&] {
      opened = popup ? player.Open(options.file, 0, false) : video->Open(options.file);
      if (!opened) {
        exitCode = 1;
        app.quit();
      }
    });
    app.exec();
    if (exitCode != 0) std::fprintf(stderr, "quickplay: %s\n", player.LastErrorMessage().c_str());
    player.Stop(true);
    if (options.stats) {
      const TPlaybackStatsSnapshot s = player.PlaybackStats();
      std::printf("shown=%lld early_drops=%lld late_drops=%lld max_av_diff_ms=%.1f "
                  "mean_av_diff_ms=%.1f\n",
                  static_cast<long long>(s.PicturesShown), static_cast<long long>(s.EarlyDrops),
                  static_cast<long long>(s.LateDrops), s.MaxAbsAVDiff * 1000.0,
                  s.MeanAbsAVDiff * 1000.0);
    }
    player.OnState = nullptr;
    player.OnOpenFailed = nullptr;
  }
  return exitCode;
}
