// bitmapplay: the bitmap player's demonstration window.
//
//   bitmapplay [--autoexit] [--audio-driver NAME] [--libs FOLDER] [--size WxH] [file]
//
// With a file it opens that file at start instead of waiting for Open; with
// --autoexit it quits at the end of the media (instead of pausing at its
// start) and reports a failed open on stderr with exit status 1 instead of
// an "Error" box. The libraries come from FOLDER, by default the "LibAV"
// folder beside the program (empty: the system's libraries). --size sets
// the window's client size (530 x 688 by default).

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTimer>

#include "apps/bitmapplay/zeriroru_form.h"
#include "mediasuite/qt_player_widget.h"
#include "mediasuite/sdl_player.h"

namespace {

struct TOptions {
  bool autoExit = false;
  std::string audioDriver;
  std::string libs;
  std::string file;
  int width = 0;
  int height = 0;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--autoexit") {
      options.autoExit = true;
    } else if (arg == "--audio-driver" || arg == "--libs") {
      if (i + 1 >= argc) return false;
      (arg == "--libs" ? options.libs : options.audioDriver) = argv[++i];
    } else if (arg == "--size") {
      if (i + 1 >= argc ||
          std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 ||
          options.width <= 0 || options.height <= 0)
        return false;
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else if (options.file.empty()) {
      options.file = arg;
    } else {
      return false;
    }
  }
  return true;
}

// Qt ends the process when it cannot reach a display; say why first.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: bitmapplay [--autoexit] [--audio-driver NAME] [--libs FOLDER] [--size WxH] "
                 "[file]\n");
    return 2;
  }
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "bitmapplay: no display to show the window on (DISPLAY is not set); run it in "
                 "an X session or under Xvfb\n");
    return 1;
  }
  QApplication app(argc, argv);
  InstallQtMainThreadHooks();
  TFFBaseComponent::MaskFPUExceptions();
  if (options.libs.empty())
    options.libs = QCoreApplication::applicationDirPath().toStdString() + "/LibAV";

  int exitCode = 0;
  {
    TfrmZERiroru form(options.libs, options.audioDriver, options.autoExit);
    QApplication::setApplicationName(QString::fromStdString("Demo of ZERiroru 7.0"));
    if (options.width > 0) form.resize(options.width, options.height);
    form.show();
    if (!options.file.empty())
      QTimer::singleShot(0, &form, [&] { form.OpenFile(options.file); });
    exitCode = app.exec();
    if (exitCode == 0) exitCode = form.ExitCode();
  }
  RemoveQtMainThreadHooks();
  return exitCode;
}
