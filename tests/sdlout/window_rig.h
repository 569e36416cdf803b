#pragma once
// What the window tests share: an X server (an Xvfb of the test's own when
// DISPLAY is unset), Qt on it with the suite's main-thread hooks, native
// video widgets, screenshots of X11 windows, and the SDL player under test.
//
// Threads: everything here runs on the test's main thread. The player's
// events that come back to the main thread are served by WaitUntil, which
// also processes Qt's events.

#include <gtest/gtest.h>

#include <dlfcn.h>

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

#include "apps/common/qt_main_thread.h"
#include "apps/common/video_widget.h"
#include "binding/library_loader.h"
#include "engine/flush_packet.h"
#include "engine/video_state.h"
#include "sdlout/custom_player.h"
#include "tests/sdlout/x_screen.h"
#include "tests/support/make_media.h"
#include "util/main_thread.h"

// The process's QApplication on the xcb platform, with the main-thread
// hooks installed. Never destroyed: Qt keeps its X connection until exit.
inline QApplication& QtApp() {
  static QApplication* app = [] {
    static int argc = 1;
    static char name[] = "sdlout_tests";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    auto* created = new QApplication(argc, argv);
    InstallQtMainThreadHooks();
    return created;
  }();
  return *app;
}

// Waits (serving main-thread calls and Qt events) until done() holds;
// false after timeoutMs. A guard against hanging, not a measurement.
inline bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs = 30000) {
  return WaitWhileServing(done, timeoutMs, 10, true);
}

// Lets Qt and the player work for about ms milliseconds.
inline void Settle(uint32_t ms) {
  WaitWhileServing([] { return false; }, ms, 10, true);
}

// Waits until a screenshot of `window` satisfies check; returns the last
// screenshot taken.
inline TShot WaitForShot(uintptr_t window, const std::function<bool(const TShot&)>& check,
                         uint32_t timeoutMs = 30000) {
  TShot shot;
  WaitUntil(
      [&] {
        shot = Grab(window);
        return !shot.Empty() && check(shot);
      },
      timeoutMs);
  return shot;
}

// ---- Media ----

// Saturated colours of the generated clips and the background.
inline const TRGB kBlack{0, 0, 0};
inline const TRGB kRed{255, 0, 0};
inline const TRGB kGreen{0, 255, 0};
inline const TRGB kBlue{0, 0, 255};
inline const TRGB kYellow{255, 255, 0};
inline const TRGB kSecondColours[] = {kRed, kGreen, kBlue, kYellow};

// 4 s whose picture is one colour per second (red, green, blue, yellow),
// with a 1 kHz tone.
inline std::string ColourClip(int width, int height, int rate) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string r = std::to_string(rate);
  std::string graph;
  const char* names[] = {"red", "lime", "blue", "yellow"};
  for (int i = 0; i < 4; ++i)
    graph += std::string("color=c=") + names[i] + ":s=" + size + ":r=" + r + ":d=1[c" +
             std::to_string(i) + "];";
  graph += "[c0][c1][c2][c3]concat=n=4:v=1:a=0[out0]";
  return MakeMedia("colours_" + size + "_" + r + ".mkv",
                   "-f lavfi -i '" + graph +
                       "' -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 "
                       "-c:v libx264 -preset ultrafast -g " + r +
                       " -pix_fmt yuv420p -c:a pcm_s16le");
}

// 4 s of a 1 kHz mono tone.
inline std::string Tone4s() {
  return MakeMedia("tone_1k_4s.wav",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 -c:a pcm_s16le");
}

// The index of the nearest of the four second colours, -1 for the
// background, -2 for anything else.
inline int ColourIndex(const TRGB& c) {
  if (Near(c, kBlack, 40)) return -1;
  for (int i = 0; i < 4; ++i)
    if (Near(c, kSecondColours[i], 80)) return i;
  return -2;
}

inline bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

inline std::string Describe(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

// Colour index `colour` just inside each edge of r and the background just
// outside (where the window has room).
inline bool PictureFills(const TShot& shot, const TRect& r, int colour) {
  const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  const bool inside = ColourIndex(shot.At(r.Left + 2, midY)) == colour &&
                      ColourIndex(shot.At(r.Right - 3, midY)) == colour &&
                      ColourIndex(shot.At(midX, r.Top + 2)) == colour &&
                      ColourIndex(shot.At(midX, r.Bottom - 3)) == colour;
  auto outside = [&](int x, int y) {
    return x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height() ||
           ColourIndex(shot.At(x, y)) == -1;
  };
  return inside && outside(r.Left - 2, midY) && outside(r.Right + 1, midY) &&
         outside(midX, r.Top - 2) && outside(midX, r.Bottom + 1);
}


// The colour index shown inside r when the picture fills r (as
// PictureFills), else -3.
inline int PictureColourIn(const TShot& shot, const TRect& r) {
  const int colour = ColourIndex(shot.At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  return colour >= 0 && PictureFills(shot, r, colour) ? colour : -3;
}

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

// ---- Fixture ----

// The software OpenGL driver (Mesa's swrast) stays mapped until the process
// ends, so that LeakSanitizer can name the allocations it never frees
// (tests/support/lsan.supp) instead of reporting an unknown module. Only in
// the AddressSanitizer build.
inline void KeepSoftwareGLDriverMapped() {
#ifdef __SANITIZE_ADDRESS__
  static const bool kept = [] {
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                  RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
  }();
  (void)kept;
#endif
}

class SDLWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = EnsureXServer();
    ASSERT_EQ(error, "");
    KeepSoftwareGLDriverMapped();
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
    TVideoState* is = Player().CurrentVideoState();
    return is ? is->ShowMode.load() : 0;
  }

  std::unique_ptr<TRIZovedi> player_;
};
