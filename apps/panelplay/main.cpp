// panelplay: the suite's panel player (see player_frm.h and
// panelplay_options.h). Needs an X11 display: the video panel is a native
// window that the SDL output player adopts.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QTimer>

#include "apps/panelplay/desktop_window.h"
#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/panelplay_options.h"
#include "apps/panelplay/player_frm.h"
#include "mediasuite/logger.h"
#include "mediasuite/base.h"
#include "mediasuite/qt_player_widget.h"
#include "mediasuite/sdl_player.h"

int main(int argc, char** argv) {
  TPanelPlayOptions options;
  std::string error;
  if (!ParsePanelPlayOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "panelplay: %s\n%s\n", error.c_str(), kPanelPlayUsage);
    return 2;
  }
  // The window would ask for another file with a dialog.
  if (!options.File.empty() && FileSizeOf(options.File) < 0) {
    std::fprintf(stderr, "panelplay: no such file: %s\n", options.File.c_str());
    return 1;
  }
  // Tested before QApplication is built, because Qt aborts the process when its xcb plugin cannot
  // connect.
  if (!XDisplayAvailable(error)) {
    std::fprintf(stderr, "panelplay: %s\n", error.c_str());
    return 1;
  }
  TFFBaseComponent::MaskFPUExceptions();
  // QApplication reads the variable in its constructor, so it must be set first; the 1 replaces a
  // value from the environment.
  setenv("QT_QPA_PLATFORM", "xcb", 1);  // the video panel needs X11 windows
  QApplication app(argc, argv);
  InstallQtMainThreadHooks();
  InitLogging();

  int exitCode = 0;
  {
    // The form lives in an inner scope and is destroyed while the application object and the hooks
    // still exist, as widgets need a QApplication.
    auto form = std::make_unique<TfrmPlayer>();
    form->AutoExit = options.AutoExit;
    if (!options.Libs.empty()) form->LibsFolder = options.Libs;
    if (!options.File.empty()) form->SampleFile = options.File;
    if (!options.AudioDriver.empty()) form->RIZovedi->SetAudioDriver(options.AudioDriver);
    // The window changes by the difference between the wanted and the current panel size. An
    // 800x600 window with a 640x400 panel, asked for 320x240, becomes 480x440. Testing the width
    // is enough, since the parser accepts only sizes with both sides at least 16.
    if (options.PanelWidth > 0)
      form->resize(form->width() + options.PanelWidth - form->Panel1->width(),
                   form->height() + options.PanelHeight - form->Panel1->height());
    form->show();
    // The zero timer fires once app.exec() runs, so the file is opened from the event loop after
    // show().
    if (!options.File.empty()) QTimer::singleShot(0, form.get(), [&] { form->btnOpenClick(); });
    exitCode = app.exec();
    form->RIZovedi->Stop(true);
    if (options.Stats) {
      const TPlaybackStatsSnapshot s = form->RIZovedi->PlaybackStats();
      // Duration is in microseconds here. The meter rate is thus an average over the media's
      // length, not over the time spent playing, and a zero length prints 0.0.
      const double seconds = form->Duration / 1000000.0;
      std::printf("shown=%lld early_drops=%lld late_drops=%lld max_av_diff_ms=%.1f "
                  "mean_av_diff_ms=%.1f meter_updates=%lld meter_rate_per_s=%.1f\n",
                  static_cast<long long>(s.PicturesShown), static_cast<long long>(s.EarlyDrops),
                  static_cast<long long>(s.LateDrops), s.MaxAbsAVDiff * 1000.0,
                  s.MeanAbsAVDiff * 1000.0, static_cast<long long>(form->MeterUpdates()),
                  seconds > 0 ? form->MeterUpdates() / seconds : 0.0);
    }
    form.reset();
  }
  // The log window is held by a function static and would otherwise outlive `app`.
  ReleaseMessageLog();
  RemoveQtMainThreadHooks();
  return exitCode;
}
