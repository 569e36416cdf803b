// A plain Xlib window adopted by the SDL player, with no report from the
// application: the player's window watcher follows its resizes (playing and
// paused), its exposures and its destruction. With HookWindowProc False the
// player learns nothing by itself.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <mediasuite/sdl_player.h>

#include "tests/support/picture_check.h"

// After the suite's headers: Xlib defines macros named like plain words.
#include <X11/Xlib.h>

namespace {

// 4 s, 320 x 180 (16:9), 25 pictures a second, one colour a second.
std::string Clip() { return ColourClip(320, 180, 25); }

// X errors that reached the application's handler (the one installed
// before any player ran).
std::atomic<int> application_x_errors{0};
int CountXError(Display*, XErrorEvent*) {
  ++application_x_errors;
  return 0;
}

bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs = 30000) {
  return WaitWhileServing(done, timeoutMs, 10, true);
}

// A top-level window of the application's own connection, black, shown.
class TPlainWindow {
 public:
  TPlainWindow(Display* display, int width, int height) : display_(display) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0,
                                  0, BlackPixel(display_, DefaultScreen(display_)));
    XMapWindow(display_, window_);
    XSync(display_, False);
    WaitUntil([&] { return WindowInfo(window_).Viewable; });
  }
  ~TPlainWindow() { Destroy(); }
  uintptr_t Handle() const { return window_; }
  void Resize(int width, int height) {
    XResizeWindow(display_, window_, width, height);
    XSync(display_, False);
  }
  void Unmap() {
    XUnmapWindow(display_, window_);
    XSync(display_, False);
  }
  void Map() {
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void Destroy() {
    if (!window_) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    window_ = 0;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

class WatchedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    ASSERT_TRUE(TestDisplayOpen());
    static Display* display = [] {
      Display* d = XOpenDisplay(nullptr);
      XSetErrorHandler(CountXError);
      return d;
    }();
    display_ = display;
    ASSERT_NE(display_, nullptr);
    application_x_errors = 0;
    player_ = std::make_unique<TRIZovedi>();
    player_->SetAudioDriver("dummy");
    ASSERT_TRUE(player_->LoadAVLib("")) << player_->LastErrorMessage();
  }

  void TearDown() override {
    if (player_) player_->Stop(true);
    player_.reset();
    EXPECT_EQ(application_x_errors.load(), 0) << "X errors reached the application";
  }

  TRIZovedi& Player() { return *player_; }

  void PlayIn(const TPlainWindow& window, bool openPaused = false) {
    ASSERT_TRUE(Player().Open(Clip(), window.Handle(), openPaused)) << Player().LastErrorMessage();
    ASSERT_TRUE(WaitUntil([&] { return DisplayedPts() >= 0; })) << Player().LastErrorMessage();
  }

  int64_t DisplayedPts() {
    int64_t pts = -1;
    Player().GetCurrentFrame(pts);
    return pts;
  }

  // Waits until the display rectangle is r and the window shows a picture
  // filling it; the colour index shown, or -3.
  int WaitForPictureIn(uintptr_t window, const TRect& r, uint32_t timeoutMs = 30000) {
    if (!WaitUntil([&] { return SameRect(Player().DisplayRect(), r); }, timeoutMs)) {
      ADD_FAILURE() << "display rectangle " << Describe(Player().DisplayRect()) << ", expected "
                    << Describe(r);
      return -3;
    }
    int colour = -3;
    WaitUntil(
        [&] {
          const TShot shot = Grab(window);
          colour = shot.Empty() ? -3 : PictureColourIn(shot, r);
          return colour >= 0;
        },
        timeoutMs);
    return colour;
  }

  Display* display_ = nullptr;
  std::unique_ptr<TRIZovedi> player_;
};

}  // namespace

// The picture follows XResizeWindow while playing and while paused; the
// paused picture stays the same picture.
TEST_F(WatchedWindowTest, ResizeRedrawsThePictureAtTheNewSize) {
  TPlainWindow window(display_, 400, 300);
  PlayIn(window);
  EXPECT_GE(WaitForPictureIn(window.Handle(), TRect{0, 38, 400, 262}), 0);

  window.Resize(640, 360);
  EXPECT_GE(WaitForPictureIn(window.Handle(), TRect{0, 0, 640, 360}), 0) << "while playing";

  Player().Pause();
  ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
  WaitUntil([] { return false; }, 200);
  const int64_t pausedPts = DisplayedPts();
  window.Resize(480, 480);
  EXPECT_EQ(WaitForPictureIn(window.Handle(), TRect{0, 106, 480, 374}),
            static_cast<int>(pausedPts / 1000000))
      << "while paused";
  EXPECT_EQ(DisplayedPts(), pausedPts);
}

// Unmapped and mapped again, the window loses its contents (the server has
// no backing store) and shows its black background: the paused picture
// comes back only through the watcher.
TEST_F(WatchedWindowTest, ExposureRedrawsAPausedPictureOnlyWhenWatched) {
  for (const bool hook : {true, false}) {
    SCOPED_TRACE(hook ? "HookWindowProc True" : "HookWindowProc False");
    Player().SetHookWindowProc(hook);
    TPlainWindow window(display_, 400, 300);
    PlayIn(window, true);
    const TRect rect{0, 38, 400, 262};
    ASSERT_EQ(WaitForPictureIn(window.Handle(), rect), 0);

    window.Unmap();
    ASSERT_TRUE(WaitUntil([&] { return !WindowInfo(window.Handle()).Viewable; }));
    window.Map();
    ASSERT_TRUE(WaitUntil([&] { return WindowInfo(window.Handle()).Viewable; }));
    if (hook) {
      EXPECT_EQ(WaitForPictureIn(window.Handle(), rect), 0);
    } else {
      WaitUntil([] { return false; }, 1000);
      const TShot shot = Grab(window.Handle());
      ASSERT_FALSE(shot.Empty());
      EXPECT_EQ(ColourIndex(shot.At(200, 150)), -1) << "redrawn without a report";
    }
    Player().Stop(true);
  }
}

// XDestroyWindow while playing stops the playback with no X error reaching
// the application; the player then plays in another window, and a window
// destroyed while no playback runs (its SDL window kept for the next one)
// does not keep the next open from another window.
TEST_F(WatchedWindowTest, DestroyedWindowStopsThePlayback) {
  auto first = std::make_unique<TPlainWindow>(display_, 400, 300);
  PlayIn(*first);
  ASSERT_GE(WaitForPictureIn(first->Handle(), TRect{0, 38, 400, 262}), 0);
  first->Destroy();
  EXPECT_TRUE(WaitUntil([&] { return Player().PlayState() == psStop; }))
      << "still playing into a destroyed window";
  EXPECT_TRUE(WaitUntil([&] { return Player().ScreenHandle() == 0; }))
      << "the SDL window still on the destroyed window";

  TPlainWindow second(display_, 320, 180);
  PlayIn(second);
  EXPECT_GE(WaitForPictureIn(second.Handle(), TRect{0, 0, 320, 180}), 0);
  Player().Stop(true);
  second.Destroy();
  WaitUntil([] { return false; }, 300);

  TPlainWindow third(display_, 400, 300);
  PlayIn(third);
  EXPECT_GE(WaitForPictureIn(third.Handle(), TRect{0, 38, 400, 262}), 0);

  // A player made after the last one went (SDL may have quit and started
  // again, putting back the X error handler it found) is as safe.
  player_.reset();
  player_ = std::make_unique<TRIZovedi>();
  player_->SetAudioDriver("dummy");
  TPlainWindow fourth(display_, 400, 300);
  PlayIn(fourth);
  ASSERT_GE(WaitForPictureIn(fourth.Handle(), TRect{0, 38, 400, 262}), 0);
  fourth.Destroy();
  EXPECT_TRUE(WaitUntil([&] { return Player().PlayState() == psStop; }));
}

// The SDL window kept from a playback in one window (render drivers other
// than "software" keep it) does not take the next open for another window.
TEST_F(WatchedWindowTest, AnOpenForAnotherWindowDrawsThere) {
  TPlainWindow first(display_, 400, 300);
  PlayIn(first);
  ASSERT_GE(WaitForPictureIn(first.Handle(), TRect{0, 38, 400, 262}), 0);
  Player().Stop(true);

  TPlainWindow second(display_, 320, 180);
  PlayIn(second);
  EXPECT_GE(WaitForPictureIn(second.Handle(), TRect{0, 0, 320, 180}), 0);
  EXPECT_EQ(WindowInfo(first.Handle()).Width, 400) << "the first window was resized";
}
