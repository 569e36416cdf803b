#pragma once
// What the SDL player's window tests share besides tests/support's window
// helpers: native video widgets and the SDL player under test.
//
// Threads: everything here runs on the test's main thread. The player's
// events that come back to the main thread are served by WaitUntil, which
// also processes Qt's events.

#include <gtest/gtest.h>


#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "qtwidget/qt_main_thread.h"
#include "qtwidget/video_widget.h"
#include "binding/library_loader.h"
#include "engine/read/flush_packet.h"
#include "engine/open/video_state.h"
#include "sdlout/sdl_output.h"
#include "tests/support/make_media.h"
#include "tests/support/window_support.h"
#include "platform/main_thread.h"

// ---- Widgets ----

// A top-level window holding video widgets side by side, shown.
class TVideoWindow {
 public:
  explicit TVideoWindow(int widgets = 1, int width = 400, int height = 300) {
    auto* layout = new QHBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < widgets; ++i) {
      auto* widget = new TVideoWidget(&window_);
      layout->addWidget(widget);
      widgets_.push_back(widget);
    }
    window_.resize(width * widgets, height);
    window_.show();
    WaitUntil([&] {
      for (TVideoWidget* w : widgets_) {
        const TWindowInfo info = WindowInfo(w->Handle());
        if (!info.Viewable || info.Width != w->DeviceWidth()) return false;
      }
      return true;
    });
  }
  // The widgets tell their player before their X11 windows go.
  ~TVideoWindow() = default;

  TVideoWidget& Widget(int i = 0) { return *widgets_.at(i); }
  QWidget& Window() { return window_; }
  // Resizes the window so that each widget gets width x height, and waits
  // until the X server has the new size.
  bool ResizeWidgets(int width, int height) {
    window_.resize(width * static_cast<int>(widgets_.size()), height);
    return WaitUntil([&] {
      const TWindowInfo info = WindowInfo(widgets_[0]->Handle());
      return info.Width == width && info.Height == height;
    });
  }

 private:
  QWidget window_;
  std::vector<TVideoWidget*> widgets_;
};

// ---- Environment ----

// Sets an environment variable for the life of the object.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  ~TScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// ---- Fixture ----

class SDLWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = EnsureXServer();
    ASSERT_EQ(error, "");
    QtApp();
    ASSERT_TRUE(TVideoWidget::NativeWindowsAvailable()) << "Qt does not run on X11";
    ASSERT_TRUE(TestDisplayOpen());
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    InitFlushPacket();
    player_ = std::make_unique<TRIZovedi>();
    player_->SetAudioDriver("dummy");
  }

  void TearDown() override {
    if (player_) player_->Stop(true);
    player_.reset();
  }

  TRIZovedi& Player() { return *player_; }

  // Opens `file` for widget `widget` of `window` and waits until the first
  // picture is on screen (the displayed picture has a pts).
  void PlayIn(TVideoWindow& window, const std::string& file, int widget = 0,
              bool openPaused = false) {
    ASSERT_FALSE(file.empty());
    window.Widget(widget).SetPlayer(player_.get());
    ASSERT_TRUE(Player().Open(file, window.Widget(widget).Handle(), openPaused))
        << Player().LastErrorMessage();
    ASSERT_TRUE(WaitUntil([&] { return DisplayedPts() >= 0; })) << Player().LastErrorMessage();
  }

  // The pts (µs) of the picture on screen, -1 when none.
  int64_t DisplayedPts() {
    int64_t pts = -1;
    Player().GetCurrentFrame(pts);
    return pts;
  }

  // The video state's show mode, 0 without playback.
  int VideoStateShowMode() {
    TVideoState* is = EngineOf(Player()).CurrentVideoState();
    return is ? is->Display.ShowMode.load() : 0;
  }

  std::unique_ptr<TRIZovedi> player_;
};
